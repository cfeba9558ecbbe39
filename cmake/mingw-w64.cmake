# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 toolchain, in its
# "posix" flavour (the "win32" one lacks std::thread and std::mutex).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTARNWICK_WIN_DEPS=<prefix> ...
#
# TARNWICK_WIN_DEPS is the prefix that scripts/build-windows.sh fills with the
# libraries built for Windows (curl, expat, simdjson, GoogleTest, CLI11).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARNWICK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNWICK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNWICK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNWICK_MINGW}-windres)
set(CMAKE_AR ${TARNWICK_MINGW}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TARNWICK_MINGW}-ranlib CACHE FILEPATH "")

# Try-compile projects see the cache only through this list.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNWICK_WIN_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${TARNWICK_MINGW})
if(TARNWICK_WIN_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${TARNWICK_WIN_DEPS})
  # Only the prefix's pkg-config files, never the build machine's own.
  set(ENV{PKG_CONFIG_LIBDIR} ${TARNWICK_WIN_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
