#!/usr/bin/env bash
# Runs the README's test command (set-up, build, every test) in a Debian 13 root, as on a fresh
# Debian 13 machine, and fails when it fails there. The root is made with mmdebstrap from the
# mirror that this machine's apt takes Debian from, and is kept for the next run on this machine
# (PICTAVO_DEBIAN13_ROOT, default /var/cache/pictavo/debian13); the set-up installs into it what a
# newer project needs. Each checkout builds in its own copy inside the root, under /srv/pictavo,
# with ../shared beside it as here (read-only), and keeps its build folders between runs.
#
# /proc, /sys, /dev, /tmp and /run of the root are mounted in a mount namespace of this script's
# own: the kernel removes them when it ends, however it ends, and runs from other checkouts at the
# same time do not see each other's. The root is made the namespace's / for the command, as on a
# machine of its own.
#   scripts/debian13.sh                  the tests
#   scripts/debian13.sh --shell          a shell in the root, in this checkout's copy, instead
#   scripts/debian13.sh COMMAND [ARG...]  the command there instead (scripts/build_package.sh)
set -euo pipefail
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$@"
here="$(cd "$(dirname "$0")" && pwd)"
checkout="$(dirname "$here")"
root="${PICTAVO_DEBIAN13_ROOT:-/var/cache/pictavo/debian13}"
suite=trixie
copy="/srv/pictavo/$(basename "$checkout")-$(printf '%s' "$checkout" | md5sum | cut -c1-8)"

# "URI SUITE" for each Debian source of this machine's apt, one-line and deb822 files alike.
apt_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -E 's/#.*//; s/\[[^]]*\]//' "$f" | awk '$1 == "deb" { print $2, $3 }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
      {
        types = ""; uris = ""; suites = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^#/ || !match($i, /^[A-Za-z-]+:/)) continue
          key = tolower(substr($i, 1, RLENGTH - 1)); value = substr($i, RLENGTH + 1)
          if (key == "types") types = value
          else if (key == "uris") uris = value
          else if (key == "suites") suites = value
          else if (key == "enabled") enabled = value
        }
        if (types !~ /(^|[ \t])deb([ \t]|$)/ || enabled ~ /no/) next
        n = split(uris, u, /[ \t]+/); m = split(suites, s, /[ \t]+/)
        for (a = 1; a <= n; a++) for (b = 1; b <= m; b++) if (u[a] != "" && s[b] != "") print u[a], s[b]
      }' "$f"
  done
}

# The URI that serves SUITE of this machine's release, or nothing.
mirror_for() {
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  apt_sources | awk -v suite="$codename$1" '$2 == suite { print $1; exit }'
}

make_root() {
  local mirror security sources
  mirror="$(mirror_for "")"
  security="$(mirror_for -security)"
  [ -n "$mirror" ] || { echo "debian13: this machine's apt names no Debian mirror (/etc/apt/sources.list*)" >&2; exit 1; }
  sources=("deb $mirror $suite main" "deb $mirror $suite-updates main")
  [ -z "$security" ] || sources+=("deb $security $suite-security main")
  echo "debian13: making the Debian 13 root in $root from $mirror"
  # --one-file-system: a root left half-made by a killed run holds no mounts of its own (see the
  # namespace above), but it must never take a bound /dev with it.
  rm -rf --one-file-system "$root.new"
  mkdir -p "$(dirname "$root")"
  mmdebstrap --variant=important "$suite" "$root.new" "${sources[@]}"
  mv "$root.new" "$root"
}

# Makes the root once; a second checkout starting meanwhile waits for it.
if [ ! -d "$root" ]; then
  mkdir -p "$(dirname "$root")"
  exec 9>"$root.lock"
  flock 9
  [ -d "$root" ] || make_root
  exec 9>&-
fi

# This checkout's files as they are now (build folders and git's own excluded), over the previous
# copy, whose build folders stay: unchanged files keep their times and are not built again. A
# second run from this checkout waits for the first to end.
mkdir -p "$root$copy/pictavo" "$root$copy/shared"
exec 8>"$root$copy.lock"
flock 8
find "$root$copy/pictavo" -mindepth 1 -maxdepth 1 ! -name build ! -name 'build-*' -exec rm -rf --one-file-system {} +
tar -C "$checkout" --exclude-vcs --exclude=./build --exclude='./build-*' -cf - . | tar -C "$root$copy/pictavo" -xf -
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

if [ "${1:-}" = --shell ]; then
  command=(bash -l)
elif (($#)); then
  command=("$@")
else
  command=(bash -c './scripts/test.sh && ./scripts/check_corpus_ran.sh build')
fi
echo "debian13: in $root, this checkout copied to $copy/pictavo"

# In a namespace of its own, made from the one below: the root becomes / (pivot_root, not chroot:
# in a chroot the kernel refuses user namespaces, which sandboxes such as bubblewrap make), and
# the command runs in the copy with a clean environment. Arguments: COPY COMMAND...
enter="$(cat <<'EOF'
set -euo pipefail
copy="$1"
shift
pivot_root . .host
umount -l /.host
exec env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LANG=C.UTF-8 TERM="${TERM:-dumb}" bash -c 'cd "$0/pictavo" && exec "$@"' "$copy" "$@"
EOF
)"
# In the namespace: the root's mounts, then the command. Arguments: ROOT COPY SHARED COMMAND...
inside="$(cat <<'EOF'
set -euo pipefail
enter="$1" root="$2" copy="$3" shared="$4"
shift 4
unmount() {
  for m in "$root$copy/shared" "$root/run" "$root/tmp" "$root/dev" "$root/sys" "$root/proc" "$root"; do
    if mountpoint -q "$m"; then umount -R "$m"; fi
  done
}
trap unmount EXIT
# The root a mount of its own, as / is on a machine.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs tmpfs "$root/tmp"
mount -t tmpfs tmpfs "$root/run"
if [ -d "$shared" ]; then
  mount --bind "$shared" "$root$copy/shared"
  mount -o remount,bind,ro "$root$copy/shared"
fi
mkdir -p "$root/.host"
status=0
(cd "$root" && unshare --mount --propagation private bash -c "$enter" enter "$copy" "$@") || status=$?
exit "$status"
EOF
)"
unshare --mount --propagation private bash -c "$inside" debian13 "$enter" "$root" "$copy" "$checkout/../shared" "${command[@]}"
