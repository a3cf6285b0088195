#!/usr/bin/env bash
# Installs the Debian packages that Tarnwick needs to build, run and test.
# Idempotent and quick when everything is there: apt runs only for missing packages.
set -euo pipefail

packages=(g++ cmake make pkg-config wine wine64 wine64-tools libwine-dev xvfb
          libfreeimage-dev libtbb-dev libfftw3-dev libgtest-dev libgmock-dev
          libbenchmark-dev imagemagick xdotool x11-utils fonts-wine)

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
