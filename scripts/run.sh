#!/usr/bin/env bash
# Starts the editor from a build directory; until the editor exists, the
# platform's demonstration program.
set -euo pipefail
build=${1:-build}
if [ -x "$build/bin/lumivex" ]; then
  exec "$build/bin/lumivex" "${@:2}"
fi
exec "$build/bin/lvdemo" "${@:2}"
