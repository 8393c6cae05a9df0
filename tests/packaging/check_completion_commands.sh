#!/usr/bin/env bash
# Checks that the completions of bash, fish and zsh, as this build configured them, offer
# after "quillmark " the commands that quillmark --help lists, no more and no fewer: the
# help comes from the tool's one table of commands, and the completions are written by
# hand. Unlike the packages' check, this needs no root: each shell loads the file from
# the build.
#
# Usage: check_completion_commands.sh QUILLMARK COMPLETIONS_DIR ZSH_OFFERS
# Exits 77 (skipped) when a shell or bash-completion is not installed.
set -euo pipefail

# Absolute: the shells run in a scratch directory.
tool=$(realpath "$1")
completions=$(realpath "$2")
zsh_offers=$(realpath "$3")
bash_completion=/usr/share/bash-completion/bash_completion
for needed in bash fish zsh; do
  if ! command -v "$needed" >/dev/null; then
    echo "skipped: $needed is not installed"
    exit 77
  fi
done
if [[ ! -r $bash_completion ]]; then
  echo "skipped: bash-completion is not installed"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-completions.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
ln -s "$tool" "$scratch/bin/quillmark"
shell_env=(env HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
  PATH="$scratch/bin:$PATH")
failures=0

# The words, one a line, sorted: the shells order what they offer each their own way.
sorted_words() { tr -s ' \t\n' '\n\n\n' <<<"$1" | sed '/^$/d' | sort -u | paste -sd ' '; }

expected=$(sorted_words "$("$tool" --help | awk '/^Commands:/ { listed = 1; next }
  /^$/ { listed = 0 }
  listed { print $1 }')")
if [[ -z $expected ]]; then
  echo "FAILED: quillmark --help lists no commands"
  exit 1
fi

expect_commands() {
  local shell=$1 offered
  offered=$(sorted_words "$2")
  if [[ $offered != "$expected" ]]; then
    echo "FAILED: $shell offers [$offered] after \"quillmark \"; quillmark --help lists [$expected]"
    failures=$((failures + 1))
  fi
}

expect_commands bash "$(cd "$scratch" && "${shell_env[@]}" bash --norc --noprofile -i -c '
  . "$1" && . "$2" || exit 1
  COMP_WORDS=(quillmark "") COMP_CWORD=1 COMP_LINE="quillmark " COMP_POINT=10 COMPREPLY=()
  _quillmark quillmark "" quillmark
  echo "${COMPREPLY[*]}"' bash "$bash_completion" "$completions/quillmark.bash" 2>/dev/null)"

expect_commands fish "$(cd "$scratch" && "${shell_env[@]}" fish --no-config -c \
  'source $argv[1]; and complete -C "quillmark "' "$completions/quillmark.fish" | cut -f1)"

expect_commands zsh "$(cd "$scratch" && "${shell_env[@]}" timeout 60 zsh -f "$zsh_offers" \
  "$completions" <<<"quillmark ")"

# Bash offers what follows $1 (the words before the one completed, then that word): a value
# of an option before the command, as in "--format json check", is no command.
bash_offers() {
  cd "$scratch" && "${shell_env[@]}" bash --norc --noprofile -i -c '
    . "$1" && . "$2" || exit 1
    shift 2
    COMP_WORDS=(quillmark "$@") COMP_CWORD=$# COMP_LINE="quillmark $*" COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _quillmark quillmark "${@: -1}" "${@: -2:1}"
    echo "${COMPREPLY[*]}"' bash "$bash_completion" "$completions/quillmark.bash" "$@" 2>/dev/null
}
expect_offer() {
  local wanted=$1 offered
  shift
  offered=$(bash_offers "$@")
  if [[ $offered != "$wanted" ]]; then
    echo "FAILED: bash offers [$offered] after \"quillmark $*\"; wanted [$wanted]"
    failures=$((failures + 1))
  fi
}
expect_offer "--group" --format json check --gr
expect_offer "--group" --output report.json check --gr
expect_offer "needs-json" export --format ne

if ((failures > 0)); then
  exit 1
fi
echo "bash, fish and zsh offer the commands of quillmark --help: $expected"
