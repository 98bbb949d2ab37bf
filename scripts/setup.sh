#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the project.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  g++ g++-multilib cmake make binutils pkg-config
  libunicorn-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libncurses-dev
  console-data
  mtools dosfstools zip unzip
  clang libclang-rt-14-dev clang-format
)

# clang-tidy 22 where the archive has it (Debian 12 does): its checks skip
# the system headers, which takes the tidy phase about a third less CPU than
# the default clang-tidy. Elsewhere the default one, which scripts/tidy.sh
# takes in its place.
tidy_package() {
  if apt-cache show clang-tidy-22 >/dev/null 2>&1; then echo clang-tidy-22; else echo clang-tidy; fi
}

list_missing() {
  missing=()
  local p
  for p in "${PACKAGES[@]}" "$(tidy_package)"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
}

list_missing

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=sudo
  else
    echo "setup: these packages are missing: ${missing[*]}" >&2
    echo "setup: run as root:  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# The package lists may only now offer clang-tidy 22.
list_missing
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
