#!/usr/bin/env bash
# usage: bench-windows.sh [build dir]
# Release builds of the frame-path and conversion benchmarks, and of the .cti, for Linux and for Windows x86_64
# (Debian's mingw-w64 compilers), then rounds of both runs, Linux then Windows (under Wine), and one table of each
# benchmark's fastest time on both with their ratio: the fastest of a few rounds follows the machine's load less
# than one run. The other benchmarks load the .cti through Aravis' GenApi, which has no Windows build here. Results
# also go to <build dir>/bench-results/{linux,windows}/<round>/*.json. The status is 1 when a Windows time is over
# 1.2x its Linux time for one of the project's own benchmarks (OpenCV, libyuv and memcpy are shown for reference);
# the table is printed in full all the same.
#   build dir   where to build (default build-bench-windows/ in the source tree), in linux/ and windows/
# Environment: QRV_JOBS, the compile jobs (default 3); QRV_BENCH_ROUNDS, the rounds (default 3); QRV_WINDOWS_DEPS,
# the Windows libraries' cache (default ~/.cache/qrv/windows-deps-x86_64), to which scripts/windows-deps.sh --bench
# adds Google Benchmark and libyuv.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
source "$root/scripts/bench.bash"
source "$root/scripts/wine.bash"
answer_help "$@"
check_no_options "$@"
(($# <= 1)) || usage_error "one build dir at most"
build_dir=$(realpath -m "${1:-$root/build-bench-windows}")
deps=${QRV_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/qrv/windows-deps-x86_64}
jobs=${QRV_JOBS:-3}
rounds=${QRV_BENCH_ROUNDS:-3}
[[ "$rounds" =~ ^[1-9][0-9]?$ ]] ||
  usage_error "QRV_BENCH_ROUNDS is to be a whole number of 1 to 99, not $(printf %q "${rounds:0:20}")"
themes=(frame_path conversion)
targets=(qrv_virtcam "${themes[@]/#/qrv_bench_}")

"$root/scripts/setup.sh"
"$root/scripts/windows-deps.sh" --bench "$deps"
cmake -S "$root" -B "$build_dir/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRV_SANITIZE= -DQRV_BUILD_TESTS=OFF \
  -DQRV_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir/linux" -j "$jobs" --target "${targets[@]}"
cmake -S "$root" -B "$build_dir/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-toolchain.cmake" -DQRV_WINDOWS_DEPS="$deps" \
  -DQRV_WINEPREFIX="$build_dir/wineprefix" -DQRV_BUILD_TESTS=OFF -DQRV_BUILD_BENCH=ON >/dev/null
cmake --build "$build_dir/windows" -j "$jobs" --target "${targets[@]}"

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores; $(/usr/lib/wine/wine64 --version)"
start_wine "$build_dir/wineprefix"
rm -rf "$build_dir/bench-results"
for ((round = 1; round <= rounds; ++round)); do
  for theme in "${themes[@]}"; do
    mkdir -p "$build_dir/bench-results/"{linux,windows}"/$round"
    run_bench "$build_dir/bench-results/linux/$round" "$theme" "$build_dir/linux/bench/qrv_bench_$theme"
    run_bench "$build_dir/bench-results/windows/$round" "$theme" /usr/lib/wine/wine64 \
      "$build_dir/windows/bench/qrv_bench_$theme.exe"
  done
done

python3 - "$build_dir/bench-results" "$root/scripts" "$rounds" "${themes[@]}" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import bench_results
results, rounds, themes = sys.argv[1], int(sys.argv[3]), sys.argv[4:]


def fastest(system, theme):
    """Each benchmark's fastest iteration of the system's rounds, in the benchmarks' order."""
    best = {}
    for round in range(1, rounds + 1):
        for run in bench_results.load(f"{results}/{system}/{round}", theme):
            kept = best.get(run["name"])
            if kept is None or (run["time_unit"] == kept["time_unit"] and run["real_time"] < kept["real_time"]):
                best[run["name"]] = run
    return list(best.values())


# Each benchmark's time on both systems, in the unit of its Linux run; the goal holds for the project's own.
limit = 1.2
references = ("OpenCV/", "libyuv/", "Memcpy/", "BM_Memcpy/")
over = []
for theme in themes:
    windows = {b["name"]: b for b in fastest("windows", theme)}
    rows = []
    for linux in fastest("linux", theme):
        name, unit = linux["name"], linux["time_unit"]
        other = windows.get(name)
        if other is None or other["time_unit"] != unit:
            rows.append([name, f"{linux['real_time']:.1f} {unit}", "-", "-", ""])
            continue
        ratio = other["real_time"] / linux["real_time"]
        reference = name.startswith(references)
        if ratio > limit and not reference:
            over.append(name)
        verdict = "reference" if reference else "met" if ratio <= limit else "missed"
        rows.append([name, f"{linux['real_time']:.1f} {unit}", f"{other['real_time']:.1f} {unit}", f"{ratio:.2f}",
                     verdict])
    print(f"\n{theme}, the fastest of {rounds} round(s) (goal: Windows within {limit}x of Linux)")
    bench_results.table(["benchmark", "Linux", "Windows", "ratio", ""], rows)

if over:
    print(f"\nbench-windows.sh: {len(over)} benchmark(s) over {limit}x of Linux on Windows: " + ", ".join(over),
          file=sys.stderr)
    sys.exit(1)
PY
