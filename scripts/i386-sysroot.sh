#!/usr/bin/env bash
# usage: i386-sysroot.sh <dir>
# Unpacks into <dir> the i386 builds of the development packages the producer and its tests compile against,
# and of every shared library they link, directly or not (the closure of this machine's native copies).
# Nothing is installed for i386: apt would replace the native development packages. The packages are kept in
# <dir>/.debs; a sysroot whose packages are the archive's current ones is left as it is. Adds i386 to apt's
# architectures once (through sudo when not root). A run waits for another one on the same dir (the lock is
# <dir>.lock), and the sysroot it makes takes the dir's place only once complete.
#   dir   the sysroot, made when missing (scripts/test-i386.sh uses ~/.cache/qrv/sysroot-i386)
set -euo pipefail
source "$(dirname "$0")/usage.bash"
source "$(dirname "$0")/cache.bash"
answer_help "$@"
check_no_options "$@"
(($# == 1)) || usage_error "one sysroot dir is needed"
sysroot=$(realpath -m "$1")
mkdir -p "$(dirname "$sysroot")"
exec {lock}>"$sysroot.lock"
if ! flock -n "$lock"; then
  echo "i386 sysroot: waiting for another run on $sysroot"
  flock "$lock"
fi
development=(
  libopencv-core-dev libopencv-imgcodecs-dev libpugixml-dev libfmt-dev libspdlog-dev nlohmann-json3-dev
  libsimde-dev libgtest-dev libgmock-dev
  # Aravis, the tests' GenApi check, and the packages its pkg-config files require
  libaravis-dev libglib2.0-dev libxml2-dev libusb-1.0-0-dev libffi-dev libmount-dev libblkid-dev libselinux1-dev
  libsepol-dev libpcre2-dev zlib1g-dev
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
log=$(mktemp "${TMPDIR:-/tmp}/qrv-i386-sysroot.XXXXXX.log")
unpacked="" # the sysroot being made, beside the dir until complete
trap 'rm -f "$log"; [ -z "$unpacked" ] || rm -rf "$unpacked"' EXIT
quiet() {
  "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "i386-sysroot: failed: $*" >&2; exit 1; }
}

# apt lists i386 packages only once the architecture is added; it installs none by that.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  quiet $sudo dpkg --add-architecture i386
  quiet $sudo apt-get update
fi

# The shared libraries of the development packages and all they load, as files of native packages: the same
# packages, built for i386, make the closure.
development_files=$(dpkg -L "${development[@]}")
mapfile -t linked < <(grep -E '/lib[^/]*\.so$' <<<"$development_files")
loaded=$(ldd "${linked[@]}")
mapfile -t closure < <({
  printf '%s\n' "${linked[@]}"
  awk '$2 == "=>" && $3 ~ /^\// { print $3 }' <<<"$loaded"
} | sort -u)
mapfile -t closure_packages < <(for file in "${closure[@]}"; do
  printf '%s\n%s\n' "$file" "$(readlink -f "$file")"
done | sort -u | xargs dpkg -S 2>/dev/null | sed 's/: \/.*//; s/, /\n/g' | sed 's/:.*//' | sort -u)
packages=("${development[@]}" "${closure_packages[@]}")

# The archive's current files of those packages: a sysroot made of other files is made again.
i386=(-o APT::Architecture=i386)
debs=$sysroot/.debs
stamp=.packages # in the sysroot, the list of its packages, written once they are all unpacked
wanted_files() {
  local uris
  uris=$(apt-get download --print-uris "${i386[@]}" "${packages[@]}")
  mapfile -t wanted < <(awk '{ print $2 }' <<<"$uris" | sort)
}
fetch_missing() {
  local missing=() deb
  for deb in "${wanted[@]}"; do
    [ -f "$debs/$deb" ] || missing+=("${deb%%_*}")
  done
  ((${#missing[@]} > 0)) || return 0
  echo "i386 sysroot: downloading ${#missing[@]} of ${#wanted[@]} packages"
  (cd "$debs" && apt-get download "${i386[@]}" "${missing[@]}") >"$log" 2>&1
}
wanted_files
if [ -f "$sysroot/$stamp" ] && [ "$(cat "$sysroot/$stamp")" = "$(printf '%s\n' "${wanted[@]}")" ]; then
  exit 0
fi
mkdir -p "$debs"
# Lists older than the archive name files it no longer has: refreshed once.
if ! fetch_missing; then
  echo "i386 sysroot: the download failed; refreshing apt's lists"
  quiet $sudo apt-get update
  wanted_files
  fetch_missing || { cat "$log" >&2; exit 1; }
fi
# Files of other versions go.
for deb in "$debs"/*.deb; do
  [[ " ${wanted[*]} " == *" $(basename "$deb") "* ]] || rm -f "$deb"
done

# Folders that an interrupted run left beside the dir.
rm -rf "$sysroot".unpacking.* "$sysroot".replaced.*
echo "i386 sysroot: unpacking ${#wanted[@]} packages into $sysroot"
unpacked=$(mktemp -d "$sysroot.unpacking.XXXXXX")
chmod 755 "$unpacked"
for deb in "${wanted[@]}"; do
  dpkg -x "$debs/$deb" "$unpacked"
done
# Links that package scripts make (the BLAS and LAPACK alternatives): a library the native loader reaches through
# a link into another directory gets the same link in the sysroot.
native=$(gcc -print-multiarch)
libdir=$unpacked/usr/lib/i386-linux-gnu
for file in "${closure[@]}"; do
  name=$(basename "$file")
  target=$unpacked$(readlink -f "$file" | sed "s/$native/i386-linux-gnu/g")
  if [ ! -e "$libdir/$name" ] && [ ! -e "$unpacked/lib/i386-linux-gnu/$name" ] && [ -e "$target" ]; then
    ln -sr "$target" "$libdir/$name"
  fi
done
printf '%s\n' "${wanted[@]}" >"$unpacked/$stamp"
# The complete sysroot, with the packages, takes the dir's place.
mv "$debs" "$unpacked/.debs"
replace_dir "$unpacked" "$sysroot"
unpacked=""
