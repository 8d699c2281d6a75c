#!/usr/bin/env bash
# The shells' completion as a shell runs it: the function called with
# COMP_WORDS and COMP_CWORD set, its COMPREPLY compared with what it must
# offer: every option --help lists and no other, the fixed values, the
# comets of the element file in use and the codes of the list in use,
# wherever each is found, and hostile files offering nothing they should not.
#   completion_test.sh COMETPOS BASH_SCRIPT ZSH_SCRIPT TESTS_FOLDER [ZSH]
set -uo pipefail
program=$(realpath "$1") bash_script=$(realpath "$2") zsh_script=$(realpath "$3") tests=$(realpath "$4") zsh=${5:-}
elements=$tests/data/CometEls_sample.txt
codes=$tests/observer/data/ObsCodes-head.html
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# What bash offers for the words (the last is the one being completed), one
# a line, as the user sees them (sorted); a completion that hangs offers
# "(no answer)".
offered() {
  timeout 20 bash --norc --noprofile -c 'source "$1"; shift; COMP_WORDS=(cometpos "$@"); COMP_CWORD=$#
    _cometpos_complete; ((${#COMPREPLY[@]})) && printf "%s\n" "${COMPREPLY[@]}"; exit 0' - "$bash_script" "$@" |
    LC_ALL=C sort
  ((PIPESTATUS[0] == 0)) || echo "(no answer)"
}

# Expects the offers before the ":" (none when nothing stands there) from
# the completion of the words after it.
expect() {
  local want=() got
  while [ "$1" != : ]; do want+=("$1"); shift; done
  shift
  got=$(offered "$@")
  compare "$got" "${want[@]}" || echo "  for: cometpos $*<TAB>"
}

# The offers $1 (one a line) are the others, in any order.
compare() {
  local got=$1 want
  shift
  want=$( (($#)) && printf '%s\n' "$@" | LC_ALL=C sort)
  if [ "$got" != "$want" ]; then
    printf 'FAIL: offered  %s\n      expected %s\n' "$(tr '\n' ' ' <<<"$got")" "$(tr '\n' ' ' <<<"$want")"
    failures=$((failures + 1))
    return 1
  fi
}

# Every option of --help: the long names of its usage and of its headings, and -h.
help=$("$program" --help)
listed=$(sed -e '/^$/q' <<<"$help" | grep -oE -- '--[a-z][a-z-]*'
         grep -oE -- '^  (-[a-z], )?--[a-z][a-z-]*' <<<"$help" | grep -oE -- '-[a-z]$|--[a-z-]+$'
         grep -oE -- '^  -[a-z],' <<<"$help" | grep -oE -- '-[a-z]')
mapfile -t listed < <(LC_ALL=C sort -u <<<"$listed")
mapfile -t long < <(printf '%s\n' "${listed[@]}" | grep -- '^--')
((${#listed[@]} >= 20)) || { echo "FAIL: --help lists only ${#listed[@]} options"; failures=$((failures + 1)); }
expect "${listed[@]}" : -
expect "${long[@]}" : --
expect --elements --elements-url : --elem
expect : cometpos-file --eq  # after the first word that is no option, nothing
expect : -- --eq

# Fixed values, after a blank or an "=" (bash splits "--equinox=19" into
# three words; zsh keeps it one), also of an option written short.
expect 1950 2000 : --equinox ""
expect 1950 2000 : --equinox =
expect 2000 : --equinox = 2
expect --equinox=1950 : --equinox=1
expect 1950 2000 : --equ ""
expect today tonight tomorrow : --night to
expect today tomorrow : --from to
# A list of columns: the names of the item being written, after the others.
expect ra_app_deg ra_deg : --columns ra
expect ra_deg,phase_deg ra_deg,psamv_deg ra_deg,psang_deg : --columns ra_deg,p
expect : --step ""
expect "${listed[@]}" : --csv ""  # takes no value: another option follows
# --update's optional word, then the options again; no other option takes one.
expect "${listed[@]}" stars : --update ""
expect stars : --upd s
expect : --update=s
expect --timeout : --update stars --tim
expect --timeout : --update "'stars'" --tim
expect : --update star --tim  # "star" is no option's word: the options end there
expect : --csv s
expect --comet : --elements "$elements" --com

# Comets: designations first, whole names beyond them, the one name that
# holds the word, each quoted as the word is.
expect 12P : --elements "$elements" --comet 12
expect 1P 12P 1I : --elements "$elements" --comet 1
expect 'C/2019\ Y4-A' 'C/2019\ Y4-B' 'C/2020\ F3' 'C/2023\ A3' : --elements "$elements" --comet C/20
expect 'C/2023\ A3' : --ele "$elements" --comet c/2023
expect 'C/2023 A3' : --elements "$elements" --comet '"C/2023 A'
expect "C/2023 A3 (Tsuchinshan-ATLAS)" : --elements "$elements" --comet "'C/2023 A3 "
expect 'C/2023\ A3\ \(Tsuchinshan-ATLAS\)' : --elements "$elements" --comet 'C/2023\ A3\ '
expect 12P/Pons-Brooks : --elements "$elements" --comet pons
expect '1I/\`Oumuamua' : --elements "$elements" --comet 1I/
expect 73P 73P-B : --elements="$elements" --comet 73
expect --comet=2I --comet=2P : --elements "$elements" --comet=2

# Observatory codes of the <pre> list, not its header.
expect 000 001 002 003 004 005 006 007 008 009 : --obscodes "$codes" --site 00
expect : --obscodes "$codes" --site Cod

# The files in use: the working folder's, else the data folder's; a folder,
# a pipe or a missing file gives nothing and does not hang.
mkdir -p "$work/here" "$work/data/cometpos" "$work/empty"
cp "$elements" "$work/data/cometpos/CometEls.txt"
cp "$codes" "$work/data/cometpos/ObsCodes.html"
printf '%-102s%s\n' 0012P "12P/Working folder" >"$work/here/CometEls.txt"
cd "$work/here"
expect 12P : --comet 1
XDG_DATA_HOME=/nowhere expect '12P/Working\ folder' : --comet 12P/
cd "$work/empty"
XDG_DATA_HOME=$work/data expect 12P/Pons-Brooks : --comet 12P/
XDG_DATA_HOME=$work/data expect 008 : --site 008
XDG_DATA_HOME=relative HOME=$work expect : --comet 12P/  # a relative XDG_DATA_HOME is none
mkdir -p "$work/.local/share/cometpos" && cp "$elements" "$work/.local/share/cometpos/CometEls.txt"
XDG_DATA_HOME=relative HOME=$work expect 12P/Pons-Brooks : --comet 12P/
mkfifo "$work/pipe"
expect : --elements "$work/pipe" --comet ""
expect : --elements "$work/data" --comet ""
expect : --elements "$work/missing" --comet ""

# A hostile element file: names with control characters or bytes that are
# no ASCII are left out, a name that is shell syntax is offered quoted and
# never run; only the first 2 MiB of an element file and 8 MiB of a list of
# codes are read.
run_name='4P/$(touch ran)`touch ran`'  # run in $work/empty
{
  printf '%-102s%s\n' 1 "1P/Tab$(printf '\t')name" 2 "2P/Escape$(printf '\033')[2J" 3 "3P/Caf$(printf '\303\251')"
  printf '%-102s%s\n' 4 "$run_name" 5 "5P/Quote'\"name"
} >"$work/hostile.txt"
for p in 1P 2P 3P; do expect : --elements "$work/hostile.txt" --comet "$p/"; done
expect "$(printf %q "$run_name")" : --elements "$work/hostile.txt" --comet 4P/
expect '4P/\$(touch ran)\`touch ran\`' : --elements "$work/hostile.txt" --comet '"4P/'
expect "$run_name" : --elements "$work/hostile.txt" --comet "'4P/"
expect "5P/Quote'\\''\"name" : --elements "$work/hostile.txt" --comet "'5P/"
[ ! -e "$work/empty/ran" ] || { echo "FAIL: a name of the file was run"; failures=$((failures + 1)); }
# 6P's line ends 50 bytes before the cap, 7P's name begins beyond it.
{ head -c $((2 * 1024 * 1024 - 112 - 50)) /dev/zero | tr '\0' '\n'; printf '%-102s%s\n' 6 6P/Beyond 7 7P/Beyond; } \
  >"$work/long.txt"
expect 6P : --elements "$work/long.txt" --comet 6
expect : --elements "$work/long.txt" --comet 7
# X01's line ends a byte before the cap, X02's code reaches beyond it.
{ head -c $((8 * 1024 * 1024 - 6)) /dev/zero | tr '\0' '\n'; printf 'X01 \nX02 \n'; } >"$work/long.html"
expect X01 : --obscodes "$work/long.html" --site X0

# zsh: its function gives the same offers (compadd standing in for zsh's
# completion widget), and file names by zsh's own _files.
if [ -n "$zsh" ]; then
  zsh_expect() {
    local want=() got
    while [ "$1" != : ]; do want+=("$1"); shift; done
    shift
    got=$("$zsh" -f -c 'compadd() { shift 3; print -rl -- "$@" }; compset() { return 1 }
      _files() { print -r -- "_files${*:+ $*}" }
      script=$1; shift; words=(cometpos "$@"); CURRENT=$(( $# + 1 )); source "$script"' - "$zsh_script" "$@" |
          LC_ALL=C sort)
    compare "$got" "${want[@]}" || echo "  for: zsh: cometpos $*<TAB>"
  }
  zsh_expect --equinox=1950 --equinox=2000 : --equinox=
  zsh_expect 1950 2000 : --equ ""
  zsh_expect 'C/2023\ A3' : --elements "$elements" --comet C/2023
  zsh_expect 'C/2023 A3' : --elements "$elements" --comet '"C/2023'
  zsh_expect 12P/Pons-Brooks : --elements "$elements" --comet pons
  zsh_expect 008 : --obscodes "$codes" --site 008
  zsh_expect stars : --update s
  zsh_expect --timeout : --update stars --tim
  zsh_expect "_files -g *.svg" : --chart ""
  zsh_expect "_files" : --elements=tests
  zsh_expect "${long[@]}" : --
fi

if ((failures)); then
  echo "$failures completions wrong"
  exit 1
fi
echo "every completion as expected"
