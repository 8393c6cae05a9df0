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
  libxxhash-dev
  libxml2-utils
  nodejs
)
# Debian's nodejs leaves npm to a package of its own; other builds of nodejs bring it.
if ! command -v npm >/dev/null && ! dpkg-query -W -f='${Status}' npm 2>/dev/null | grep -q 'install ok installed'; then
  packages+=(npm)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if ((EUID != 0)); then
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The JUnit readers our report is checked against, at the versions of their lock file.
# Installed again only when the lock file changed. Without the registry they stay missing
# and the tests that need them skip, saying so.
readers="$(dirname "$0")/../tests/junit"
installed="$readers/node_modules/.package-lock.json"
if [[ ! -f "$installed" || "$readers/package-lock.json" -nt "$installed" ]]; then
  echo "installing the JUnit readers in tests/junit"
  if ! npm ci --prefix "$readers" --no-audit --no-fund; then
    echo "warning: cannot install the JUnit readers (tests/junit); their tests will skip" >&2
  fi
fi
