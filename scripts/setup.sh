#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need; does nothing when all are there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libspdlog-dev libfmt-dev libpugixml-dev nlohmann-json3-dev libsimde-dev
  libopencv-core-dev libopencv-imgcodecs-dev libopencv-imgproc-dev libyuv-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-utils libaravis-dev libusb-1.0-0-dev locales
  clang-14 libclang-rt-14-dev
  g++-aarch64-linux-gnu qemu-user googletest
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
