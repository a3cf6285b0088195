#!/usr/bin/env bash
# Installs the Debian packages that Tarnwick needs to build, run and test.
# Idempotent and quick when everything is there: apt runs only for missing packages.
set -euo pipefail

packages=(g++ cmake make pkg-config wine wine64 wine64-tools libwine-dev xvfb
          libfreeimage-dev libtbb-dev libfftw3-dev libgtest-dev libgmock-dev
          libbenchmark-dev imagemagick xdotool x11-utils fonts-wine
          # The native Windows build (scripts/build-windows.sh): MinGW-w64, and what the
          # cross build of its libraries from Debian's sources needs.
          g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
          libz-mingw-w64-dev nasm libimath-dev dpkg-dev xz-utils bzip2 nsis zip
          # An ICC profile for the Windows command-line tool's test.
          libgs-common
          # The checks of the full test run: fuzzing, clang-tidy, clang-format.
          clang libclang-rt-14-dev clang-format clang-tidy)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
