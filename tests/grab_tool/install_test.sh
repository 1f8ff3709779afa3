#!/usr/bin/env bash
# install_test.sh <cmake> <build dir> <bin dir> <producer dir> <include dir> <package dir> <doc dir> <man dir>
# <sysconf dir> <man pages: ON or OFF> <version> <C compiler> <C++ compiler> <examples dir> [sanitizer options]:
# installs the build into a scratch prefix, whole and each of its parts, and checks what is installed; that the
# headers compile from there; that the CMake package finds the parts installed and says which; that the profile
# snippet adds the producer's folder to GENICAM_GENTL64_PATH once; that the installed tools, run from another
# folder, load the installed producer, named through GENICAM_GENTL64_PATH or found beside them, and report the
# package's version; and that a copy of the examples folder builds against the install with its CMake package and
# grabs with only GENICAM_GENTL64_PATH set. In a sanitizer build the sample takes the options a program needs to
# load the sanitized producer. The dirs after the build dir are relative to the prefix, as the build names them.
set -uo pipefail
cmake=$1
build=$2
bin_dir=$3
producer_dir=$4
include_dir=$5
package_dir=$6
doc_dir=$7
man_dir=$8
sysconf_dir=$9
man_pages=${10}
version=${11}
c_compiler=${12}
cxx_compiler=${13}
examples=${14}
sanitizer_options=${15:-}
source "$(dirname "$0")/script_cases.bash"
prefix="$work/prefix"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"

# What each part installs, relative to the prefix; the licence and the notice come with either.
runtime=("$bin_dir/qrv_grab" "$bin_dir/qrv_tl_info" "$producer_dir/qrv_virtcam.cti" "$sysconf_dir/profile.d/qrv_virtcam.sh"
  "$doc_dir/LICENSE" "$doc_dir/NOTICE")
[ "$man_pages" = OFF ] || runtime+=("$man_dir/man1/qrv_grab.1" "$man_dir/man1/qrv_tl_info.1")
development=("$include_dir/GenTL/GenTL.h" "$include_dir/GenTL/GenTL_producer_ext.h" "$package_dir/qrv_virtcamConfig.cmake"
  "$package_dir/qrv_virtcamConfigVersion.cmake" "$package_dir/qrv_virtcamTargets.cmake" "$doc_dir/LICENSE"
  "$doc_dir/NOTICE")
# install_into <prefix> <cmake --install option>...: out holds what it printed.
install_into() {
  "$cmake" --install "$build" --prefix "$1" "${@:2}" >"$work/out" 2>&1
}
installed_files() {
  (cd "$1" && find . -type f | sort | xargs)
}
expected_files() {
  printf './%s\n' "$@" | sort -u | xargs
}

case_name="the producer, its headers, its CMake package, the tools, their manual pages, the profile snippet and the licence are installed, and nothing else"
install_into "$prefix"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(installed_files "$prefix")" = "$(expected_files "${runtime[@]}" "${development[@]}")" ] ||
  fail "installed: $(installed_files "$prefix")"
cmp -s "$prefix/$doc_dir/LICENSE" "$(dirname "$0")/../../LICENSE" || fail "another LICENSE"

while IFS='|' read -r component; do
  case_name="--component $component installs its part alone"
  install_into "$work/$component" --component "$component"
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  declare -n part=${component,,}
  [ "$(installed_files "$work/$component")" = "$(expected_files "${part[@]}")" ] ||
    fail "installed: $(installed_files "$work/$component")"
done <<'CASES'
Runtime
Development
CASES

# A project that takes the package, with the components it names: what find_package found.
mkdir -p "$work/probe"
cat >"$work/probe/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(probe NONE)
find_package(qrv_virtcam 1.0 REQUIRED ${PROBE_COMPONENTS})
message(STATUS "found ${qrv_virtcam_VERSION}, producer [${qrv_virtcam_PRODUCER}], folder [${qrv_virtcam_PRODUCER_DIR}]")
CMAKE
# Each case: the install probed, the components asked for, the configure's status, a text it prints (CMake's
# line breaks and indents taken for single spaces).
while IFS='|' read -r probed components expected_status text; do
  case_name="find_package(qrv_virtcam 1.0 REQUIRED $components) in the $probed install"
  rm -rf "$work/probe-build"
  "$cmake" -S "$work/probe" -B "$work/probe-build" -DCMAKE_PREFIX_PATH="$work/$probed" \
    "-DPROBE_COMPONENTS=$components" >"$work/out" 2>&1
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "exit status $status"
  tr -s ' \n' ' ' <"$work/out" | grep -qF -- "$text" || fail "not: $text"
  grep -q "CMake Warning" "$work/out" && fail "CMake warned"
