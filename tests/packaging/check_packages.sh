#!/usr/bin/env bash
# Checks the Debian packages of a build as a user meets them. cpack makes them; lintian
# finds no error; their files are root's and, linked statically, they depend on nothing.
# Installed by dpkg into a scratch root: quillmark and the suite run, the manual pages
# open, and the completions of bash, fish and zsh load and offer the commands, the values
# of each option (stage names, colours, directories, files of the right kind), and the
# groups, ids and types of a project's quillmark.toml. Purged, they leave
# nothing behind.
#
# Usage: check_packages.sh BUILD_DIR VERSION
# Needs root for dpkg; exits 77 (skipped) without it.
set -euo pipefail

build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
if ((EUID != 0)); then
  echo "skipped: dpkg installs into the scratch root only as root"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-packages.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Fails unless the words of ACTUAL are those of EXPECTED, in any order; a directory's
# final slash, which some shells add and others not, and repeats do not count.
expect_words() {
  local what=$1 actual expected
  actual=$(tr -s ' \n' '\n\n' <<<"$2" | sed '/^$/d; s|/$||' | sort -u | tr '\n' ' ')
  expected=$(tr -s ' \n' '\n\n' <<<"$3" | sed '/^$/d; s|/$||' | sort -u | tr '\n' ' ')
  [[ $actual == "$expected" ]] || fail "$what: offered [$actual], expected [$expected]"
}

arch=$(dpkg --print-architecture)
cpack --config "$build/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" ||
  { cat "$scratch/cpack.log"; exit 1; }
tool_deb=$scratch/packages/quillmark_${version}_${arch}.deb
suite_deb=$scratch/packages/quillmark-issues_${version}_${arch}.deb

# What a user sees before installing: lintian's verdict, owners, dependencies.
lintian --fail-on error "$tool_deb" "$suite_deb" 2>&1 || fail "lintian finds errors"
for deb in "$tool_deb" "$suite_deb"; do
  not_root=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --numeric-owner | awk '$2 != "0/0"')
  [[ -z $not_root ]] || fail "${deb##*/} has files not owned by root: $not_root"
  depends=$(dpkg-deb --field "$deb" Depends)
  [[ -z $depends ]] || fail "${deb##*/} depends on \"$depends\"; a static link needs nothing"
done

root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --log=/dev/null --install "$tool_deb" "$suite_deb" >/dev/null

# The programs run: the suite passes against the packaged, stripped quillmark.
[[ $("$root/usr/bin/quillmark" --version) == "quillmark $version" ]] ||
  fail "quillmark --version does not say \"quillmark $version\""
QUILLMARK_TOOL_PATH=$root/usr/bin/quillmark "$root/usr/bin/issues" --quiet >"$scratch/suite.log" ||
  { cat "$scratch/suite.log"; fail "the suite fails against the packaged quillmark"; }

