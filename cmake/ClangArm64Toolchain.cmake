# Cross-compiles for ARM64 Windows with Debian's clang and lld and the runtime that
# scripts/arm64-toolchain.sh builds from Debian's sources (mingw-w64 on the UCRT, compiler-rt,
# libunwind, libc++abi and libc++). MISTREL_ARM64_TOOLCHAIN names that toolchain's folder, as the
# script prints it.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR aarch64)

if (NOT MISTREL_ARM64_TOOLCHAIN AND DEFINED ENV{MISTREL_ARM64_TOOLCHAIN})
    set (MISTREL_ARM64_TOOLCHAIN "$ENV{MISTREL_ARM64_TOOLCHAIN}")
endif()

if (NOT EXISTS "${MISTREL_ARM64_TOOLCHAIN}/bin/aarch64-w64-mingw32-clang")
    message (FATAL_ERROR "MISTREL_ARM64_TOOLCHAIN names no ARM64 Windows toolchain (\"${MISTREL_ARM64_TOOLCHAIN}\"): scripts/arm64-toolchain.sh makes one")
endif()

# CMake reads this file again for each of its compiler checks, in a project of their own.
set (ENV{MISTREL_ARM64_TOOLCHAIN} "${MISTREL_ARM64_TOOLCHAIN}")

set (MISTREL_MINGW_TRIPLE aarch64-w64-mingw32)
set (CMAKE_C_COMPILER ${MISTREL_ARM64_TOOLCHAIN}/bin/${MISTREL_MINGW_TRIPLE}-clang)
set (CMAKE_CXX_COMPILER ${MISTREL_ARM64_TOOLCHAIN}/bin/${MISTREL_MINGW_TRIPLE}-clang++)
set (CMAKE_RC_COMPILER ${MISTREL_ARM64_TOOLCHAIN}/bin/${MISTREL_MINGW_TRIPLE}-windres)
set (CMAKE_AR ${MISTREL_ARM64_TOOLCHAIN}/bin/${MISTREL_MINGW_TRIPLE}-ar)
set (CMAKE_RANLIB ${MISTREL_ARM64_TOOLCHAIN}/bin/${MISTREL_MINGW_TRIPLE}-ranlib)

# As with mingw-w64 for x86-64: headers and libraries from the target's sysroot and from the
# folders in CMAKE_FIND_ROOT_PATH, programs from the build machine.
list (APPEND CMAKE_FIND_ROOT_PATH ${MISTREL_ARM64_TOOLCHAIN}/${MISTREL_MINGW_TRIPLE})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set (ENV{PKG_CONFIG_LIBDIR} ${MISTREL_ARM64_TOOLCHAIN}/${MISTREL_MINGW_TRIPLE}/lib/pkgconfig)
