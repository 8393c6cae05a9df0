#!/usr/bin/env zsh
# Prints what zsh's completion offers after each command line read from standard input,
# one line of words for each: zsh completes only in the line editor of an interactive
# shell, so one runs in a pseudo terminal (zpty), the line is typed there with a Tab, and
# a compadd of ours reports the matches the completion functions add.
#
# Usage: zsh_offers.zsh FPATH_DIR < lines
emulate -L zsh
zmodload zsh/zpty

zpty completer zsh -f -i
# Each piece of set-up ends by printing a word of its own, so that what follows is read
# only once the shell is ready.
ready() {
  local line
  while zpty -r completer line; do
    [[ $line == *"$1"* ]] && return 0
  done
  print -u2 "zsh_offers: the shell never said $1"
  exit 2
}

zpty -w completer "PS1='' PS2='' fpath=(${(q)1} \$fpath); autoload -U compinit; compinit -u -D"
# The completion system empties comppostfuncs after each use: the Tab sets it anew.
zpty -w completer 'zstyle ":completion:*" insert-tab false; qm_tab() { comppostfuncs=(qm_done); zle complete-word; }; zle -N qm_tab; bindkey "^I" qm_tab'
# Matches asked for by another completion function (-O, -A, -D) are not yet offered.
# What --ids A, offers is shown whole, with the "A," that zsh keeps apart (IPREFIX).
zpty -w completer 'compadd() {
  local -a offered options=("${(@)argv[1,(i)--]}")
  if (( ${options[(I)-[OAD]*]} )); then builtin compadd "$@"; return; fi
  builtin compadd -A offered "$@"
  offered=("$IPREFIX"${^offered})
  (( $#offered )) && print -r -- "<offer>${(j:<offer>:)offered}"
  builtin compadd "$@"
}'
# The words are split in what is typed, so that the echo of the typing is not taken for them.
zpty -w completer 'qm_done() { print -r -- "<do""ne>"; }; print -r -- "<rea""dy>"'
ready '<ready>'

while IFS= read -r line; do
  zpty -w -n completer "$line"$'\t'
  offers=()
  while zpty -r completer reply; do
    reply=${${reply//$'\r'/}%$'\n'}
    if [[ $reply == *'<offer>'* ]]; then
      offers+=(${(s:<offer>:)${reply#*<offer>}})
    fi
    [[ $reply == *'<done>'* ]] && break
  done
  print -r -- "${(j: :)offers}"
  # The line is dropped whole (^U) before the next one is typed.
  zpty -w -n completer $'\C-u'
done
zpty -d completer
