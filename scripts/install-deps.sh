#!/usr/bin/env bash
# Installs the Debian packages Quarzel needs to build and test (Debian 12).
# As root it runs apt-get itself; otherwise it prints the exact command and stops.
set -euo pipefail

PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev qt6-base-dev fonts-liberation2
          gemmi-dev libqhull-dev libeigen3-dev
          python3 python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pandas
          python3-distributed python3-pytest)
if [ "${QUARZEL_WITH_SCREENSHOT_TOOLS:-0}" = 1 ]; then
  PACKAGES+=(xvfb xauth imagemagick)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

cmd="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
else
  echo "Quarzel needs these Debian packages: ${missing[*]}" >&2
  echo "Run as root:" >&2
  echo "  sudo sh -c '$cmd'" >&2
  exit 1
fi
