# Cross-compiles for x86-64 Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix), as
# scripts/windows-build.sh does. The POSIX thread model is the one whose GCC 12 standard library
# has std::thread and std::mutex.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (MISTREL_MINGW_TRIPLE x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${MISTREL_MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${MISTREL_MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER ${MISTREL_MINGW_TRIPLE}-windres)

# Headers and libraries come from the Windows sysroot and from the folders given in
# CMAKE_FIND_ROOT_PATH (the Windows builds of the codecs and expat), never from the build machine's
# Linux packages; programs (juceaide, sox) and CMake packages named by their *_DIR run or load as
# they are.
list (APPEND CMAKE_FIND_ROOT_PATH /usr/${MISTREL_MINGW_TRIPLE})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set (ENV{PKG_CONFIG_LIBDIR} /usr/${MISTREL_MINGW_TRIPLE}/lib/pkgconfig)
