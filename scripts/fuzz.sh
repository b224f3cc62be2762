#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang into ./build-fuzz and runs each in turn from its
# seeds in fuzz/corpus/<name>/, sharing the given seconds among them (60 in all unless told).
# Inputs found on the way go to build-fuzz/corpus/<name>/, so the committed seeds stay as they are;
# an input that breaks an invariant, crashes or hangs (10 s) goes to build-fuzz/findings/ and
# fails the script, which then shows the target's report.
#   scripts/fuzz.sh          a minute in all
#   scripts/fuzz.sh 18000    an hour for each of five targets
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-60}
scripts/install-deps.sh clang
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DSNIPKEEPER_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz --target fuzz -j"$(nproc)"

mapfile -t targets < <(find build-fuzz/fuzz -maxdepth 1 -type f -executable -name 'fuzz_*' | sort)
seconds=$(( total / ${#targets[@]} > 0 ? total / ${#targets[@]} : 1 ))
mkdir -p build-fuzz/findings build-fuzz/logs
for target in "${targets[@]}"; do
  name=${target##*/fuzz_}
  mkdir -p "build-fuzz/corpus/$name"
  log="build-fuzz/logs/$name.log"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/findings/$name-" "build-fuzz/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz_$name found a fault; the input is in build-fuzz/findings/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz_$name: $runs executions in ${seconds} s, no findings"
done
