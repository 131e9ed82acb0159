#!/usr/bin/env bash
# Starts the editor from a build directory; until the editor exists, the
# platform's MDI demonstration in a window (or, with no display to show a
# window on, the tasks demonstration in the terminal).
set -euo pipefail
build=${1:-build}
if [ -x "$build/bin/lumivex" ]; then
  exec "$build/bin/lumivex" "${@:2}"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${LUMIVEX_DISPLAY:-sdl}" != headless ]; then
  exec "$build/bin/mdidemo" "${@:2}"
fi
exec "$build/bin/lvdemo" "${@:2}"