done <<CASES
prefix||0|-- found $version, producer [$prefix/$producer_dir/qrv_virtcam.cti], folder [$prefix/$producer_dir]
prefix|Runtime|0|-- found $version, producer [$prefix/$producer_dir/qrv_virtcam.cti]
Development||0|-- qrv_virtcam: no producer installed in $work/Development/$producer_dir (the Runtime part is not installed): qrv_virtcam_PRODUCER and qrv_virtcam_PRODUCER_DIR are unset
Development||0|-- found $version, producer [], folder []
Development|Runtime|1|Reason given by package: no producer installed in $work/Development/$producer_dir: the Runtime part is not installed
CASES

# The profile snippet adds the producer's folder after what the variable held, once however often it is sourced,
# in sh and bash, under set -u too, exported. Each case: what the variable held (unset: not set), how often the
# snippet is sourced, what it holds then.
snippet="$prefix/$sysconf_dir/profile.d/qrv_virtcam.sh"
folder="$prefix/$producer_dir"
for shell in sh bash; do
  while IFS='|' read -r before times after; do
    case_name="$shell: the profile snippet sourced $times times on GENICAM_GENTL64_PATH '$before'"
    set_before="export GENICAM_GENTL64_PATH='$before';"
    [ "$before" = unset ] && set_before="unset GENICAM_GENTL64_PATH;"
    sources=""
    for ((i = 0; i < times; ++i)); do sources+=". '$snippet'; "; done
    # env shows the variable only when it is exported.
    env -i "$(command -v "$shell")" -c "set -u; $set_before $sources exec $(command -v env)" >"$work/out" 2>&1
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    [ "$(sed -n 's/^GENICAM_GENTL64_PATH=//p' "$work/out")" = "$after" ] || fail "holds: $(cat "$work/out")"
  done <<CASES
unset|1|$folder
unset|2|$folder
|1|$folder
/opt/a:/opt/b|1|/opt/a:/opt/b:$folder
/opt/a:/opt/b|3|/opt/a:/opt/b:$folder
/opt/a:$folder:/opt/b|1|/opt/a:$folder:/opt/b
$folder/other|1|$folder/other:$folder
CASES
done

case_name="the profile snippet names a prefix with a quote and a space as it is"
odd="$work/it's a prefix"
install_into "$odd" --component Runtime
env -i "$(command -v sh)" -c '. "$1" && exec "$2"' sh "$odd/$sysconf_dir/profile.d/qrv_virtcam.sh" "$(command -v env)" \
  >"$work/out" 2>&1
[ "$(sed -n 's/^GENICAM_GENTL64_PATH=//p' "$work/out")" = "$odd/$producer_dir" ] || fail "holds: $(cat "$work/out")"

# A staged install (DESTDIR) holds everything below the stage, the snippet in the sysconfdir GNUInstallDirs gives
# the prefix, naming the producer's folder without the stage. Each case: the prefix, the snippet's folder.
while IFS='|' read -r staged_prefix profile_dir; do
  case_name="an install staged for the prefix $staged_prefix"
  rm -rf "$work/stage"
  DESTDIR="$work/stage" "$cmake" --install "$build" --prefix "$staged_prefix" >"$work/out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  expected=$(printf '%s\n' "${runtime[@]}" "${development[@]}" | grep -v profile.d | sed "s|^|.$staged_prefix/|"
    echo ".$profile_dir/qrv_virtcam.sh")
  [ "$(installed_files "$work/stage")" = "$(echo "$expected" | sort -u | xargs)" ] ||
    fail "staged: $(installed_files "$work/stage")"
  grep -qxF "qrv_virtcam_dir='$staged_prefix/$producer_dir'" "$work/stage$profile_dir/qrv_virtcam.sh" ||
    fail "the snippet names: $(grep '^qrv_virtcam_dir' "$work/stage$profile_dir/qrv_virtcam.sh")"
done <<CASES
/usr|/etc/profile.d
/opt/qrv|/etc/opt/qrv/profile.d
/srv/qrv|/srv/qrv/$sysconf_dir/profile.d
CASES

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
qrv_tl_info||--version|qrv_tl_info $version|^qrv_tl_info
qrv_grab||--version|qrv_grab $version|^qrv_grab
qrv_tl_info|||Version  $version|^Name +QRV GenTL
CASES

if [ "$man_pages" != OFF ]; then
  for tool in qrv_grab qrv_tl_info; do
    case_name="the manual page of $tool holds its options and its version"
    page="$prefix/$man_dir/man1/$tool.1"
    grep -q '^\.TH '"${tool^^}"' "1" .* "'"$tool $version"'"' "$page" || fail "no title line: $(grep '^\.TH' "$page")"
    grep -qF -- '\-\-version' "$page" && grep -qF -- 'GENICAM_GENTL64_PATH' "$page" || fail "no options"
  done
fi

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

case_name="the sample finds the installed producer through the profile snippet alone"
env -i "$(command -v sh)" -c '. "$1" && exec "$2"' sh "$snippet" "$work/sample-build/qrv_sample_consumer" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qx "frame 9: 2073600 bytes" "$work/out" || fail "not ten frames"

exit $((failures > 0))
