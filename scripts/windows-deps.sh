#!/usr/bin/env bash
# usage: windows-deps.sh [--bench] [dir]
# Builds into <dir> the static Windows x86_64 libraries the producer and its tests link, with Debian's mingw-w64
# compilers (posix threads), from Debian's source packages: zlib, libpng, libjpeg-turbo, liblzma, libtiff, OpenCV's
# core, imgproc and imgcodecs, and pugixml. The headers of fmt, spdlog, nlohmann-json and SIMDe are copied from this
# machine's packages. With --bench, also what the Windows benchmarks link: Google Benchmark and libyuv, added to a
# dir whose other libraries are up to date without building those again. The sources are fetched with apt-get
# source through a source list and apt state of the script's own (<dir>/.apt, where the source files are kept); the
# machine's apt configuration is left as it is.
# A dir built from the archive's current sources, with this script and this compiler, is left as it is. A run waits
# for another one on the same dir (the lock is <dir>.lock), and the libraries it builds take the dir's place only
# once complete.
#   --bench   also build the benchmarks' libraries (scripts/bench-windows.sh)
#   dir       made when missing (default ~/.cache/qrv/windows-deps-x86_64; cmake/mingw-toolchain.cmake looks there)
# Environment: QRV_JOBS, the compile jobs (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
source "$root/scripts/cache.bash"
answer_help "$@"
bench=false
arguments=()
for argument; do
  case $argument in
    --bench) bench=true ;;
    -*) usage_error "unknown option $argument" ;;
    *) arguments+=("$argument") ;;
  esac
