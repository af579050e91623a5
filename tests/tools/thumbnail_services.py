#!/usr/bin/python3
"""Asks a desktop's thumbnail service for thumbnails of FILEs, as a file manager does, and reports
what it made: one line a file, "made W H MARKED" (the thumbnail's size in pixels and how many of
them are neither transparent nor white) or "failed REASON".

  thumbnail_services.py tumbler FILE...   Xfce's tumbler, through its D-Bus Queue call
  thumbnail_services.py gnome FILE...     GNOME's thumbnail factory, as Nautilus calls it
  thumbnail_services.py pictures DIR      writes the pictures to ask for into DIR: bird.bmp
                                          (200 x 100), ball.ico (48 x 48), shapes.wmf (300 x 150
                                          at 96 dpi) and broken.wmf (a metafile's header, cut)

Runs in a session whose bus and tumblerd are already there; the thumbnails land in the freedesktop
cache under $XDG_CACHE_HOME (~/.cache), where this reads them back."""
import hashlib
import os
import struct
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
gi.require_version("GnomeDesktop", "3.0")
from gi.repository import GdkPixbuf, Gio, GLib, GnomeDesktop  # noqa: E402


def cached(uri):
    name = hashlib.md5(uri.encode()).hexdigest() + ".png"
    return os.path.join(GLib.get_user_cache_dir(), "thumbnails", "normal", name)


def marked(path):
    picture = GdkPixbuf.Pixbuf.new_from_file(path)
    channels, stride, pixels = picture.get_n_channels(), picture.get_rowstride(), picture.get_pixels()
    count = 0
    for y in range(picture.get_height()):
        for x in range(picture.get_width()):
            p = pixels[y * stride + x * channels:y * stride + x * channels + channels]
            opaque = channels < 4 or p[3] > 0
            count += opaque and tuple(p[:3]) != (255, 255, 255)
    return picture.get_width(), picture.get_height(), count


def mime_of(path):
    info = Gio.File.new_for_path(path).query_info("standard::content-type", Gio.FileQueryInfoFlags.NONE, None)
    return Gio.content_type_get_mime_type(info.get_content_type())


def ask_tumbler(uris, mimes):
    """The failures tumbler reports, by URI, once it says the request is finished."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    failures, done, loop = {}, [], GLib.MainLoop()

    def signal(_connection, _sender, _path, _interface, name, parameters):
        if name == "Error":
            _handle, failed, _code, message = parameters.unpack()
            for uri in failed:
                failures[uri] = message
        elif name == "Finished":
            done.append(True)
            loop.quit()

    bus.signal_subscribe("org.freedesktop.thumbnails.Thumbnailer1", "org.freedesktop.thumbnails.Thumbnailer1", None,
                         "/org/freedesktop/thumbnails/Thumbnailer1", None, Gio.DBusSignalFlags.NONE, signal)
    bus.call_sync("org.freedesktop.thumbnails.Thumbnailer1", "/org/freedesktop/thumbnails/Thumbnailer1",
                  "org.freedesktop.thumbnails.Thumbnailer1", "Queue",
                  GLib.Variant("(asasssu)", (uris, mimes, "normal", "default", 0)), None, Gio.DBusCallFlags.NONE, 30000, None)
    GLib.timeout_add_seconds(60, loop.quit)
    loop.run()
    if not done:
        sys.exit("tumbler did not finish the request within a minute")
    return failures


def ask_gnome(uris, mimes):
    factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.NORMAL)
    failures = {}
    for uri, mime in zip(uris, mimes):
        mtime = int(os.stat(GLib.filename_from_uri(uri)[0]).st_mtime)
        if not factory.can_thumbnail(uri, mime, mtime):
            failures[uri] = "no thumbnailer for " + mime
            continue
        try:
            picture = factory.generate_thumbnail(uri, mime, None)
            factory.save_thumbnail(picture, uri, mtime, None)
        except GLib.Error as error:
            factory.create_failed_thumbnail(uri, mtime, None)
            failures[uri] = error.message
    return failures


def write_pictures(folder):
    # A 24-bit bitmap, bottom-up: blue above, orange below.
    width, height = 200, 100
    rows = b"".join(struct.pack("<BBB", *((20, 140, 240) if y < 50 else (200, 80, 20))) * width for y in range(height))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 3780, 3780, 0, 0)
    with open(os.path.join(folder, "bird.bmp"), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(info) + len(rows), 0, 0, 14 + len(info)) + info + rows)
    # A 32-bit icon entry: a green disc on transparency, its AND mask all zero.
    side = 48
    pixels = b"".join(struct.pack("<BBBB", 40, 180, 60, 255) if (x - 23.5) ** 2 + (y - 23.5) ** 2 < 400 else b"\0\0\0\0"
                      for y in range(side) for x in range(side))
    mask = b"\0" * (((side + 31) // 32 * 4) * side)
    entry = struct.pack("<IiiHHIIiiII", 40, side, side * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0) + pixels + mask
    with open(os.path.join(folder, "ball.ico"), "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(entry), 22) + entry)
    # A placeable metafile: a blue rectangle over the whole picture, a darker ellipse in it.
    records = [
        (0x020B, [0, 0]),                      # SetWindowOrg
        (0x020C, [150, 300]),                  # SetWindowExt (y, x)
        (0x02FC, [0, 0x4040, 0x00E0, 0]),      # CreateBrushIndirect: solid, RGB(64, 64, 224)
        (0x012D, [0]),                         # SelectObject
        (0x041B, [150, 300, 0, 0]),            # Rectangle (bottom, right, top, left)
        (0x02FC, [0, 0x2020, 0x00C0, 0]),
        (0x012D, [1]),
        (0x0418, [120, 250, 30, 50]),          # Ellipse
        (0x0000, []),                          # the end
    ]
    body = b"".join(struct.pack("<IH", 3 + len(words), function) + struct.pack("<%dh" % len(words), *words)
                    for function, words in records)
    objects = 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, objects, 6, 0)
    key = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 300, 150, 96, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", key):
        checksum ^= word
    key += struct.pack("<H", checksum)
    with open(os.path.join(folder, "shapes.wmf"), "wb") as f:
        f.write(key + header + body)
    with open(os.path.join(folder, "broken.wmf"), "wb") as f:
        f.write(key + header[:10])


def main():
    if sys.argv[1] == "pictures":
        write_pictures(sys.argv[2])
        return
    service, files = sys.argv[1], sys.argv[2:]
    uris = [Gio.File.new_for_path(f).get_uri() for f in files]
    mimes = [mime_of(f) for f in files]
    failures = (ask_tumbler if service == "tumbler" else ask_gnome)(uris, mimes)
    for uri in uris:
        if uri in failures:
            print("failed", failures[uri].replace("\n", " "))
        elif os.path.exists(cached(uri)):
            print("made %d %d %d" % marked(cached(uri)))
        else:
            print("failed with no reason given")


main()
