#!/usr/bin/env bash
# Installs the Debian packages that the build (`build`) or the build and the whole test command
# (`test`) need, or the Python package with what `pip install ./python` into a virtual
# environment needs offline (`python`), the ones missing only; nothing when everything is
# there. Installing needs root and apt-get; without them the missing packages are named and the
# script fails.
# Usage: bash scripts/install-deps.sh build|test|python
set -euo pipefail
want=${1:-build}
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
# cpack's Debian package finds the programs' libraries with `file`.
command -v file >/dev/null || need+=(file)
# Debian's interpreter, which the Debian packages of pandas and numpy serve (python3 on PATH may
# be another one).
py=/usr/bin/python3
has_module() { [ -x "$py" ] && "$py" -c "import $1" 2>/dev/null; }
if [ "$want" = test ] || [ "$want" = python ]; then
  [ -x "$py" ] || need+=(python3)
  has_module pandas || need+=(python3-pandas)
  has_module numpy || need+=(python3-numpy)
  # The package installed into a virtual environment from the source tree, with no index.
  has_module setuptools || need+=(python3-setuptools)
  has_module pip || need+=(python3-pip)
  has_module ensurepip || need+=(python3-venv)
fi
if [ "$want" = test ]; then
  has_module pytest || need+=(python3-pytest)
  # The README's Python example is run in a fresh clone of the checkout.
  command -v git >/dev/null || need+=(git)
  command -v clang++ >/dev/null || need+=(clang)
  # The run-times of AddressSanitizer and ThreadSanitizer.
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.asan-x86_64.a \
     /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.tsan-x86_64.a >/dev/null 2>&1 ||
    need+=(libclang-rt-dev)
  command -v valgrind >/dev/null || need+=(valgrind)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  command -v man >/dev/null || need+=(man-db)
  # The PNG decoder and the browser of the validation page's test.
  [ -f /usr/include/png.h ] || need+=(libpng-dev)
  command -v chromium >/dev/null || need+=(chromium)
  # The Windows build (MinGW-w64 with threads, the manuals of its zip rendered by groff) and
  # Wine, which runs it; libc++ for the build with the C++ library of macOS, and GoogleTest's
  # sources, built with it.
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
  command -v groff >/dev/null || need+=(groff-base)
  command -v wine >/dev/null || need+=(wine)
  [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || need+=(wine64)
  [ -f /usr/lib/llvm-14/include/c++/v1/vector ] || [ -f /usr/include/c++/v1/vector ] ||
    need+=(libc++-dev)
  ls /usr/lib/llvm-*/lib/libc++abi.so >/dev/null 2>&1 || need+=(libc++abi-dev)
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
fi
[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "install-deps: missing packages: ${need[*]} (install them as root with apt-get)" >&2
  exit 1
fi
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
