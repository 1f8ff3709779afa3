# Sourced by bench.sh and bench-windows.sh, not run: how a benchmark binary is run.

# Each theme's minimum time per benchmark, in seconds.
declare -A bench_min_seconds=([calls]=0.5 [stream]=3 [frame_path]=0.5 [document_build]=0.5 [conversion]=0.2
  [device_list]=5)

# run_bench <results dir> <theme> <command>...: a benchmark binary's figures to the console and to
# <results dir>/<theme>.json. The file is named from the folder, so that a Windows binary under Wine writes it too.
run_bench() {
  local results=$1 theme=$2
  shift 2
  echo
  echo "== $theme"
  (cd "$results" && "$@" --benchmark_min_time="${bench_min_seconds[$theme]}" --benchmark_out="$theme.json" \
    --benchmark_out_format=json)
}
