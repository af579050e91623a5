#!/usr/bin/env bash
# Installs the build tree under a temporary DESTDIR with the prefix /usr and checks what a
# package would ship.
set -euo pipefail
build="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >"$root/install.log" || fail "install: $(cat "$root/install.log")"
usr="$root/usr"
for file in bin/pictavo bin/pictavo-render libexec/pictavo/pictavo libexec/pictavo/pictavo.hlp \
    share/applications/pictavo.desktop share/metainfo/org.pictavo.Pictavo.metainfo.xml \
    share/thumbnailers/pictavo.thumbnailer share/man/man1/pictavo.1 share/man/man1/pictavo-render.1 \
    share/icons/hicolor/256x256/apps/pictavo.png; do
  [ -e "$usr/$file" ] || fail "not installed: $file"
done
[ "$(readlink "$usr/bin/pictavo")" = ../libexec/pictavo/pictavo ] || fail "bin/pictavo links to $(readlink "$usr/bin/pictavo")"

# The programs run from the installed tree.
[ "$("$usr/bin/pictavo" --version)" = "$("$usr/bin/pictavo-render" --version | sed 's/^pictavo-render/pictavo/')" ] \
  || fail "the two programs give different versions"
"$usr/bin/pictavo" --help | grep -q '^Usage: pictavo \[FILE | DIRECTORY\]' || fail "pictavo --help"

# The desktop entry hands the file over; the thumbnailer's command is on the installed PATH.
desktop-file-validate "$usr/share/applications/pictavo.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=pictavo %f' "$usr/share/applications/pictavo.desktop" || fail "the desktop entry does not pass %f"
appstreamcli validate --no-net "$usr/share/metainfo/org.pictavo.Pictavo.metainfo.xml" || fail "appstreamcli validate"
try_exec="$(sed -n 's/^TryExec=//p' "$usr/share/thumbnailers/pictavo.thumbnailer")"
[ -x "$usr/bin/$try_exec" ] || fail "the thumbnailer's TryExec '$try_exec' is not installed in bin"

# The man pages format without a warning.
for page in pictavo pictavo-render; do
  warnings="$(groff -z -ww -man "$usr/share/man/man1/$page.1" 2>&1)"
  [ -z "$warnings" ] || fail "man page $page: $warnings"
done
echo "install tree: passed"