# The commands as the tool's --help lists them, from its one table of commands.
commands=$("$root/usr/bin/quillmark" --help | awk '/^Commands:/ { listed = 1; next }
  /^$/ { listed = 0 }
  listed { printf "%s ", $1 }')

# The manual pages open and name every option of every command's --help.
man_text() { LC_ALL=C MANWIDTH=200 man -l "$root/usr/share/man/man1/$1.1.gz" 2>&1; }
quillmark_page=$(man_text quillmark)
[[ $quillmark_page == *"quillmark - trace requirements"* ]] || fail "man -l quillmark.1.gz: $quillmark_page"
for command in "" $commands; do
  for option in $("$root/usr/bin/quillmark" $command --help | grep -oE '^  +-[-a-zA-Z,]+' | tr ',' ' '); do
    [[ $quillmark_page == *"$option"* ]] || fail "the manual page of quillmark lacks $command $option"
  done
done
[[ $(man_text issues) == *"issues - the regression suite of quillmark"*"--test-threads"* ]] ||
  fail "man -l issues.1.gz: $(man_text issues)"

# A project to complete in: found upward from src/; -C names another. The files of src/
# are what file options offer: only those of their kind, and directories.
project=$scratch/project
mkdir -p "$project/src/sub" "$scratch/other"
touch "$project/src/base.json" "$project/src/results.xml" "$project/src/notes.txt"
cat >"$project/quillmark.toml" <<'TOML'
[scan]
roots = ["src"]

[types]
FR = { description = "Functional" }

[[requirements]]
id = "REQ-A-001"
required_stages = ["impl"]

[[requirements]]
id = 'REQ-B-002' # single-quoted
type = "FR"
required_stages = []

[[groups]]
name = "core"
requirements = ["REQ-A-001", "REQ-B-002"]

# A name is offered as it is written, never run.
[[groups]]
name = "$(>ran)"
requirements = []
TOML
printf '[[groups]]\nname = "elsewhere"\nrequirements = []\n' >"$scratch/other/quillmark.toml"

# Rows: the command line before the cursor | what a completion offers there | what zsh
# offers, where it differs (it leaves out an id already in the list). Every option whose
# values any of the shells completes has its row.
cases="quillmark |$commands
quillmark list --missing |doc impl unit int
quillmark check --group |core \$(>ran)|core \\\$\\(\\>ran\\)
quillmark list --group |core \$(>ran)|core \\\$\\(\\>ran\\)
quillmark check --ids |REQ-A-001 REQ-B-002
quillmark list --ids REQ-A-001,|REQ-A-001,REQ-A-001 REQ-A-001,REQ-B-002|REQ-A-001,REQ-B-002
quillmark trace |REQ-A-001 REQ-B-002
quillmark check --under |REQ-A-001 REQ-B-002
quillmark list --under |REQ-A-001 REQ-B-002
quillmark check --type |FR
quillmark list --type |FR
quillmark --color |auto always never
quillmark check --color |auto always never
quillmark -C ../../other check --group |elsewhere
quillmark -C |sub
quillmark --cache-dir |sub
quillmark check --baseline |base.json sub
quillmark check --results |results.xml sub
quillmark trace REQ-A-001 --results |results.xml sub
quillmark merge |base.json sub"

shell_env=(env HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
  XDG_DATA_DIRS="$root/usr/share" PATH="$root/usr/bin:$PATH")

# bash: bash-completion loads the installed file on demand, as in an interactive shell.
bash_offers=$(cd "$project/src" && "${shell_env[@]}" bash --norc --noprofile -i -c '
  . /usr/share/bash-completion/bash_completion
  __load_completion quillmark && complete -p quillmark || exit 1
  while IFS="|" read -r line _; do
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
    COMPREPLY=()
    _quillmark quillmark "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    echo "${COMPREPLY[*]}"
  done' <<<"$cases" 2>"$scratch/bash.log") || fail "bash: $(cat "$scratch/bash.log")"
[[ $bash_offers == "complete -F _quillmark quillmark"* ]] || fail "bash: no complete -F for quillmark"

fish_offers() {
  (cd "$project/src" && "${shell_env[@]}" fish -c "complete -C '$1'" | cut -f1)
}

# zsh: its completion runs in a pseudo terminal, the lines typed there with a Tab.
zsh -n "$root/usr/share/zsh/vendor-completions/_quillmark" || fail "zsh cannot read _quillmark"
zsh_offers=$(cd "$project/src" && cut -d"|" -f1 <<<"$cases" | "${shell_env[@]}" \
  timeout 60 zsh -f "$here/zsh_offers.zsh" "$root/usr/share/zsh/vendor-completions" \
  2>"$scratch/zsh.log") || fail "zsh: $(cat "$scratch/zsh.log")"

row=1
while IFS="|" read -r line expected zsh_expected; do
  row=$((row + 1))
  expect_words "bash, \"$line\"" "$(sed -n "${row}p" <<<"$bash_offers")" "$expected"
  expect_words "fish, \"$line\"" "$(fish_offers "$line")" "$expected"
  expect_words "zsh, \"$line\"" "$(sed -n "$((row - 1))p" <<<"$zsh_offers")" \
    "${zsh_expected:-$expected}"
done <<<"$cases"

[[ ! -e $project/src/ran ]] || fail "a completion ran the group name \$(>ran)"

# Purged, the packages leave nothing but dpkg's own records.
dpkg --root="$root" --log=/dev/null --purge quillmark-issues quillmark >/dev/null
left=$(find "$root" -mindepth 1 -path "$root/var/lib/dpkg" -prune -o \
  ! -path "$root/var" ! -path "$root/var/lib" -print)
[[ -z $left ]] || fail "left after the purge: $left"

if ((failures > 0)); then
  echo "$failures checks of the packages failed"
  exit 1
fi
echo "the packages build, pass lintian, install, run, complete and purge cleanly"
