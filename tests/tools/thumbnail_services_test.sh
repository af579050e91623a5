#!/usr/bin/env bash
# The installed thumbnailer through the desktops' real thumbnail services: Xfce's tumbler (its
# D-Bus Queue call) and GNOME's thumbnail factory, each asked for a bitmap, an icon, a metafile
# and a broken metafile in a session with its own bus. The tree is installed under /usr/local, as
# a user installs it, in a mount namespace of the test's own (GNOME's factory runs thumbnailers
# in a sandbox that sees /usr alone). Each service may use only Pictavo's thumbnailer: tumbler's
# own bitmap plugin is turned off, and the data folders hold no other thumbnailer. Needs tumbler,
# GNOME's factory (gir1.2-gnomedesktop-3.0), bubblewrap and dbus-run-session, and fails without
# any of them.
#   thumbnail_services_test.sh BUILD_DIR
set -euo pipefail
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr/local >"$work/install.log" || fail "install: $(cat "$work/install.log")"

mkdir -p "$work/home/pictures" "$work/config/tumbler" "$work/data"
/usr/bin/python3 "$here/thumbnail_services.py" pictures "$work/home/pictures"
# The MIME database, GLib's settings schemas and the bus's services (tumbler is started by the
# session bus when first asked, as in a desktop session), without the thumbnailers of /usr/share.
for shared in mime glib-2.0 dbus-1; do ln -s "/usr/share/$shared" "$work/data/$shared"; done
cat >"$work/config/tumbler/tumbler.rc" <<'RC'
[PixbufThumbnailer]
Disabled=true

[DesktopThumbnailer]
Disabled=false
Priority=9
RC

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
work="$1" here="$2"
pictures=("$HOME/pictures/bird.bmp" "$HOME/pictures/ball.ico" "$HOME/pictures/shapes.wmf" "$HOME/pictures/broken.wmf")
/usr/bin/python3 "$here/thumbnail_services.py" tumbler "${pictures[@]}" >"$work/tumbler.txt"
rm -rf "$XDG_CACHE_HOME/thumbnails"
# The factory passes the thumbnailer's standard output (the sizes it prints) through to its own.
# Its sandbox's system-call filter refuses the tracing that the leak checker of a sanitized build
# stops the threads with, so that the leak check stays with the runs above.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  /usr/bin/python3 "$here/thumbnail_services.py" gnome "${pictures[@]}" | grep -E '^(made|failed)' >"$work/gnome.txt"
SESSION
bwrap --dev-bind / / --bind "$work/root/usr/local" /usr/local -- \
  env HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="/usr/local/share:$work/data" \
  dbus-run-session -- bash "$work/session.sh" "$work" "$here" 2>"$work/session.log" \
  || fail "the session: $(cat "$work/session.log")"

# Each service's report, a line a picture: the thumbnail's size and how many of its pixels are
# drawn (neither transparent nor white), or its failure.
check() {
  local service="$1" report
  mapfile -t report <"$work/$service.txt"
  echo "$service: ${report[*]/#/| }"
  local expected=("128 64" "48 48" "128 64")
  for i in 0 1 2; do
    read -r made width height drawn <<<"${report[$i]:-}"
    [ "$made" = made ] || fail "$service made no thumbnail of picture $i: ${report[$i]:-nothing}"
    [ "$width $height" = "${expected[$i]}" ] || fail "$service: picture $i's thumbnail is $width x $height, not ${expected[$i]}"
    # The bitmap and the metafile fill their thumbnails; the icon's disc covers about half of it.
    ((drawn * 100 >= width * height * 40)) || fail "$service: picture $i's thumbnail has only $drawn pixels drawn"
  done
  [[ "${report[3]:-}" == failed* ]] || fail "$service did not record the broken metafile as failed: ${report[3]:-nothing}"
}
check tumbler
check gnome
broken_uri="file://$work/home/pictures/broken.wmf"
failed="$work/home/.cache/thumbnails/fail/gnome-thumbnail-factory/$(printf %s "$broken_uri" | md5sum | cut -d' ' -f1).png"
[ -f "$failed" ] || fail "GNOME's factory left no failure record for the broken metafile"
echo "thumbnail services: passed"
