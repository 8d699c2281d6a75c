#include "completion/shell_completion.h"

#include <string_view>

namespace cometpos {

namespace {

// A word of the table in single quotes, for the script.
std::string quoted(std::string_view word) {
  // Between single quotes a shell takes blanks, $, backslashes and the like as they stand, so the
  // single quote is the one character that needs treatment.
  std::string text = "'";
  for (const char c : word) {
    // A single-quoted string cannot contain its own quote: the string is closed, an escaped quote
    // added and a new string opened, so o'clock becomes 'o'\''clock', which the shell reads as one
    // word.
    if (c == '\'') {
      text += "'\\''";
    } else {
      text += c;
    }
  }
  return text + "'";
}

// The kind of value an option takes, as the script names it.
std::string_view kindOf(const ShellOption& option) {
  // Tested first, so that an option without a value is "none" whatever its other fields hold. The
  // words returned here are the labels that the case in _cometpos_values branches on, and they are
  // literals, so the view stays valid.
  if (!option.takesValue) return "none";
  // A completion set in the table outranks the choices: an option marked FileName is "file" even
  // if it has choices too. With no default label, a compiler that warns of unhandled enumerators
  // can point here when ValueCompletion gains one.
  switch (option.completes) {
    case ValueCompletion::FileName: return "file";
    // Completed like any other file name; tablePart looks at option.completes itself to learn
    // which option names the element file and which the list of codes.
    case ValueCompletion::ElementFile: return "file";
    case ValueCompletion::CodesFile: return "file";
    case ValueCompletion::CometName: return "comet";
    case ValueCompletion::ObservatoryCode: return "code";
    // The date words come from the option's choices, and are matched whole: this returns before
    // option.list is looked at, so commas have no meaning in such a value.
    case ValueCompletion::DateWord: return "words";
    case ValueCompletion::Nothing: break;
  }
  // No completion and no fixed values: _cometpos_values has no branch for "text", so it adds no
  // reply.
  if (option.choices.empty()) return "text";
  // The difference matters after a comma: with choices a and b and "a,b" typed, "list" keeps "a,"
  // as a head and matches the "b" after it, while "words" compares the whole "a,b" with each
  // choice and finds nothing.
  return option.list ? "list" : "words";
}

// The ending of the files an option names ("FILE.svg": .svg), or nothing.
std::string_view fileEnding(const ShellOption& option) {
  // Held as a view so that substr below gives a view into option.valueName, not a temporary string
  // that would be gone on return. The result is valid only as long as the option is.
  const std::string_view name = option.valueName;
  const std::size_t dot = name.rfind('.');
  // The last dot decides: in "FILE.svg" it is at 4 and the result is ".svg", dot included. Without
  // a dot, as in "FILE|DIR", the result is empty; substr(npos) would throw instead.
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// The options, what their values are and the words that may follow them:
// the part of the script that the table writes.
std::string tablePart(const std::vector<ShellOption>& options) {
  std::string text =
      "# Every option, as the command line takes it.\n"
      "_cometpos_options=(";
  // Short forms are gathered apart and put after all the long names. _cometpos_resolve looks only
  // at words that begin with "--", so these entries serve just to be offered when the typed word
  // is empty or begins with a dash.
  std::string letters;
  for (const ShellOption& option : options) {
    // Names are written without quotes, here and as case patterns below, so an option's name must
    // hold nothing that the shell treats specially.
    text += "--" + option.name + " ";
    if (option.letter != 0) letters += std::string(" -") + option.letter;
  }
  // Takes off the blank after the last long name; each letter brings its own blank in front.
  // Options "help" with letter h and "comet" give (--help --comet -h). The table must have at
  // least one option, since otherwise the character removed would be the opening parenthesis.
  text.pop_back();
  text += letters + ")\n\n";
  // The shell variables outlive a call, so the function clears the words and the suffix before its
  // case, and each branch sets only what its option has. Without that, a ".svg" left by one option
  // would filter the files of the next. The kind needs no clearing, as every branch sets it.
  text +=
      "# What the value of an option (named in full) is, in _cometpos_kind: none\n"
      "# (it takes no value), words or list (one of _cometpos_words, or a\n"
      "# comma-separated list of them), file (a file name; _cometpos_suffix its\n"
      "# ending when it has one), comet, code, or text (nothing to offer).\n"
      "_cometpos_value_of() {\n"
      "  _cometpos_words=()\n"
      "  _cometpos_suffix=\n"
      "  case $1 in\n";
  std::string elements, codes;
  for (const ShellOption& option : options) {
    const std::string_view kind = kindOf(option);
    // Gets no branch of its own: the final "*)" answers "none" for it, as it does for the empty
    // name that _cometpos_resolve leaves when a word names no option.
    if (kind == "none") continue;
    text += "    --" + option.name + ") _cometpos_kind=" + std::string(kind);
    // Written for any kind that has choices, though only "words" and "list" use them. The test
    // also ensures that the last character replaced below is the blank after a choice: normal and
    // mirrored give ('normal' 'mirrored').
    if (!option.choices.empty()) {
      text += "; _cometpos_words=(";
      for (const std::string& choice : option.choices) text += quoted(choice) + " ";
      text.back() = ')';
    }
    // An option whose value name has no ending leaves the suffix empty, which the functions take
    // as every file being welcome. A full branch reads: --plot) _cometpos_kind=file;
    // _cometpos_suffix='.svg' ;;
    if (kind == "file" && !fileEnding(option).empty()) text += "; _cometpos_suffix=" + quoted(fileEnding(option));
    text += " ;;\n";
    // Remembered for the two assignments at the end of this part. Each holds one name, so a later
    // option with the same completion would replace an earlier one.
    if (option.completes == ValueCompletion::ElementFile) elements = "--" + option.name;
    if (option.completes == ValueCompletion::CodesFile) codes = "--" + option.name;
  }
  // The catch-all has to come last, because a shell's case takes the first pattern that matches.
  text +=
      "    *) _cometpos_kind=none ;;\n"
      "  esac\n"
      "}\n\n"
      "# The word that may follow an option that takes no value (named in\n"
      "# full), in _cometpos_words: none for most.\n"
      "_cometpos_words_after() {\n"
      "  _cometpos_words=()\n"
      "  case $1 in\n";
  for (const ShellOption& option : options) {
    // The word is optional and is no value, so it has its own function: _cometpos_complete asks
    // for it only after an option of kind "none", and still offers option names in the same place.
    // A word set on an option that takes a value is ignored here.
    if (!option.takesValue && !option.word.empty()) {
      text += "    --" + option.name + ") _cometpos_words=(" + quoted(option.word) + ") ;;\n";
    }
  }
  // _cometpos_complete compares each option before the cursor with these two names and keeps the
  // file given to it, so that comets or codes are then offered from that file rather than from the
  // usual place. If the table marks no such option, the variable is written empty.
  text +=
      "  esac\n"
      "}\n\n"
      "# The options that name the element file and the list of observatory codes.\n"
      "_cometpos_elements_option=" + elements + "\n"
      "_cometpos_codes_option=" + codes + "\n";
  return text;
}

// The functions that do not depend on the table. They run in bash and in
// zsh's emulation of it, so they keep to what both do alike.
constexpr std::string_view kFunctions = R"(
# The option a word names, as cometpos reads it: the one of that name, else
# the one whose name begins with it, else the shortest of those when every
# other is built on it (--ele is --elements). In _cometpos_option; empty
# when the word names none or several.
_cometpos_resolve() {
  local name shortest
  local -a found=()
  _cometpos_option=
  [[ $1 == --?* ]] || return 0
  for name in "${_cometpos_options[@]}"; do
    if [[ $name == "$1" ]]; then
      _cometpos_option=$name
      return 0
    fi
    if [[ $name == "$1"* ]]; then found+=("$name"); fi
  done
  ((${#found[@]} > 0)) || return 0
  shortest=${found[0]}
  for name in "${found[@]}"; do
    if ((${#name} < ${#shortest})); then shortest=$name; fi
  done
  for name in "${found[@]}"; do
    [[ $name == "$shortest"* ]] || return 0
  done
  _cometpos_option=$shortest
}

# A word as the shell hands it to the program, in _cometpos_word: quotes
# and backslashes taken off, a leading ~/ the home folder. Nothing of it is
# evaluated.
_cometpos_unquote() {
  local word=$1 out= quote= c next
  local -i i=0
  while ((i < ${#word})); do
    c=${word:$i:1}
    next=${word:$((i + 1)):1}
    if [[ $quote == "'" ]]; then
      if [[ $c == "'" ]]; then quote=; else out+=$c; fi
    elif [[ $c == '\' ]]; then
      if [[ $quote == '"' ]]; then
        case $next in
          '"' | '\' | '$' | '`') out+=$next; i=i+1 ;;
          *) out+=$c ;;
        esac
      else
        out+=$next
        i=i+1
      fi
    elif [[ $c == '"' ]]; then
      if [[ $quote == '"' ]]; then quote=; else quote='"'; fi
    elif [[ $c == "'" && -z $quote ]]; then
      quote="'"
    else
      out+=$c
    fi
    i=i+1
  done
  if [[ $out == '~/'* ]]; then out=${HOME:-}/${out#'~/'}; fi
  _cometpos_word=$out
}

# The file a list is read from, in _cometpos_path: $1 when given, else the
# file $2 of the working folder, else the data folder's, as cometpos finds
# them; empty when that is no readable regular file (a pipe is never read).
_cometpos_find() {
  _cometpos_path=$1
  if [[ -z $_cometpos_path ]]; then
    if [[ -f $2 ]]; then
      _cometpos_path=$2
    elif [[ ${XDG_DATA_HOME:-} == /* ]]; then
      _cometpos_path=$XDG_DATA_HOME/cometpos/$2
    elif [[ ${HOME:-} == /* ]]; then
      _cometpos_path=$HOME/.local/share/cometpos/$2
    fi
  fi
  if [[ ! -f $_cometpos_path || ! -r $_cometpos_path ]]; then _cometpos_path=; fi
}

# The comets of element file $1 whose designation or name begins with $2
# (letters in any case), one a line, from the file's first 2 MiB: a line's
# name is its columns 103 to 158, taken only when it is printable ASCII. A
# comet is offered by its designation ("12P", "C/2023 A3"), by its whole
# name when what is typed goes beyond the designation, and, when nothing
# begins so, by the one name that holds what is typed.
_cometpos_comets() {
  head -c 2097152 -- "$1" 2>/dev/null | LC_ALL=C COMETPOS_TYPED=$2 awk '
    function offer(text) {
      if (!(text in offered)) { offered[text] = 1; ++count; print text }
    }
    BEGIN { typed = tolower(ENVIRON["COMETPOS_TYPED"]); n = length(typed) }
    {
      name = substr($0, 103, 56)
      sub(/[ \r]+$/, "", name)
      if (name == "" || name ~ /[^ -~]/) next
      if (index(name, " (") > 0) designation = substr(name, 1, index(name, " (") - 1)
      else if (name ~ /^[0-9]+[A-Z](-[A-Z]+)?\//) designation = substr(name, 1, index(name, "/") - 1)
      else designation = name
      if (substr(tolower(designation), 1, n) == typed) offer(designation)
      else if (substr(tolower(name), 1, n) == typed) offer(name)
      else if (n > 0 && index(tolower(name), typed) > 0 && !(name in holding)) { holding[name] = 1; ++held; one = name }
    }
    END { if (count == 0 && held == 1) print one }'
}

# The observatory codes of list $1 that begin with $2 (letters in any
# case), one a line, from the file's first 8 MiB: the first three
# characters of each line of its <pre> list (of every line when it has none)
# that begins with three capital letters or digits and a blank.
_cometpos_codes() {
  head -c 8388608 -- "$1" 2>/dev/null | LC_ALL=C COMETPOS_TYPED=$2 awk '
    BEGIN { typed = toupper(ENVIRON["COMETPOS_TYPED"]); n = length(typed) }
    tolower($0) ~ /<\/pre/ { inside = 0; next }
    tolower($0) ~ /<pre/ { inside = 1; pre = 1; next }
    /^[A-Z0-9][A-Z0-9][A-Z0-9]([ \r]|$)/ {
      code = substr($0, 1, 3)
      if (substr(code, 1, n) != typed) next
      if (inside) listed[++lists] = code; else loose[++looses] = code
    }
    END {
      if (pre) { for (i = 1; i <= lists; ++i) print listed[i] }
      else { for (i = 1; i <= looses; ++i) print loose[i] }
    }'
}

# Adds each line of standard input to COMPREPLY after $2, quoted as the
# word being completed, $1, is: within its opening quote as that quote
# needs, else with backslashes; never so that the shell expands it (a "!"
# is history expansion even inside double quotes: there it stands outside
# them, escaped). The shell closes the quote the word opened; bash does not
# when the reply ends in that quote: for bash such a reply closes it itself.
_cometpos_reply() {
  local line quoted
  while IFS= read -r line; do
    case $1 in
      \'*) quoted=${line//\'/\'\\\'\'} ;;
      \"*)
        quoted=${line//\\/\\\\}
        quoted=${quoted//\"/\\\"}
        quoted=${quoted//\$/\\\$}
        quoted=${quoted//\`/\\\`}
        quoted=${quoted//!/\"\\!\"}
        if [[ -n ${BASH_VERSION:-} && $quoted == *\" ]]; then quoted+=\"; fi
        ;;
      *) printf -v quoted '%q' "$line" ;;
    esac
    COMPREPLY+=("$2$quoted")
  done
}

# The values of option $1 that begin with $2, each after $3, into
# COMPREPLY, and their kind into _cometpos_completing; the element file and
# the list of codes are those that _cometpos_complete found on the line
# ($elements, $codes).
_cometpos_values() {
  local choice value head= file
  _cometpos_value_of "$1"
  _cometpos_completing=$_cometpos_kind
  _cometpos_unquote "$2"
  value=$_cometpos_word
  case $_cometpos_kind in
    words)
      for choice in "${_cometpos_words[@]}"; do
        if [[ $choice == "$value"* ]]; then COMPREPLY+=("$3$choice"); fi
      done
      ;;
    list)
      if [[ $value == *,* ]]; then head=${value%,*},; fi
      for choice in "${_cometpos_words[@]}"; do
        if [[ $choice == "${value##*,}"* ]]; then COMPREPLY+=("$3$head$choice"); fi
      done
      if [[ -n ${BASH_VERSION:-} ]]; then compopt -o nospace 2>/dev/null; fi
      ;;
    file)
      if [[ -n ${BASH_VERSION:-} ]]; then
        compopt -o filenames 2>/dev/null
        while IFS= read -r file; do
          if [[ -z $_cometpos_suffix || -d $file || $file == *"$_cometpos_suffix" ]]; then COMPREPLY+=("$3$file"); fi
        done < <(compgen -f -- "$value")
      else
        for file in "$value"*; do
          if [[ -d $file ]]; then
            COMPREPLY+=("$3$file/")
          elif [[ -e $file && ( -z $_cometpos_suffix || $file == *"$_cometpos_suffix" ) ]]; then
            COMPREPLY+=("$3$file")
          fi
        done
      fi
      ;;
    comet)
      _cometpos_find "$elements" CometEls.txt
      if [[ -n $_cometpos_path ]]; then _cometpos_reply "$2" "$3" < <(_cometpos_comets "$_cometpos_path" "$value"); fi
      ;;
    code)
      _cometpos_find "$codes" ObsCodes.html
      if [[ -n $_cometpos_path ]]; then _cometpos_reply "$2" "$3" < <(_cometpos_codes "$_cometpos_path" "$value"); fi
      ;;
  esac
}

# Completes COMP_WORDS[COMP_CWORD] of a cometpos command line: an option,
# the value of the option before it or of its "--option=" (the kind of
# value in _cometpos_completing), or the word that may follow the option
# before it (--update stars).
_cometpos_complete() {
  local word typed prefix choice expect= follows= elements= codes=
  local -a line=()
  local -i k n=0 glue=0 split=0
  COMPREPLY=()
  _cometpos_completing=
  # The words as cometpos sees them: bash splits "--option=value" at the "="
  # into three words, joined again here; split is the number of the word
  # so joined last.
  for ((k = 1; k <= COMP_CWORD; k++)); do
    word=${COMP_WORDS[k]}
    if ((glue)); then
      line[n-1]+=$word
      glue=0
    elif ((n > 0)) && [[ $word == '=' && ${line[n-1]} == --?* && ${line[n-1]} != *'='* ]]; then
      line[n-1]+='='
      glue=1
      split=n
    else
      line[n]=$word
      n=n+1
    fi
  done
  ((n > 0)) || return 0
  # The options before the word: the end of the options, and the files named.
  for ((k = 0; k < n - 1; k++)); do
    word=${line[k]}
    if [[ -n $expect ]]; then
      _cometpos_unquote "$word"
      if [[ $expect == "$_cometpos_elements_option" ]]; then elements=$_cometpos_word; fi
      if [[ $expect == "$_cometpos_codes_option" ]]; then codes=$_cometpos_word; fi
      expect=
      continue
    fi
    if [[ -n $follows ]]; then
      # The word the option before may take, as cometpos reads it.
      _cometpos_words_after "$follows"
      follows=
      _cometpos_unquote "$word"
      for choice in "${_cometpos_words[@]}"; do
        if [[ $_cometpos_word == "$choice" ]]; then word=; fi
      done
      [[ -n $word ]] || continue
    fi
    if [[ $word == -- || $word != -?* ]]; then return 0; fi
    if [[ $word != --* ]]; then continue; fi
    _cometpos_resolve "${word%%=*}"
    _cometpos_value_of "$_cometpos_option"
    if [[ $word == *'='* ]]; then
      _cometpos_unquote "${word#*=}"
      if [[ $_cometpos_option == "$_cometpos_elements_option" ]]; then elements=$_cometpos_word; fi
      if [[ $_cometpos_option == "$_cometpos_codes_option" ]]; then codes=$_cometpos_word; fi
    elif [[ $_cometpos_kind != none ]]; then
      expect=$_cometpos_option
    else
      follows=$_cometpos_option
    fi
  done
  typed=${line[n-1]}
  if [[ -n $expect ]]; then
    _cometpos_values "$expect" "$typed" ""
  elif [[ $typed == --*'='* ]]; then
    _cometpos_resolve "${typed%%=*}"
    prefix=${typed%%=*}=
    if ((split == n)); then prefix=; fi
    if [[ -n $_cometpos_option ]]; then _cometpos_values "$_cometpos_option" "${typed#*=}" "$prefix"; fi
  elif [[ -z $typed || $typed == -* ]]; then
    for word in "${_cometpos_options[@]}"; do
      if [[ $word == "$typed"* ]]; then COMPREPLY+=("$word"); fi
    done
  fi
  if [[ -n $follows && $typed != -* ]]; then
    _cometpos_words_after "$follows"
    for choice in "${_cometpos_words[@]}"; do
      if [[ $choice == "$typed"* ]]; then COMPREPLY+=("$choice"); fi
    done
  fi
  return 0
}
)";

}  // namespace

// Loading this script only sets variables and defines functions, then binds _cometpos_complete to
// the command; the files of comets and codes are read when a value is completed, so newer ones are
// picked up without loading it again.
std::string bashCompletionScript(const std::vector<ShellOption>& options) {
  // kFunctions is a view and is copied into a string to be joined with +. It begins and ends with
  // a line break, which keeps it apart from the text on either side.
  return "# bash completion for cometpos(1), written from the program's table of\n"
         "# options when it was built: the options, their fixed values, file\n"
         "# names, the comets of the element file in use and the codes of the list\n"
         "# of observatory codes in use.\n\n" +
         tablePart(options) + std::string(kFunctions) + "\ncomplete -F _cometpos_complete cometpos\n";
}

// The same table part and functions as in bash, inside a guard: zsh runs the file's body at each
// completion, and the guard skips the definitions once they exist. A shell that has them therefore
// keeps the old ones after the script is rebuilt, until it is restarted.
std::string zshCompletionScript(const std::vector<ShellOption>& options) {
  // The #compdef line must stay first, where zsh's compinit looks for it. CURRENT counts from 1
  // and the sh emulation's arrays from 0, so with the cursor on the third word COMP_CWORD is 2.
  // The emulation is confined to the anonymous function, so _files and compadd run with zsh's own
  // options. compset sets "--option=" aside so that _files sees only the value. compadd gets -U
  // because the replies are already matched, and may hold the typed text in their middle, and -Q
  // because they are already quoted.
  return "#compdef cometpos\n"
         "# zsh completion for cometpos(1), written from the program's table of\n"
         "# options when it was built: the functions of its bash completion, run\n"
         "# as bash runs them, then file names by zsh's own _files.\n\n"
         "if (( ! $+functions[_cometpos_complete] )); then\n" +
         tablePart(options) + std::string(kFunctions) +
         "fi\n\n"
         "local -a COMP_WORDS COMPREPLY\n"
         "local -i COMP_CWORD='CURRENT - 1'\n"
         "COMP_WORDS=(\"${words[@]}\")\n"
         "() {\n"
         "  emulate -L sh\n"
         "  _cometpos_complete\n"
         "}\n"
         "if [[ $_cometpos_completing == file ]]; then\n"
         "  compset -P '--*='\n"
         "  if [[ -n $_cometpos_suffix ]]; then _files -g \"*$_cometpos_suffix\"; else _files; fi\n"
         "elif (( ${#COMPREPLY} )); then\n"
         "  compadd -U -Q -- \"${COMPREPLY[@]}\"\n"
         "fi\n";
}

}  // namespace cometpos
