#!/usr/bin/env bash
# Starts the editor from a build directory: in an SDL window when a display
# is there, else on the headless screen (LUMIVEX_DISPLAY chooses).
set -euo pipefail
build=${1:-build}
exec "$build/bin/lumivex" "${@:2}"
