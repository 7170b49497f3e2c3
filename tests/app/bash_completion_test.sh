#!/usr/bin/env bash
# The bash completion offers what the programs take: every option and command their
# --help lists and no other, directories for joinbase (also after --), files for
# kvarscreen's view.
# Usage: bash_completion_test.sh JOINBASE KVARSCREEN COMPLETIONS-DIRECTORY
set -uo pipefail
joinbase=$1 kvarscreen=$2
source "$3/joinbase"
source "$3/kvarscreen"
failures=0

# The completion of the last of the words, one a line, sorted.
completed() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  "_$1"
  if [ ${#COMPREPLY[@]} -gt 0 ]; then printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort; fi
}
expect() {  # EXPECTED WORD...
  local expected=$1 got
  shift
  got=$(completed "$@")
  if [ "$got" != "$expected" ]; then
    printf 'FAIL: completing "%s" gave [%s], not [%s]\n' "$*" "${got//$'\n'/ }" \
      "${expected//$'\n'/ }"
    failures=$((failures + 1))
  fi
}
lines() { printf '%s\n' "$@" | LC_ALL=C sort; }

# What --help lists: joinbase's options (the words before a row's text), kvarscreen's
# commands (a row's first word) and its options.
help_options=$("$joinbase" --help | sed -n 's/^  \([-/][^ ].*\)$/\1/p' | sed 's/  .*//' |
  tr ',' '\n' | tr -d ' ' | sed 's/=.*//' | LC_ALL=C sort)
help_commands=$( (
  "$kvarscreen" --help | sed -n 's/^  \([a-z][a-z-]*\)\( .*\)\{0,1\}$/\1/p'
  "$kvarscreen" --help | sed -n 's/^  \(--[a-z]*\) .*/\1/p'
) | LC_ALL=C sort)
[ "$(echo "$help_options" | wc -l)" -ge 10 ] || { echo "FAIL: joinbase --help read wrong"; exit 1; }
[ "$(echo "$help_commands" | wc -l)" -ge 25 ] || { echo "FAIL: kvarscreen --help read wrong"; exit 1; }
expect "$(echo "$help_options" | grep '^-')" joinbase -
expect "$help_commands" kvarscreen ''

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && mkdir -- alpha 'a b' -dash && touch afile
expect "$(lines 'a b' alpha)" joinbase a
expect "$(lines /DEBUG)" joinbase /DE
expect "$(lines --quiet)" joinbase --q
expect "$(lines -dash)" joinbase -- -d
expect "" joinbase --quiet -- --q
expect "$(lines 'a b' afile alpha)" joinbase --report a
expect "$(lines --report=afile)" joinbase --report=af
expect "$(lines 'a b' afile alpha)" kvarscreen view a
expect "$(lines date-text date-time)" kvarscreen date
expect "$(lines --colours)" kvarscreen list --c
expect "" kvarscreen menu a

[ "$failures" -eq 0 ] || exit 1
echo "bash completion: as --help lists"
