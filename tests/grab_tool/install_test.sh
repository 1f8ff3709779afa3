#!/usr/bin/env bash
# install_test.sh <cmake> <build dir> <bin dir> <producer dir> <include dir> <package dir> <C compiler>
# <C++ compiler> <examples dir> [sanitizer options]: installs the build into a scratch prefix and checks what is
# installed, that the headers compile from there, that the installed tools, run from another folder, load the
# installed producer, named through GENICAM_GENTL64_PATH or found beside them, and that a copy of the examples
# folder builds against the install with its CMake package and grabs with only GENICAM_GENTL64_PATH set. In a
# sanitizer build the sample takes the options a program needs to load the sanitized producer. The first dirs are
# relative to the prefix, as the build names them.
set -uo pipefail
cmake=$1
build=$2
bin_dir=$3
producer_dir=$4
include_dir=$5
package_dir=$6
c_compiler=$7
cxx_compiler=$8
examples=$9
sanitizer_options=${10:-}
source "$(dirname "$0")/script_cases.bash"
prefix="$work/prefix"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"

case_name="the producer, its headers, its CMake package and the tools are installed, and nothing else"
"$cmake" --install "$build" --prefix "$prefix" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
installed=$(cd "$prefix" && find . -type f | sort | xargs)
expected=$(printf './%s\n' "$bin_dir/qrv_grab" "$bin_dir/qrv_tl_info" "$producer_dir/qrv_virtcam.cti" \
  "$include_dir/GenTL/GenTL.h" "$include_dir/GenTL/GenTL_producer_ext.h" "$package_dir/qrv_virtcamConfig.cmake" \
  "$package_dir/qrv_virtcamConfigVersion.cmake" "$package_dir/qrv_virtcamTargets.cmake" | sort | xargs)
[ "$installed" = "$expected" ] || fail "installed: $installed"

case_name="the installed files need nothing of the build tree"
for file in "$bin_dir/qrv_grab" "$bin_dir/qrv_tl_info" "$producer_dir/qrv_virtcam.cti"; do
  ldd "$prefix/$file" >"$work/out" 2>&1
  grep -qF "$build" "$work/out" && fail "$file loads from the build tree"
  grep -q "not found" "$work/out" && fail "$file misses a library"
done

for compiler in "$c_compiler -x c" "$cxx_compiler -x c++"; do
  case_name="the extension header compiles from the prefix with $compiler"
  read -ra command <<<"$compiler"
  echo '#include <GenTL/GenTL_producer_ext.h>' | "${command[@]}" -fsyntax-only -I "$prefix/$include_dir" - >"$work/out" 2>&1 ||
    fail "does not compile"
done

# A copy elsewhere, to show that GENICAM_GENTL64_PATH comes before the folder beside the tools.
mkdir -p "$work/copy"
cp "$prefix/$producer_dir/qrv_virtcam.cti" "$work/copy/"

# Each tool with the producer's folder named through GENICAM_GENTL64_PATH, and without the variable; the line
# that names the producer it loaded (the path the grab tool loads, the path the producer reports of itself), and
# one that shows it went on with it.
installed_producer="$prefix/$producer_dir/qrv_virtcam.cti"
while IFS='|' read -r tool variable arguments named went_on; do
  read -ra argv <<<"$arguments"
  case_name="$tool $arguments, GENICAM_GENTL64_PATH ${variable:-unset}"
  if [ -n "$variable" ]; then
    GENICAM_GENTL64_PATH="$variable" "$prefix/$bin_dir/$tool" "${argv[@]}" >"$work/out" 2>&1
  else
    env -u GENICAM_GENTL64_PATH "$prefix/$bin_dir/$tool" "${argv[@]}" >"$work/out" 2>&1
  fi
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  grep -qxF "$named" "$work/out" || fail "not: $named"
  grep -qE "$went_on" "$work/out" || fail "no line /$went_on/"
done <<CASES
qrv_grab|$prefix/$producer_dir|--frames 3 --set Width=64 --set Height=48|producer $installed_producer|^complete frames 3, incomplete 0,
qrv_grab||--frames 3 --set Width=64 --set Height=48|producer $installed_producer|^complete frames 3, incomplete 0,
qrv_grab|$work/copy|--frames 1|producer $work/copy/qrv_virtcam.cti|^complete frames 1, incomplete 0,
qrv_tl_info|$prefix/$producer_dir||Path     $installed_producer|^Name +QRV GenTL
qrv_tl_info|||Path     $installed_producer|^Name +QRV GenTL
CASES

# The sample, copied elsewhere, knows the install only through CMAKE_PREFIX_PATH, and the producer only through
# GENICAM_GENTL64_PATH: the environment holds nothing else.
case_name="a copy of the examples builds against the install"
cp -r "$examples" "$work/sample"
{ "$cmake" -S "$work/sample" -B "$work/sample-build" -G Ninja -DCMAKE_C_COMPILER="$c_compiler" \
  -DCMAKE_C_FLAGS="$sanitizer_options" -DCMAKE_PREFIX_PATH="$prefix" && "$cmake" --build "$work/sample-build"; } \
  >"$work/out" 2>&1 ||
  fail "does not build"
grep -q "CMake Warning" "$work/out" && fail "CMake warned"

case_name="the sample built against the install finds the installed producer through GENICAM_GENTL64_PATH"
env -i GENICAM_GENTL64_PATH="$prefix/$producer_dir" "$work/sample-build/qrv_sample_consumer" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qx "frame 9: 2073600 bytes" "$work/out" || fail "not ten frames"

exit $((failures > 0))
