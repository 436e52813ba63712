#!/usr/bin/env bash
# Builds the settings reader's fuzz target with clang in a build of its own and runs it for a
# bounded time. Skipped (exit 77) only where clang is not installed; scripts/prepare installs it.
set -euo pipefail
source_dir="$1"
build_dir="$2"
seconds="${3:-20}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is not installed: the fuzz run is skipped"
  exit 77
fi
cmake -S "$source_dir/tests/fuzz" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVO_SOURCE_DIR="$source_dir" >/dev/null
cmake --build "$build_dir"
mkdir -p "$build_dir/corpus"
cd "$build_dir"
# libFuzzer ends a run that found a fault with 77 by default, the code that marks this test skipped.
./settings_fuzzer -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
  -error_exitcode=1 -timeout_exitcode=1 \
  "$build_dir/corpus" "$source_dir/tests/fuzz/seeds"
