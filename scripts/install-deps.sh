#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# This is the one list of them: add a package here and nowhere else.
set -euo pipefail

packages=(
  cmake
  ninja-build
  g++
  libfmt-dev
  nlohmann-json3-dev
  libtomlplusplus-dev
  libcli11-dev
  libgtest-dev
  libpugixml-dev
  libgmock-dev
  libbenchmark-dev
  clang-14
  libclang-rt-14-dev
  ripgrep
  # The manual pages, the Debian packages and their check (tests/packaging).
  help2man
  dpkg-dev
  lintian
  man-db
  bash-completion
  zsh
  fish
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if ((EUID != 0)); then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
