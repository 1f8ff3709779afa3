# A 32-bit x86 build with Debian's i686 cross compiler against the i386 libraries unpacked into a private sysroot
# (scripts/i386-sysroot.sh makes one): -DCMAKE_TOOLCHAIN_FILE=cmake/i386-toolchain.cmake -DQRV_I386_SYSROOT=<dir>.
# Programs built for the tests run under qemu-i386 with the sysroot's loader and libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
# Debian's directory name for i386 libraries, which the compiler's own triplet does not give.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(QRV_I386_SYSROOT "$ENV{QRV_I386_SYSROOT}" CACHE PATH "Directory with the unpacked i386 packages")
if(NOT IS_DIRECTORY "${QRV_I386_SYSROOT}/usr/lib/i386-linux-gnu")
  message(FATAL_ERROR "QRV_I386_SYSROOT (${QRV_I386_SYSROOT}) holds no i386 libraries: run scripts/i386-sysroot.sh")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QRV_I386_SYSROOT)

# The compiler keeps its own C library and headers; libraries, headers and packages come from the sysroot only.
set(CMAKE_FIND_ROOT_PATH "${QRV_I386_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QRV_I386_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${QRV_I386_SYSROOT}/usr/lib/i386-linux-gnu/pkgconfig:${QRV_I386_SYSROOT}/usr/share/pkgconfig")

# The libraries the linked ones need in turn are found in the sysroot, not in the host's directories.
set(qrv_rpath_link "-Wl,-rpath-link,${QRV_I386_SYSROOT}/lib/i386-linux-gnu:${QRV_I386_SYSROOT}/usr/lib/i386-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${qrv_rpath_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${qrv_rpath_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${qrv_rpath_link}")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L "${QRV_I386_SYSROOT}")
