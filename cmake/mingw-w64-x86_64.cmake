# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 toolchain (the -posix
# compilers: std::thread and std::mutex need POSIX threads). Used for the Windows
# program (scripts/build-windows.sh) and for the libraries it is built against
# (scripts/build-windows-deps.sh). The environment variable TARNWICK_WINDOWS_DEPS
# names the folder of those libraries; it is read from the environment, not from a
# cache variable, so that CMake's compiler checks see it too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TARNWICK_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNWICK_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNWICK_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNWICK_MINGW}-windres)
set(CMAKE_AR ${TARNWICK_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TARNWICK_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TARNWICK_MINGW})
if(DEFINED ENV{TARNWICK_WINDOWS_DEPS})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{TARNWICK_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
