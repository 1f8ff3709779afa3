#!/usr/bin/env bash
# usage: bench.sh [build dir]
# Release build of the benchmarks, then every benchmark with its figures and their ratios to the limits
# measured in the same run. Results also go to <build dir>/bench-results/*.json. The status is 1 when a
# benchmark misses a goal of the goal tables (pacing, port writes, device lists, unknown keys), which are
# printed in full all the same.
#   build dir   where to build (default build-bench/ in the source tree)
# Environment: QRV_JOBS, the compile jobs (default 3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
source "$root/scripts/bench.bash"
answer_help "$@"
check_no_options "$@"
(($# <= 1)) || usage_error "one build dir at most"
build_dir=$(realpath -m "${1:-$root/build-bench}")
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRV_SANITIZE= -DQRV_BUILD_BENCH=ON >/dev/null
# Only the benchmarks and what they load.
cmake --build "$build_dir" -j "${QRV_JOBS:-3}" --target qrv_virtcam \
  $(cd "$build_dir" && ninja -t targets all | sed -n 's/^\(qrv_bench_[a-z_]*\): phony$/\1/p' | grep -v support)
results="$build_dir/bench-results"
mkdir -p "$results"

echo "Machine: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"

# <theme>: a benchmark binary with its figures to the console and to JSON.
run() {
  local binary="$build_dir/bench/qrv_bench_$1"
  if [ ! -x "$binary" ]; then
    echo "qrv_bench_$1 not built (the end-to-end benchmarks need the test consumer and Aravis)" >&2
    return
  fi
  run_bench "$results" "$1" "$binary"
}

for theme in calls stream frame_path document_build conversion device_list; do
  run "$theme"
done

# The ratios, in one table per theme, from the JSON results.
python3 - "$results" "$root/scripts" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import bench_results
load = lambda theme: bench_results.load(sys.argv[1], theme)

def rows(theme, columns):
    benches = load(theme)
    if not benches:
        return
    print(f"\n{theme}")
    bench_results.table(["benchmark"] + [c for c, _ in columns],
                        ([b["name"]] + [fmt(b) for _, fmt in columns] for b in benches))

def counter(name, digits=2):
    return lambda b: f"{b[name]:.{digits}f}" if name in b else "-"

def time(b):
    return f"{b['real_time']:.1f} {b['time_unit']}"

rows("calls", [("time/call", time), ("allocs/call", counter("allocs_per_call", 3))])
rows("stream", [("fps", counter("fps", 0)), ("memcpy fps", counter("memcpy_fps", 0)),
                ("fps / memcpy fps", counter("fps_of_memcpy", 3)), ("underruns", counter("underruns", 0)),
                ("wake p50 us", counter("wake_p50_us", 1)), ("wake p99 us", counter("wake_p99_us", 1)),
                ("allocs/cycle", counter("allocs_per_cycle", 3)),
                ("requested fps", counter("requested_fps", 0)), ("achieved fps", counter("achieved_fps", 1)),
                ("error %", counter("error_pct", 2)), ("cpu % of a core", counter("cpu_pct", 1))])

# A table of one stream benchmark against its goals: `row` gives a benchmark's cells and whether it met them.
missed = []
def goal_table(title, prefix, counter_name, header, row):
    benches = [b for b in load("stream") if b["name"].startswith(prefix) and counter_name in b]
    if not benches:
        return
    print(f"\n{title}")
    print("| " + " | ".join(header) + " | |")
    print("|---" * (len(header) + 1) + "|")
    for b in benches:
        cells, met = row(b)
        print("| " + " | ".join(cells) + f" | {'met' if met else 'missed'} |")
        if not met:
            missed.append(b["name"])

# Pacing: the rate's error, and the process's processor time over wall time while it paces.
error_goal_pct = lambda fps: 1 if fps <= 1000 else 5
cpu_goal_pct = {120: 35, 500: 50}
def pacing_row(b):
    fps = round(b["requested_fps"])
    cpu_goal = cpu_goal_pct.get(fps)
    met = abs(b["error_pct"]) <= error_goal_pct(fps) and (cpu_goal is None or b["cpu_pct"] <= cpu_goal)
    return [str(fps), f"{b['error_pct']:.2f} ({error_goal_pct(fps)})",
            f"{b['cpu_pct']:.1f} ({cpu_goal if cpu_goal is not None else '-'})"], met
goal_table("pacing goals (640x480 Mono8)", "BM_Pacing/", "cpu_pct",
           ["requested fps", "error % (goal)", "cpu % of a core (goal)"], pacing_row)

# Port writes that must do no frame-sized work: the slowest of the timed writes.
port_write_goal_ms = 500
def port_write_row(b):
    write = "empty GeneratorSourcePath while acquiring" if "source_reset:1" in b["name"] else "AcquisitionStart"
    return [write, f"{b['real_time']:.2f}", f"{b['slowest_ms']:.2f}"], b["slowest_ms"] <= port_write_goal_ms
goal_table(f"port writes after a raw 16384x16384 (goal: each within {port_write_goal_ms} ms)",
           "BM_LargeFramePortWrite/", "slowest_ms", ["write", "mean ms", "slowest ms"], port_write_row)
rows("frame_path", [("time/frame", time), ("GB/s", lambda b: f"{b['bytes_per_second'] / 1e9:.2f}"),
                    ("x memcpy", counter("x_memcpy", 2))])
rows("document_build", [("build time", time), ("document bytes", counter("document_bytes", 0))])

# Conversions: one line per pair, the portable kernel beside OpenCV and libyuv where they have the pair,
# and the ratios to the faster of those and to the memcpy of the destination's bytes (the Memcpy row).
conversions = {}
memcpy = {}
for b in load("conversion"):
    library, pair = b["name"].split("/", 1)
    if library == "Memcpy":
        memcpy[pair] = b["real_time"]
    else:
        conversions.setdefault(pair, {})[library] = b["real_time"]
if conversions:
    print("\nconversion (1920x1080, one thread, us)")
    print("| pair | portable | OpenCV | libyuv | memcpy of output | / fastest other | / memcpy |")
    print("|---|---|---|---|---|---|---|")
    cell = lambda value: f"{value:.0f}" if value is not None else "-"
    for pair, by_library in conversions.items():
        ours = by_library.get("Portable")
        if ours is None:
            continue
        others = [by_library[name] for name in ("OpenCV", "libyuv") if name in by_library]
        versus = f"{ours / min(others):.2f}" if others else "-"
        copy = memcpy.get(pair.split("<-")[0])
        print(f"| {pair} | {cell(ours)} | {cell(by_library.get('OpenCV'))} | {cell(by_library.get('libyuv'))} | "
              f"{cell(copy)} | {versus} | " + (f"{ours / copy:.2f}" if copy else "-") + " |")

# Device lists: each size's fastest run, step by step, and its growth over the size a tenth as large.
growth_goal = 15
for b in load("device_list"):
    sizes = sorted(int(key[len("ms_"):]) for key in b if key.startswith("ms_"))
    if not sizes:
        continue
    print(f"\ndevice lists: processor time to load, list and open, fastest of {b['iterations']} runs "
          f"(goal: at most {growth_goal}x per tenfold)")
    steps = ("load", "update", "list", "open", "close")
    print("| devices | ms | " + " | ".join(f"{step} ms" for step in steps) + " | us per device | growth (goal) | |")
    print("|---" * (len(steps) + 5) + "|")
    for smaller, devices in zip([None] + sizes, sizes):
        ms = b[f"ms_{devices}"]
        cells = [str(devices), f"{ms:.2f}"] + [f"{b[f'{step}_ms_{devices}']:.2f}" for step in steps]
        cells.append(f"{ms * 1e3 / devices:.2f}")
        if smaller is None:
            cells += ["-", ""]
        else:
            growth = ms / b[f"ms_{smaller}"]
            met = growth <= growth_goal
            cells += [f"{growth:.1f} ({growth_goal})", "met" if met else "missed"]
            if not met:
                missed.append(f"{b['name']} at {devices} devices")
        print("| " + " | ".join(cells) + " |")

# Unknown keys: the fastest load of a file of them against that of a file of the same size of known devices.
unknown_keys_goal = 1.5
for b in load("device_list"):
    if "unknown_of_known" not in b:
        continue
    ratio = b["unknown_of_known"]
    met = ratio <= unknown_keys_goal
    print(f"\nunknown keys: processor time of TLOpen, fastest of {b['iterations']} runs "
          f"(goal: at most {unknown_keys_goal}x the known devices' file)")
    print("| file | bytes | ms | ratio (goal) | |")
    print("|---|---|---|---|---|")
    print(f"| known devices | {b['known_bytes']:.0f} | {b['known_ms']:.1f} | | |")
    print(f"| unknown keys | {b['unknown_bytes']:.0f} | {b['unknown_ms']:.1f} | {ratio:.2f} ({unknown_keys_goal}) | "
          f"{'met' if met else 'missed'} |")
    if not met:
        missed.append(b["name"])

# Load memory: the peak of a process that loads a file, against the file's size.
peaks = [b for b in load("device_list") if "flat_peak_MB" in b]
if peaks:
    print("\nload memory: peak resident memory of a process whose TLOpen loads the file, least of its runs")
    print("| file | MB | peak MB | process MB | MB per MB of file |")
    print("|---|---|---|---|---|")
    for b in peaks:
        devices = b["name"].split("/")[1]
        print(f"| {devices} devices | {b['file_MB']:.1f} | {b['flat_peak_MB']:.0f} | {b['process_MB']:.0f} | "
              f"{b['flat_per_byte']:.1f} |")
        print(f"| arrays nested 256 deep, as large | {b['deep_file_MB']:.1f} | {b['deep_peak_MB']:.0f} | "
              f"{b['process_MB']:.0f} | {b['deep_per_byte']:.1f} |")

if missed:
    print(f"\nbench.sh: {len(missed)} goal(s) missed: " + ", ".join(missed), file=sys.stderr)
    sys.exit(1)
PY
