#!/usr/bin/env bash
# Installs what is missing, builds and starts Snipkeeper.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: Snipkeeper is a desktop program and needs one." >&2
  echo "On a machine without a screen, start it under a virtual display:" >&2
  echo "  xvfb-run -s '-screen 0 1024x768x24' scripts/run.sh" >&2
  exit 1
fi
exec build/snipkeeper "$@"
