#!/usr/bin/env bash
# Installs what is missing, builds with g++ and runs every test on the offscreen platform
# (scripts/test-sanitizers.sh builds the same with clang).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
CXX=g++ scripts/build.sh
cd build
ctest --output-on-failure -j"$(nproc)"
