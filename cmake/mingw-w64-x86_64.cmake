# Cross-compiles the programs for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix,
# the variant whose C++ library has std::thread):
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
# The programs are linked statically (the C++ and threads libraries included): each .exe runs
# alone, without DLLs beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FLOWSYNTH_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Prefix of the MinGW-w64 tools")
set(CMAKE_C_COMPILER ${FLOWSYNTH_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FLOWSYNTH_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${FLOWSYNTH_MINGW_PREFIX}-windres)
# Libraries and headers come from the MinGW-w64 tree only, never from the build machine's
# /usr/include or /usr/lib; programs (cmake's own helpers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${FLOWSYNTH_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# CLI11 is header-only and the same on every platform: the build machine's copy (Debian's
# libcli11-dev) is used, its folder alone copied into the build (see CMakeLists.txt).
set(FLOWSYNTH_CLI11_HEADERS /usr/include/CLI CACHE PATH "Folder of CLI11's headers (CLI/CLI.hpp)")
