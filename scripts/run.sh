#!/usr/bin/env bash
# Installs what is needed, builds the program (its help file comes with it), and starts it with
# the arguments given: ./scripts/run.sh [FILE | DIRECTORY].
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
"$here/build.sh" pictavo
exec "$here/../build/app/pictavo" "$@"
