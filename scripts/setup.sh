#!/usr/bin/env bash
# Installs every Debian package that the build, the program, the tests, the benchmark scripts and
# the README's commands need; with --bench also the programs that only benchmarks compare against.
# Every name here exists on Debian 12 and 13 alike (a versioned package is named through the
# release's own default, such as libclang-rt-dev for the clang it ships).
# scripts/check_packages.sh fails when something they call comes from a package missing here. One
# package a line, so that additions merge cleanly.
set -euo pipefail
packages=(
  # build
  build-essential
  cmake
  ninja-build
  pkg-config
  qt6-base-dev
  qt6-base-dev-tools
  # Qt's platform interfaces, for drawing on 256-colour X displays
  qt6-base-private-dev
  libgl-dev
  libxcb1-dev
  libfontconfig-dev
  libfreetype-dev
  # pictavo-render's PNG encoder
  zlib1g-dev
  # the Debian package that scripts/build_package.sh makes: the checkout's files, the build, its check
  git
  debhelper
  dpkg-dev
  lintian
  # tests, benchmarks, fuzzing
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  clang
  libclang-rt-dev
  # the fonts the forms name
  fonts-liberation
  fonts-wine
  fontconfig
  # a face for Japanese file names, which the faces above lack
  fonts-vlgothic
  # end-to-end tests: X server, window manager, input, window queries, screenshots
  xvfb
  openbox
  xdotool
  x11-utils
  # the clipboard read back in the copy test
  xclip
  imagemagick
  # end-to-end tests: a desktop session's D-Bus session bus and accessibility bus; the accessibility
  # tree read as a screen reader reads it
  dbus-daemon
  dbus-bin
  at-spi2-core
  python3-pyatspi
  # the desktop entry's check; libwmf's wmf2gd and its fonts for the metafile benchmark
  desktop-file-utils
  libwmf-bin
  fonts-urw-base35
  # the depth benchmark writes its bitmaps with Debian's Python
  python3
  # pictavo-render's WebP writer; the AppStream and man-page checks of the installed tree
  qt6-image-formats-plugins
  appstream
  groff-base
  # the package check: shell parser and JSON query
  shfmt
  jq
  # the thumbnail services the thumbnailer is tried through: Xfce's tumbler and GNOME's
  # thumbnail factory through Python's introspection; bubblewrap, which the factory's sandbox
  # needs, gives the test the installed tree under /usr/local in a namespace of its own
  tumbler
  bubblewrap
  gir1.2-gnomedesktop-3.0
  python3-gi
  # scripts/debian13.sh: makes the Debian 13 root that CI builds and tests in
  mmdebstrap
)
# With --bench also what only the benchmarks compare against, too large for every test run:
# LibreOffice's converter (soffice) with the drawing module that imports metafiles.
bench_packages=(
  libreoffice-core-nogui
  libreoffice-draw-nogui
)
if [ "${1:-}" = --bench ]; then
  packages+=("${bench_packages[@]}")
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Another install running at the same time (a second checkout's set-up) holds dpkg's lock:
  # wait for it rather than fail.
  lock=(-o DPkg::Lock::Timeout=600)
  $sudo apt-get "${lock[@]}" update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y --no-install-recommends "${missing[@]}"
fi
