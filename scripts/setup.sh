#!/usr/bin/env bash
# usage: setup.sh
# Installs the Debian packages the build, the tests and the tools need (through sudo when not root), and
# generates the locale the number-formatting test uses; does nothing when all are there. The apt output goes
# to a log file that is printed only when the install fails. The other scripts run it first.
# Environment: QRV_LOCALE_GEN, the locale list to enable the locale in (default /etc/locale.gen).
set -euo pipefail
source "$(dirname "$0")/usage.bash"
answer_help "$@"
(($# == 0)) || usage_error "no arguments are taken"

packages=(
  cmake ninja-build g++ pkg-config
  libspdlog-dev libfmt-dev libpugixml-dev nlohmann-json3-dev libsimde-dev
  libopencv-core-dev libopencv-imgcodecs-dev libopencv-imgproc-dev libyuv-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-utils libaravis-dev libusb-1.0-0-dev locales help2man
  clang-14 libclang-rt-14-dev
  g++-aarch64-linux-gnu g++-i686-linux-gnu qemu-user googletest
  # The Windows build: its compilers, Wine to run its tests, and what builds its libraries from Debian's sources
  g++-mingw-w64-x86-64-posix wine64 dpkg-dev nasm debian-archive-keyring
)
# A locale with a decimal comma, so that number formatting is tested against it.
test_locale=de_DE.UTF-8

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Installed for this machine's own architecture (or for all): on a multiarch machine the copy of another
# architecture (an i386 library for 32-bit consumers) does not link into a native build.
native=$(dpkg --print-architecture)
installed() {
  dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null |
    grep -qE "^install ok installed ($native|all)\$"
}

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package:$native")
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  log=$(mktemp "${TMPDIR:-/tmp}/qrv-setup.XXXXXX.log")
  if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
      --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "setup: the install failed (log above, also in $log)" >&2
    exit 1
  fi
  rm -f "$log"
fi

# glibc names the generated locale de_DE.utf8.
if ! locale -a 2>/dev/null | grep -qix "${test_locale%.*}.utf-\?8"; then
  echo "Generating the locale $test_locale"
  locale_gen=${QRV_LOCALE_GEN:-/etc/locale.gen}
  if grep -q "^# *$test_locale UTF-8" "$locale_gen"; then
    $sudo sed -i "s/^# *\($test_locale UTF-8\)/\1/" "$locale_gen"
  elif ! grep -q "^$test_locale UTF-8" "$locale_gen"; then
    echo "$test_locale UTF-8" | $sudo tee -a "$locale_gen" >/dev/null
  fi
  $sudo locale-gen >/dev/null
fi
