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
  # .reqifz archives (tool/interchange); its static library serves the static tool.
  libminizip-dev
  libgmock-dev
  libbenchmark-dev
  clang-14
  libclang-rt-14-dev
  ripgrep
  libxxhash-dev
  libxml2-utils
  nodejs
  python3-jsonschema
  # The ReqIF schema check of quillmark export (tests/export): xmllint cannot compile it.
  python3-xmlschema
  cmark-gfm
  # Real test runners write the JUnit XML that --results reads (tests/results).
  catch2
  doctest-dev
  python3-pytest
  chromium
  # Real editors for the language server's tests (tests/lsp): Neovim, and Emacs with eglot.
  neovim
  emacs-nox
  elpa-eglot
  # The manual pages, the Debian packages and their check (tests/packaging).
  help2man
  dpkg-dev
  lintian
  man-db
  bash-completion
  zsh
  fish
)
# The Nu HTML checker runs on Java; any Java will do.
if ! command -v java >/dev/null; then
  packages+=(default-jre-headless)
fi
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

# The npm packages our reports are checked with, at the versions of their lock files:
# tests/junit (JUnit readers) and tests/reports (the SARIF multitool, the Nu HTML checker, a
# browser driver for Debian's chromium). Installed again only when a lock file changed; no
# browser is downloaded. Without the registry they stay missing and the tests that need
# them say so.
for folder in junit reports; do
  modules="$(dirname "$0")/../tests/$folder"
  installed="$modules/node_modules/.package-lock.json"
  if [[ ! -f "$installed" || "$modules/package-lock.json" -nt "$installed" ]]; then
    echo "installing the npm packages of tests/$folder"
    # --ignore-scripts: nothing a package would fetch or build at install time is needed.
    if ! npm ci --prefix "$modules" --no-audit --no-fund --ignore-scripts; then
      echo "warning: cannot install the npm packages of tests/$folder; their tests will fail or skip" >&2
    fi
  fi
done
