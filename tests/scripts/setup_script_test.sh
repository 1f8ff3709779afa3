#!/usr/bin/env bash
# setup_script_test.sh <setup.sh>: runs the set-up script with stand-ins for the package and locale tools
# on PATH, one case at a time, and checks what it asked them to do and the log it leaves (in a temporary folder of
# the test's own).
set -uo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL [$case_name]: $*" >&2
  failures=$((failures + 1))
}

# stand_ins <dpkg-query status lines> <locale -a output> <apt-get exit code>
# The status lines are "<package> <status> <architecture>"; packages not listed are installed natively.
stand_ins() {
  rm -rf "$work/bin" "$work/log" "$work/tmp"
  mkdir -p "$work/bin" "$work/tmp"
  touch "$work/log"
  printf '%s\n' "$1" >"$work/status"
  printf '%s\n' "$2" >"$work/locales"
  cat >"$work/bin/dpkg" <<'SH'
#!/bin/sh
[ "$1" = --print-architecture ] && echo amd64
SH
  cat >"$work/bin/dpkg-query" <<SH
#!/bin/sh
package=\$(eval echo \\\${\$#})
if grep -q "^\$package " "$work/status"; then
  grep "^\$package " "$work/status" | cut -d' ' -f2-
else
  echo "install ok installed amd64"
fi
SH
  cat >"$work/bin/apt-get" <<SH
#!/bin/sh
echo "apt-get \$*" >>"$work/log"
echo "Unpacking something"
exit $3
SH
  cat >"$work/bin/locale" <<SH
#!/bin/sh
cat "$work/locales"
SH
  cat >"$work/bin/locale-gen" <<SH
#!/bin/sh
echo "locale-gen" >>"$work/log"
SH
  printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
  chmod +x "$work/bin"/*
}

run_setup() {
  PATH="$work/bin:$PATH" TMPDIR="$work/tmp" QRV_LOCALE_GEN="$work/locale.gen" "$setup" >"$work/out" 2>&1
}

case_name="a package installed only for i386 is installed for amd64"
stand_ins "libopencv-imgcodecs-dev install ok installed i386
nlohmann-json3-dev install ok installed all" "de_DE.utf8" 0
run_setup || fail "exit status $?: $(cat "$work/out")"
grep -q "apt-get install.* libopencv-imgcodecs-dev:amd64\$" "$work/log" || fail "no native install: $(cat "$work/log")"
[ "$(grep -c "apt-get install" "$work/log")" -eq 1 ] && ! grep -q "nlohmann" "$work/log" ||
  fail "installed more than the missing package: $(cat "$work/log")"
grep -q "Unpacking" "$work/out" && fail "the apt output was printed"
[ -z "$(ls -A "$work/tmp")" ] || fail "left after a successful install: $(ls -A "$work/tmp")"

case_name="both copies installed: nothing to do"
stand_ins "libopencv-imgcodecs-dev install ok installed i386 
libopencv-imgcodecs-dev install ok installed amd64" "C
de_DE.utf8" 0
run_setup || fail "exit status $?"
[ -s "$work/log" ] && fail "called $(cat "$work/log")"
[ -s "$work/out" ] && fail "printed $(cat "$work/out")"

case_name="a removed package is installed again"
stand_ins "cmake deinstall ok config-files amd64" "de_DE.utf8" 0
run_setup || fail "exit status $?"
grep -q "apt-get install.* cmake:amd64\$" "$work/log" || fail "cmake not installed: $(cat "$work/log")"

case_name="a failed install prints its log and fails"
stand_ins "clang-14 unknown ok not-installed amd64" "de_DE.utf8" 3
run_setup && fail "succeeded"
grep -q "Unpacking" "$work/out" || fail "the log was not printed: $(cat "$work/out")"
kept=$(ls "$work/tmp"/qrv-setup.*.log 2>/dev/null)
[ -n "$kept" ] && grep -qF "also in $kept" "$work/out" || fail "the log is not kept where the message says: $(cat "$work/out")"

case_name="the test locale is generated from its commented line"
stand_ins "" "C
POSIX" 0
printf '# de_DE ISO-8859-1\n# de_DE.UTF-8 UTF-8\n# en_US.UTF-8 UTF-8\n' >"$work/locale.gen"
run_setup || fail "exit status $?"
grep -qx "de_DE.UTF-8 UTF-8" "$work/locale.gen" || fail "not enabled: $(cat "$work/locale.gen")"
grep -qx "# en_US.UTF-8 UTF-8" "$work/locale.gen" || fail "another locale changed"
grep -qx "locale-gen" "$work/log" || fail "locale-gen not run"

case_name="the test locale is added when its line is missing"
stand_ins "" "C" 0
printf 'en_US.UTF-8 UTF-8\n' >"$work/locale.gen"
run_setup || fail "exit status $?"
grep -qx "de_DE.UTF-8 UTF-8" "$work/locale.gen" || fail "not added: $(cat "$work/locale.gen")"
grep -qx "locale-gen" "$work/log" || fail "locale-gen not run"

exit $((failures > 0))
