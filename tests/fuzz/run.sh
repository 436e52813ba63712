#!/usr/bin/env bash
# Builds one fuzz target (the settings reader's unless another is named) with clang in a build of
# its own and runs it for a bounded time over its seeds. An input that crashes the target, or runs
# longer than the per-input limit, fails the run (exit 1). Skipped (exit 77) only where clang is not
# installed; scripts/prepare installs it.
#
#   run.sh SOURCE_DIR BUILD_DIR [SECONDS] [TARGET SEEDS_DIR]
set -euo pipefail
source_dir="$1"
build_dir="$2"
seconds="${3:-20}"
target="${4:-settings_fuzzer}"
seeds="${5:-$source_dir/tests/fuzz/seeds}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is not installed: the fuzz run is skipped"
  exit 77
fi
cmake -S "$source_dir/tests/fuzz" -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVO_SOURCE_DIR="$source_dir" >/dev/null
cmake --build "$build_dir" --target "$target"
mkdir -p "$build_dir/corpus"
cd "$build_dir"
# libFuzzer's own exit code for a crash is 77, the code of a skipped test: a crash and a hang exit 1.
"./$target" -max_total_time="$seconds" -timeout=10 -error_exitcode=1 -timeout_exitcode=1 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 "$build_dir/corpus" "$seeds"
