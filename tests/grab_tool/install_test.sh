#!/usr/bin/env bash
# install_test.sh <cmake> <build dir> <bin dir> <producer dir> <include dir> <C compiler> <C++ compiler>: installs
# the build into a scratch prefix and checks what is installed, that the headers compile from there, and that the
# installed tools, run from another folder, load the installed producer, named through GENICAM_GENTL64_PATH or
# found beside them. The dirs are relative to the prefix, as the build names them.
set -uo pipefail
cmake=$1
build=$2
bin_dir=$3
producer_dir=$4
include_dir=$5
c_compiler=$6
cxx_compiler=$7
source "$(dirname "$0")/script_cases.bash"
prefix="$work/prefix"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"

case_name="the producer, its headers and the tools are installed, and nothing else"
"$cmake" --install "$build" --prefix "$prefix" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
installed=$(cd "$prefix" && find . -type f | sort | xargs)
expected=$(printf './%s\n' "$bin_dir/qrv_grab" "$bin_dir/qrv_tl_info" "$producer_dir/qrv_virtcam.cti" \
  "$include_dir/GenTL/GenTL.h" "$include_dir/GenTL/GenTL_producer_ext.h" | sort | xargs)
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

exit $((failures > 0))