done
((${#arguments[@]} <= 1)) || usage_error "one dir at most"
deps=$(realpath -m "${arguments[0]:-${XDG_CACHE_HOME:-$HOME/.cache}/qrv/windows-deps-x86_64}")
jobs=${QRV_JOBS:-$(nproc)}
mkdir -p "$deps"
exec {lock}>"$deps.lock"
if ! flock -n "$lock"; then
  echo "windows deps: waiting for another run on $deps"
  flock "$lock"
fi

# Built in this order, each against those before it.
sources=(zlib libpng1.6 libjpeg-turbo xz-utils tiff opencv pugixml)
# With --bench, after those, each on its own.
bench_sources=(benchmark libyuv)
# Header-only here (fmt's and spdlog's out-of-line code is compiled in lib/logging): package, folder.
headers=(
  "libfmt-dev /usr/include/fmt"
  "libspdlog-dev /usr/include/spdlog"
  "nlohmann-json3-dev /usr/include/nlohmann"
  "libsimde-dev /usr/include/simde"
)
header_packages=("${headers[@]%% *}")
tools=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64 nasm)
toolchain=$root/cmake/mingw-toolchain.cmake
for package in "${header_packages[@]}" "${tools[@]}"; do
  dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -qx 'install ok installed' ||
    { echo "windows-deps: $package is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done

log=$(mktemp "${TMPDIR:-/tmp}/qrv-windows-deps.XXXXXX.log")
stage="" # the tree being built, beside the dir until complete
trap 'rm -f "$log"; [ -z "$stage" ] || rm -rf "$stage"' EXIT
quiet() {
  "$@" >"$log" 2>&1 || { tail -n 80 "$log" >&2; echo "windows-deps: failed: $*" >&2; exit 1; }
}

# apt through a source list, state and cache of its own. Downloads go to a folder apt's unprivileged download user
# may not reach, so they are made as the user who runs this. The machine's hooks after an update are not run.
apt=$deps/.apt
mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$apt/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
EOF
cat >"$apt/apt.conf" <<EOF
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
EOF
apt_options=(-c "$apt/apt.conf" -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/parts"
  -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User="$(id -un)")
stamp=.versions # in the dir, what it was built from, written once it is complete
bench_stamp=.bench-versions # the same for the benchmarks' libraries
if ! apt-get "${apt_options[@]}" update >"$log" 2>&1; then
  if [ -f "$deps/$stamp" ] && { ! $bench || [ -f "$deps/$bench_stamp" ]; }; then
    echo "windows deps: the archive's source lists could not be read; $deps stays as it was built" >&2
    exit 0
  fi
  cat "$log" >&2
  echo "windows-deps: the archive's source lists could not be read" >&2
  exit 1
fi

# A source package's versions in the lists, newest first.
versions_of() {
  local listed version sorted=() i
  listed=$(apt-cache "${apt_options[@]}" showsrc --only-source "$1" | awk '/^Version:/ { print $2 }' | sort -u)
  for version in $listed; do
    for ((i = ${#sorted[@]}; i > 0; i--)); do
      dpkg --compare-versions "${sorted[i - 1]}" ge "$version" && break
      sorted[i]=${sorted[i - 1]}
    done
    sorted[i]=$version
  done
  printf '%s\n' "${sorted[@]}"
}
# The files of a source package's version, by name.
files_of() {
  apt-get "${apt_options[@]}" source --print-uris --only-source "$1=$2" | awk '/^'\''/ { print $2 }'
}
present() {
  local file
  for file in $(files_of "$1" "$2"); do
    [ -f "$apt/sources/$file" ] || return 1
  done
}
fetch() {
  (cd "$apt/sources" && apt-get "${apt_options[@]}" source --download-only --only-source "$1=$2") >"$log" 2>&1
}
# The newest version of each source package that the archive serves: a mirror may list a version whose files it
# does not have yet.
chosen=()
unserved=() # told when a build takes an older version
wanted_sources=("${sources[@]}")
! $bench || wanted_sources+=("${bench_sources[@]}")
for package in "${wanted_sources[@]}"; do
  version=""
  for candidate in $(versions_of "$package"); do
    if present "$package" "$candidate" || fetch "$package" "$candidate"; then
      version=$candidate
      break
    fi
    unserved+=("$package $candidate")
  done
  [ -n "$version" ] || { cat "$log" >&2; echo "windows-deps: no version of $package could be fetched" >&2; exit 1; }
  chosen+=("$package $version")
done
# Source files of other versions go; those of the benchmarks' libraries stay for a run with --bench.
wanted=$(for entry in "${chosen[@]}"; do files_of $entry; done)
for file in "$apt/sources"/*; do
  name=$(basename "$file")
  grep -qxF "$name" <<<"$wanted" && continue
  ! $bench && [[ " ${bench_sources[*]} " == *" ${name%%_*} "* ]] && continue
  rm -f "$file"
done

recipe="recipe $(cat "$0" "$toolchain" | sha256sum | cut -d' ' -f1)"
versions=$(
  printf 'source %s\n' "${chosen[@]:0:${#sources[@]}}"
  for package in "${header_packages[@]}"; do
    echo "headers $package $(dpkg-query -W -f='${Version}' "$package")"
  done
  for package in "${tools[@]}"; do
    echo "tool $package $(dpkg-query -W -f='${Version}' "$package")"
  done
  echo "$recipe"
)
# The benchmarks' libraries, in a stamp of their own, so that the stamp of the others is a default run's: a default
# run keeps them while the others are up to date, and a tree built anew holds none, until a run with --bench adds
# them alone. Both stamps take the whole script's hash: a change to it builds both again, which keeps it simple.
bench_versions=$(
  printf 'source %s\n' "${chosen[@]:${#sources[@]}}"
  for package in "${tools[@]}"; do
    echo "tool $package $(dpkg-query -W -f='${Version}' "$package")"
  done
  echo "$recipe"
)
up_to_date() {
  [ -f "$deps/$1" ] && [ "$(cat "$deps/$1")" = "$2" ]
}
base_built=false
up_to_date "$stamp" "$versions" && base_built=true
bench_built=true
! $bench || { $base_built && up_to_date "$bench_stamp" "$bench_versions"; } || bench_built=false
if $base_built && $bench_built; then
  exit 0
fi

start=$(date +%s)
for entry in "${unserved[@]}"; do
  echo "windows deps: the archive lists $entry but does not serve its files; building an older version" >&2
done
# new_stage: an empty tree to build into, beside the dir. Folders that an interrupted run left there go.
new_stage() {
  rm -rf "$deps".building.* "$deps".replaced.*
  stage=$(mktemp -d "$deps.building.XXXXXX")
  chmod 755 "$stage"
  mkdir -p "$stage/include" "$stage/lib"
  work=$stage/.work
  mkdir -p "$work"
}
# finish_stage: the packages' tools and data go; their CMake and pkg-config files name the dir they will be in.
finish_stage() {
  rm -rf "$work" "$stage/bin" "$stage/share/man" "$stage/share/opencv4" "$stage/LICENSE" \
    "$stage/setup_vars_opencv4.cmd"
  { grep -rlIF "$stage" "$stage/lib" || true; } | xargs -r sed -i "s|$stage|$deps|g"
}

# chosen_version <package>: the version of the source package that is built.
chosen_version() {
  printf '%s\n' "${chosen[@]}" | awk -v p="$1" '$1 == p { print $2 }'
}
# upstream_version <package>: that version without Debian's epoch and revision.
upstream_version() {
  chosen_version "$1" | sed 's/^[0-9]*://; s/-[^-]*$//'
}
# unpack <package>: Debian's source with its patches, in $work/<package>. apt checked the files against the
# archive's signed lists.
unpack() {
  local version dsc
  version=$(chosen_version "$1")
  dsc=$apt/sources/${1}_${version#*:}.dsc
  echo "windows deps: building $1 $version"
  quiet dpkg-source --no-check --no-copy -x "$dsc" "$work/$1"
  mkdir -p "$stage/share/doc/$1"
  cp "$work/$1/debian/copyright" "$stage/share/doc/$1/"
}
# The flags a package is compiled with: optimized as Debian builds its packages, and with the paths of its sources
# (which OpenCV's error messages show) relative to its folder, not to this build's.
flags() {
  echo "-O2 -ffile-prefix-map=$work/$1=. -ffile-prefix-map=$work/build-$1=."
}
# cmake_configure <package> <cmake option>...: configured for Windows against what is built so far, in
# $work/build-<package>.
cmake_configure() {
  local package=$1
  shift
  quiet cmake -S "$work/$package" -B "$work/build-$package" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$(flags "$package") -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$(flags "$package") -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQRV_WINDOWS_DEPS="$stage" -DCMAKE_INSTALL_PREFIX="$stage" \
    -DBUILD_SHARED_LIBS=OFF "$@"
}
# cmake_build <package> <cmake option>...: configured, built, installed.
cmake_build() {
  local package=$1
  cmake_configure "$@"
  quiet cmake --build "$work/build-$package" -j "$jobs"
  quiet cmake --install "$work/build-$package"
}

# build_base: the libraries of the producer and its tests, in a tree that takes the dir's place once complete.
build_base() {
  new_stage
  unpack zlib
  (
    cd "$work/zlib"
    quiet env CHOST=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix CFLAGS="$(flags zlib)" \
      ./configure --static --prefix="$stage"
    quiet make -j "$jobs" libz.a
    quiet make install
  )

  unpack libpng1.6
  cmake_build libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

  unpack libjpeg-turbo
  # The SIMD forms, as on Linux, assembled by nasm.
  cmake_build libjpeg-turbo -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm

  unpack xz-utils
  # liblzma alone: without getopt_long the xz tools are not built.
  cmake_build xz-utils -DHAVE_GETOPT_LONG=OFF

  unpack tiff
  # Deflate, JPEG and LZMA compression, and the built-in ones. lzma.h declares its functions imported from a DLL
  # unless told the library is static.
  cmake_build tiff -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF \
    -Dzlib=ON -Djpeg=ON -Dlzma=ON -Djbig=OFF -Dwebp=OFF -Dzstd=OFF -Dlerc=OFF -Dlibdeflate=OFF \
    -DCMAKE_C_FLAGS=-DLZMA_API_STATIC

  unpack opencv
  # The three modules, decoding with the libraries built above and the formats OpenCV reads itself; no other
  # library, no downloads, no video, GUI, OpenCL or threading framework. The CPU baseline is Debian's; the producer
  # only decodes with OpenCV, so the forms for newer processors (half the build) are left out. Precompiled headers
  # halve the rest.
  cmake_build opencv -DBUILD_LIST=core,imgproc,imgcodecs -DOPENCV_DLLVERSION= -DOPENCV_DOWNLOAD_TRIES_LIST= \
    -DCPU_BASELINE=SSE2 -DCPU_BASELINE_DISABLE=SSE3 -DCPU_DISPATCH= -DENABLE_PRECOMPILED_HEADERS=ON \
    -DBUILD_ZLIB=OFF -DBUILD_PNG=OFF -DBUILD_JPEG=OFF -DBUILD_TIFF=OFF -DBUILD_WEBP=OFF -DBUILD_OPENJPEG=OFF \
    -DBUILD_JASPER=OFF -DBUILD_OPENEXR=OFF -DBUILD_TBB=OFF -DBUILD_IPP_IW=OFF -DBUILD_ITT=OFF \
    -DWITH_PNG=ON -DWITH_JPEG=ON -DWITH_TIFF=ON -DWITH_WEBP=OFF -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF \
    -DWITH_OPENEXR=OFF -DWITH_GDAL=OFF -DWITH_GDCM=OFF -DWITH_IPP=OFF -DWITH_ITT=OFF -DWITH_OPENCL=OFF \
    -DWITH_DIRECTX=OFF -DWITH_OPENCL_D3D11_NV=OFF -DWITH_DSHOW=OFF -DWITH_MSMF=OFF -DWITH_WIN32UI=OFF \
    -DWITH_FFMPEG=OFF -DWITH_GSTREAMER=OFF -DWITH_1394=OFF -DWITH_VTK=OFF -DWITH_QT=OFF -DWITH_GTK=OFF \
    -DWITH_OPENGL=OFF -DWITH_EIGEN=OFF -DWITH_LAPACK=OFF -DWITH_PROTOBUF=OFF -DWITH_QUIRC=OFF -DWITH_ADE=OFF \
    -DWITH_TBB=OFF -DWITH_OPENMP=OFF -DWITH_PTHREADS_PF=OFF -DWITH_HPX=OFF -DWITH_VA=OFF -DWITH_VA_INTEL=OFF \
    -DWITH_OPENVX=OFF -DWITH_VULKAN=OFF -DWITH_CUDA=OFF -DWITH_UEYE=OFF -DWITH_OBSENSOR=OFF -DWITH_ONNX=OFF \
    -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_opencv_apps=OFF \
    -DBUILD_JAVA=OFF -DBUILD_opencv_python2=OFF -DBUILD_opencv_python3=OFF -DBUILD_opencv_js=OFF \
    -DOPENCV_GENERATE_PKGCONFIG=OFF -DENABLE_CCACHE=OFF -DCV_TRACE=OFF \
    -DINSTALL_C_EXAMPLES=OFF -DINSTALL_PYTHON_EXAMPLES=OFF

  unpack pugixml
  cmake_build pugixml -DPUGIXML_BUILD_TESTS=OFF

  echo "windows deps: copying the headers of ${header_packages[*]}"
  for entry in "${headers[@]}"; do
    cp -a "${entry#* }" "$stage/include/"
  done
  # Packages for find_package, of the names Debian's give: nlohmann-json's own, which finds its headers relative to
  # itself; fmt and spdlog as headers (their compiled parts are the project's own).
  mkdir -p "$stage/lib/cmake"
  cp -a /usr/share/cmake/nlohmann_json "$stage/lib/cmake/"
  for package in fmt spdlog; do
    mkdir -p "$stage/lib/cmake/$package"
    version=$(dpkg-query -W -f='${Version}' "lib$package-dev" | sed 's/^[0-9]*://; s/[+~-].*//')
    cat >"$stage/lib/cmake/$package/$package-config.cmake" <<EOF
# $package $version's headers, in the include folder of these Windows libraries.
if(NOT TARGET $package::$package)
  add_library($package::$package INTERFACE IMPORTED)
  set_target_properties($package::$package PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "\${CMAKE_CURRENT_LIST_DIR}/../../../include")
endif()
EOF
    cat >"$stage/lib/cmake/$package/$package-config-version.cmake" <<EOF
set(PACKAGE_VERSION $version)
set(PACKAGE_VERSION_COMPATIBLE TRUE)
if(PACKAGE_FIND_VERSION AND PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
endif()
if(PACKAGE_FIND_VERSION VERSION_EQUAL PACKAGE_VERSION)
  set(PACKAGE_VERSION_EXACT TRUE)
endif()
EOF
  done

  finish_stage
  echo "$versions" >"$stage/$stamp"
  # The complete tree, with the apt state and sources, takes the dir's place.
  mv "$apt" "$stage/.apt"
  replace_dir "$stage" "$deps"
  stage=""
}

# build_bench: the benchmarks' libraries, added to the dir once complete; the stamp is written last.
build_bench() {
  new_stage
  unpack benchmark
  # Its version, which its build would ask git for, given as Debian's build gives it.
  cmake_build benchmark -DGIT_VERSION="$(upstream_version benchmark)" -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF
  unpack libyuv
  # The static library and the headers alone: its install names its tools without Windows' .exe, and with the
  # DLL's import library beside the static one, a program would need the DLL.
  cmake_configure libyuv
  quiet cmake --build "$work/build-libyuv" -j "$jobs" --target yuv
  cp "$work/build-libyuv/libyuv.a" "$stage/lib/"
  cp -r "$work/libyuv/include/." "$stage/include/"
  finish_stage
  cp -a "$stage/." "$deps/"
  rm -rf "$stage"
  stage=""
  echo "$bench_versions" >"$deps/$bench_stamp"
}

$base_built || build_base
$bench_built || build_bench
echo "windows deps: built in $(($(date +%s) - start)) s into $deps ($(du -sh "$deps" --exclude=.apt | cut -f1))"
