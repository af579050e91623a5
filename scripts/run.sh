#!/usr/bin/env bash
# Installs what is needed, builds, and starts Pictavo.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
"$here/build.sh"
exec "$here/../build/app/pictavo"
