#!/usr/bin/env bash
# Builds the program, every test and the bench with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-asan and runs the whole test suite there on the offscreen
# platform. A memory fault, a leak (the offscreen platform leaves none at exit) or undefined
# behaviour stops the test it happens in with a report, and fails the run. scripts/test.sh builds
# the same targets with g++, so every change is compiled by both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang
# cmake drops every setting of a build folder whose compiler it is told to change, so a folder an
# earlier run made with another compiler is made again.
grep -qs '^CMAKE_CXX_COMPILER:.*clang++$' build-asan/CMakeCache.txt || rm -rf build-asan
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" >/dev/null
cmake --build build-asan -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd build-asan
ctest --output-on-failure -j"$(nproc)"
