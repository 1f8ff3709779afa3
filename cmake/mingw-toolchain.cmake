# A Windows x86_64 build with Debian's mingw-w64 compilers (posix threads) against the static libraries and headers
# that scripts/windows-deps.sh builds into a folder of its own:
#   -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-toolchain.cmake [-DQRV_WINDOWS_DEPS=<dir>]
# The folder defaults to $QRV_WINDOWS_DEPS, else to the script's (~/.cache/qrv/windows-deps-x86_64). Programs built
# for the tests run under Wine, in the prefix QRV_WINEPREFIX names.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(DEFINED ENV{QRV_WINDOWS_DEPS})
  set(qrv_default_deps "$ENV{QRV_WINDOWS_DEPS}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(qrv_default_deps "$ENV{XDG_CACHE_HOME}/qrv/windows-deps-x86_64")
else()
  set(qrv_default_deps "$ENV{HOME}/.cache/qrv/windows-deps-x86_64")
endif()
set(QRV_WINDOWS_DEPS "${qrv_default_deps}" CACHE PATH "Directory with the Windows libraries and headers")
if(NOT IS_DIRECTORY "${QRV_WINDOWS_DEPS}/lib")
  message(FATAL_ERROR "QRV_WINDOWS_DEPS (${QRV_WINDOWS_DEPS}) holds no Windows libraries: run scripts/windows-deps.sh")
endif()
# Wine keeps a Windows folder tree of about 700 MB per prefix, made at its first start.
set(QRV_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "The Wine prefix the tests' programs run in")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QRV_WINDOWS_DEPS QRV_WINEPREFIX)

# The compiler keeps its own C runtime and Windows headers; libraries, headers and packages come from the deps only.
set(CMAKE_FIND_ROOT_PATH "${QRV_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config, too, finds the deps' packages, not the machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${QRV_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The deps' headers are to this build what /usr/include is to a Linux one: searched by every compile, as system
# headers (the header-only libraries among them are included without a target that names them).
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES "${QRV_WINDOWS_DEPS}/include")
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES "${QRV_WINDOWS_DEPS}/include")

# The C++ runtime, libgcc and winpthreads linked in: what is built imports Windows' own DLLs only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Wine started quietly, in UTF-8 (non-ASCII names break otherwise), without offering to install .NET or a browser.
set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${QRV_WINEPREFIX}" WINEDEBUG=-all LANG=C.UTF-8
  "WINEDLLOVERRIDES=mscoree,mshtml=" /usr/lib/wine/wine64)
