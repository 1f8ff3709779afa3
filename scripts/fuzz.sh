#!/usr/bin/env bash
# usage: fuzz.sh [seconds] [target...]
# Builds the libFuzzer targets with clang (address sanitizer) in build-fuzz/ and runs each over its seed
# corpus in tests/fuzz/<target>/corpus. New inputs go to a scratch corpus in the build folder; a crashing
# input is left in build-fuzz/findings/<target>/ and fails the run.
#   seconds   how long each target runs, a whole number of at least 1 (default 30)
#   target    a target: a folder of tests/fuzz/ that holds <folder>_fuzzer.cpp (default: every target)
# Environment: QRV_JOBS, the compile jobs (default 3); ASAN_OPTIONS (default detect_leaks=1:abort_on_error=1)
# and UBSAN_OPTIONS (default print_stacktrace=1:halt_on_error=1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
answer_help "$@"
check_no_options "$@"
seconds=${1:-30}
check_seconds "$seconds"
shift || true
build_dir="$root/build-fuzz"

# The targets: the folders that tests/fuzz/CMakeLists.txt builds from <folder>/<folder>_fuzzer.cpp.
known_targets=()
for folder in "$root"/tests/fuzz/*/; do
  folder=$(basename "$folder")
  [ ! -f "$root/tests/fuzz/$folder/${folder}_fuzzer.cpp" ] || known_targets+=("$folder")
done
is_known_target() {
  local known
  for known in "${known_targets[@]}"; do
    [ "$known" != "$1" ] || return 0
  done
  return 1
}
targets=("$@")
for target in "${targets[@]}"; do
  is_known_target "$target" || usage_error "unknown target '$target'; the targets are: ${known_targets[*]}"
done
((${#targets[@]} > 0)) || targets=("${known_targets[@]}")

"$root/scripts/setup.sh"
# Optimized lightly, with line tables for the reports: the targets build faster and run about as fast.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
  -DQRV_FUZZ=ON -DQRV_SANITIZE=address -DQRV_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -include $root/tests/fuzz/compat/source_location.h" \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build_dir" -j "${QRV_JOBS:-3}" --target fuzz_targets

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in "${targets[@]}"; do
  echo "== fuzz $target for ${seconds}s"
  scratch="$build_dir/corpus/$target"
  mkdir -p "$scratch" "$build_dir/findings/$target" "$build_dir/workdir/$target"
  # Port writes may reach commands that save files: keep them out of the tree.
  cd "$build_dir/workdir/$target"
  # The port-write target looks for leaks itself after closing the producer, when none of the
  # producer's threads runs (see the target); libFuzzer's check after each input would run beside them.
  options=()
  [ "$target" != port_writes ] || options+=(-detect_leaks=0)
  started="$build_dir/workdir/$target.started"
  touch "$started"
  status=0
  "$build_dir/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$build_dir/findings/$target/" -print_final_stats=1 "${options[@]}" \
    "$scratch" "$root/tests/fuzz/$target/corpus" || status=$?
  if ((status != 0)); then
    # A target that keeps state across inputs lists the inputs since its last reset in session_inputs/; they
    # go beside the finding, as <finding>.before/ (see the README on reproducing a finding).
    if [ -d session_inputs ]; then
      find "$build_dir/findings/$target" -maxdepth 1 -type f -newer "$started" -print0 |
        while IFS= read -r -d '' finding; do
          rm -rf "$finding.before"
          cp -r session_inputs "$finding.before"
          echo "inputs before $finding: $finding.before/"
        done
    fi
    exit "$status"
  fi
done
