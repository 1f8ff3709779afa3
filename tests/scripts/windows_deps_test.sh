#!/usr/bin/env bash
# windows_deps_test.sh <scripts dir>: scripts/windows-deps.sh against stand-ins for apt, dpkg and the build tools,
# with an archive that lists two versions of every source package and does not serve the newer one of tiff. The
# build takes the newest version served and tells of the other; a second run finds the dir up to date and builds
# nothing; --bench then builds the benchmarks' libraries alone, which a default run keeps; a build that fails once
# the archive serves the newer tiff leaves the dir as it was; with the archive out of reach, a dir that lacks what
# was asked for is refused.
set -uo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL [$case_name]: $*" >&2
  echo "--- stdout:" >&2
  cat "$work/out" >&2
  echo "--- stderr:" >&2
  cat "$work/err" >&2
  echo "--- calls:" >&2
  cat "$work/log" >&2
  failures=$((failures + 1))
}

root=$work/root
mkdir -p "$root/cmake" "$work/bin"
cp -r "$scripts" "$root/scripts"
cp "$scripts/../cmake/mingw-toolchain.cmake" "$root/cmake/"
echo "tiff=1:2.0-1" >"$work/unserved"
cat >"$work/bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$work/log"
[ "\$*" = "\${*% update}" ] || [ ! -e "$work/offline" ] || exit 100
for last; do :; done
package=\${last%%=*}
version=\${last#*=}
file=\${package}_\${version#*:}.dsc
case " \$* " in
  *" --print-uris "*) echo "'http://archive/\$file' \$file 100 SHA256:0" ;;
  *" --download-only "*) grep -qx "\$last" "$work/unserved" && exit 100; touch "\$file" ;;
esac
EOF
cat >"$work/bin/apt-cache" <<EOF
#!/bin/sh
printf 'Package: x\nVersion: 1:1.0-1\n\nPackage: x\nVersion: 1:2.0-1\n'
EOF
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
case "$*" in *Status*) echo "install ok installed" ;; *) echo "1.0-1" ;; esac
EOF
# Unpacks a source tree with a copyright and a configure script, unless told to fail.
cat >"$work/bin/dpkg-source" <<EOF
#!/bin/sh
echo "dpkg-source \$*" >>"$work/log"
[ ! -e "$work/unpacking-fails" ] || exit 1
for target; do :; done
mkdir -p "\$target/debian" "\$target/include"
echo copyright >"\$target/debian/copyright"
printf '#!/bin/sh\n' >"\$target/configure"
chmod +x "\$target/configure"
EOF
printf '#!/bin/sh\necho "make $*" >>"%s/log"\n' "$work" >"$work/bin/make"
# A build of one target leaves its library, as libyuv's does.
cat >"$work/bin/cmake" <<EOF
#!/bin/sh
echo "cmake \$*" >>"$work/log"
[ "\$1 \$5" != "--build --target" ] || { mkdir -p "\$2" && touch "\$2/lib\$6.a"; }
EOF
chmod +x "$work/bin"/*

deps=$work/cache/deps
run_script() {
  : >"$work/log"
  PATH="$work/bin:$PATH" QRV_JOBS=1 "$root/scripts/windows-deps.sh" "$@" "$deps" </dev/null >"$work/out" 2>"$work/err"
}
# The source packages unpacked, as <package>_<version without epoch>.
unpacked() {
  awk '$1 == "dpkg-source" { n = split($5, path, "/"); sub(/\.dsc$/, "", path[n]); print path[n] }' "$work/log" | xargs
}

case_name="a fresh dir"
run_script
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[[ " $(unpacked) " == *" tiff_1.0-1 "* && " $(unpacked) " == *" opencv_2.0-1 "* ]] ||
  fail "unpacked $(unpacked), not tiff 1:1.0-1 and the newest of the others"
grep -qxF "windows deps: the archive lists tiff 1:2.0-1 but does not serve its files; building an older version" \
  "$work/err" || fail "the version not served is not told"
grep -qx "source tiff 1:1.0-1" "$deps/.versions" || fail "the stamp does not name tiff 1:1.0-1"
[ -d "$deps/include/fmt" ] && [ -f "$deps/share/doc/tiff/copyright" ] || fail "headers or copyright missing"
compgen -G "$deps.building.*" >/dev/null && fail "left a building folder"
[ "$(ls "$deps/.apt/sources" | xargs)" = "$(unpacked | tr ' ' '\n' | sort | sed 's/$/.dsc/' | xargs)" ] ||
  fail "the kept sources are $(ls "$deps/.apt/sources" | xargs)"

case_name="the same archive again"
touch -d '2001-01-01' "$deps/.versions"
run_script
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -Eq '^(dpkg-source|cmake|make) ' "$work/log" && fail "built again"
[ -s "$work/err" ] && fail "wrote to stderr"
[ "$(date -r "$deps/.versions" +%Y)" = 2001 ] || fail "the dir was replaced"

case_name="--bench on a dir up to date"
run_script --bench
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(unpacked)" = "benchmark_2.0-1 libyuv_2.0-1" ] || fail "unpacked $(unpacked)"
[ "$(date -r "$deps/.versions" +%Y)" = 2001 ] || fail "the other libraries' stamp was written"
grep -qx "source libyuv 1:2.0-1" "$deps/.bench-versions" && [ -f "$deps/lib/libyuv.a" ] ||
  fail "no libyuv in the dir"

case_name="a default run after --bench"
run_script
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -Eq '^(dpkg-source|cmake|make) ' "$work/log" && fail "built again"
[ -f "$deps/.bench-versions" ] && [ -f "$deps/lib/libyuv.a" ] && [ -f "$deps/.apt/sources/libyuv_2.0-1.dsc" ] ||
  fail "the benchmarks' libraries or their sources went"

case_name="a failed build once the archive serves the newer tiff"
: >"$work/unserved"
touch "$work/unpacking-fails"
before=$(cd "$deps" && find . -path ./.apt -prune -o -type f -print | sort | xargs sha256sum)
run_script
status=$?
[ "$status" -ne 0 ] || fail "exit status 0"
grep -q '^windows-deps: failed: dpkg-source' "$work/err" || fail "the failed step is not named"
[ "$(cd "$deps" && find . -path ./.apt -prune -o -type f -print | sort | xargs sha256sum)" = "$before" ] ||
  fail "the dir changed"
compgen -G "$deps.building.*" >/dev/null && fail "left a building folder"

# With the archive out of reach, a dir that holds what was asked for is used as it is; one that does not is refused.
touch "$work/offline"
rm "$deps/.bench-versions"
while IFS='|' read -r arguments expected_status; do
  read -ra argv <<<"$arguments"
  case_name="the archive out of reach, windows-deps.sh $arguments"
  run_script "${argv[@]}"
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "exit status $status"
  grep -q "the archive's source lists could not be read" "$work/err" || fail "not told"
done <<'CASES'
|0
--bench|1
CASES

exit $((failures > 0))
