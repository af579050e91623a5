#!/usr/bin/env bash
# Installs what is needed, builds the program (its help file comes with it) and what
# cmake --install puts beside it (pictavo-render, the icon's sizes), and starts the program with
# the arguments given: ./scripts/run.sh [FILE | DIRECTORY].
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
"$here/build.sh" pictavo_installed_parts
exec "$here/../build/app/pictavo" "$@"
