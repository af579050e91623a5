#!/usr/bin/env bash
# Fails when a command that the project calls would be missing on a fresh machine: every external
# command of the shell scripts (scripts/, tests/ with the end-to-end library, bench/, .ci/run)
# and of the tests' CMake files (find_program, add_test) must be on this machine and come from a
# Debian package that scripts/setup.sh installs, directly or as a dependency. (The README's
# commands are these scripts, cmake and the program itself.) Packages of priority required or
# important, and essential ones, are on every Debian system and need no listing. Run after
# scripts/setup.sh, as scripts/test.sh does.
#
# The scripts are parsed with shfmt, so a command is what the shell would run: the first word of
# a simple command, or the command that one of the wrappers below runs. A word that the shell
# computes (a variable, a substitution) is not known before running and is not checked; the
# project's own programs are called by path and are not checked either.
#   scripts/check_packages.sh [--list]    (--list: print each command with its package)
set -euo pipefail
list=""
[ "${1:-}" = --list ] && list=yes
cd "$(dirname "$0")/.."

for tool in shfmt jq dpkg dpkg-query apt-cache; do
  command -v "$tool" >/dev/null || { echo "check_packages: $tool is missing; run scripts/setup.sh" >&2; exit 1; }
done

# Wrappers that run the command after their options, and how many plain arguments come before it
# (poll is the end-to-end library's "retry until it succeeds": poll TIMEOUT COMMAND...).
declare -A wrapper_args=([exec]=0 [sudo]=0 [nice]=0 [env]=0 [xargs]=0 [taskset]=1 [timeout]=1 [poll]=1)

# Each simple command of a shell script, one a line: its line number, then its words, with "?" for
# a word that the shell computes; the compilers named by CC= and CXX= count as commands too.
# Function definitions come as "function NAME".
calls_of_script() {
  shfmt --to-json <"$1" | jq -r '
    def text: if .Type == "Lit" or .Type == "SglQuoted" then .Value
      elif .Type == "DblQuoted" then ((.Parts // []) | map(text) | if all(. != null) then join("") else null end)
      else null end;
    # A word may hold a whole script (the one that bash -c runs): its line breaks and tabs would
    # split the record.
    def word: (.Parts // []) | map(text) | if length > 0 and all(. != null) then join("") | gsub("[\n\t]"; " ") else "?" end;
    (.. | objects | select(.Type == "FuncDecl") | "function\t" + .Name.Value),
    (.. | objects | select(.Type == "CallExpr" and (.Args // [] | length) > 0)
      | "\(.Pos.Line)\t" + (.Args | map(word) | join("\t"))),
    (.. | objects | select(.Type == "CallExpr") | .Assigns // [] | .[]
      | select(.Name.Value == "CC" or .Name.Value == "CXX") | "\(.Pos.Line)\t" + (.Value | word))'
}

# The programs that a CMake file looks for or runs as a test, as "LINE<TAB>NAME".
calls_of_cmake() {
  { grep -noE 'find_program\([[:space:]]*[A-Za-z0-9_]+[[:space:]]+(NAMES[[:space:]]+)?[^[:space:])$]+' "$1" |
    sed -E 's/^([0-9]+):.*[[:space:]]([^[:space:]]+)$/\1\t\2/'
  grep -noE 'add_test\(.*COMMAND[[:space:]]+[^[:space:])$]+' "$1" | sed -E 's/^([0-9]+):.*COMMAND[[:space:]]+/\1\t/'
  } || true
}

mapfile -t scripts < <(find scripts tests bench -name '*.sh' -type f | sort; echo .ci/run)
mapfile -t cmakes < <(find tests bench -name CMakeLists.txt -type f | sort)

calls="$(mktemp)"
trap 'rm -f "$calls"' EXIT
for f in "${scripts[@]}"; do
  calls_of_script "$f" | sed "s|^|$f\t|" || { echo "check_packages: cannot parse $f" >&2; exit 1; }
done >"$calls"
for f in "${cmakes[@]}"; do calls_of_cmake "$f" | sed "s|^|$f\t|"; done >>"$calls"

# Functions defined anywhere in the scripts (the end-to-end library's serve its tests).
declare -A functions=()
while IFS=$'\t' read -r _ kind name; do functions[$name]=1; done < <(grep -P '^[^\t]+\tfunction\t' "$calls")

# The command that a call runs: its first word, or past a wrapper's options and arguments.
# Prints "NAME" or nothing.
command_of() {
  local words=("$@") i=0 skip
  while ((i < ${#words[@]})); do
    local w="${words[$i]}"
    if [ "$w" = command ]; then
      # command -v NAME asks whether NAME is there: the script wants it.
      [ "${words[$((i + 1))]:-}" = -v ] && { echo "${words[$((i + 2))]:-?}"; return; }
      i=$((i + 1)); continue
    fi
    if [ -n "${wrapper_args[$w]+set}" ]; then
      skip="${wrapper_args[$w]}"
      i=$((i + 1))
      while ((i < ${#words[@]})); do
        case "${words[$i]}" in
          -n) i=$((i + 2)) ;;                    # nice -n N
          -*|*=*) i=$((i + 1)) ;;
          *) ((skip > 0)) && { skip=$((skip - 1)); i=$((i + 1)); continue; }; break ;;
        esac
      done
      continue
    fi
    echo "$w"
    return
  done
}

listed="$(sed -n '/^packages=(/,/^)/p' scripts/setup.sh | sed 's/#.*//' | tr -s ' \t' '\n' | grep -vx 'packages=(\|)' | grep . || true)"
# What installing the list brings: the packages and everything they depend on.
# shellcheck disable=SC2086
installed_by_setup="$(printf '%s\n' $listed
  apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $listed 2>/dev/null |
    sed -n 's/^ *|\{0,1\}\(Pre\)\{0,1\}Depends: <\{0,1\}\([^ >:]*\).*/\2/p; s/^\([a-z0-9][^ :]*\)$/\1/p')"

# The Debian package that installs a program, or nothing. With /bin merged into /usr/bin, dpkg
# may know the program under the other of the two names.
package_of() {
  local real candidate
  real="$(readlink -f "$1")"
  for candidate in "$1" "$real" "${1#/usr}" "${real#/usr}" "/usr$1"; do
    dpkg -S "$candidate" 2>/dev/null | grep -v '^diversion' | head -n 1 | cut -d: -f1 | grep . && return
  done
  return 0
}

declare -A checked=()
problems=0
while IFS=$'\t' read -r -a fields; do
  file="${fields[0]}" line="${fields[1]}"
  [ "$line" = function ] && continue
  name="$(command_of "${fields[@]:2}")"
  [ -n "$name" ] && [ "$name" != "?" ] || continue
  case "$name" in
    /*) ;;                       # by its full path: the file must be there
    */*) continue ;;             # the project's own programs and scripts
    *) [ -n "${functions[$name]+set}" ] && continue
       case "$(type -t "$name" 2>/dev/null || true)" in builtin|keyword) continue ;; esac ;;
  esac
  [ -n "${checked[$name]+set}" ] && continue
  checked[$name]=1
  where="$file:$line"
  path="$(command -v "$name" 2>/dev/null || true)"
  if [ -z "$path" ]; then
    echo "check_packages: $name (called in $where) is not on this machine; add its package to scripts/setup.sh"
    problems=$((problems + 1)); continue
  fi
  package="$(package_of "$path")"
  if [ -z "$package" ]; then
    echo "check_packages: $name (called in $where) is $path, which no Debian package installs; call it by the path of the packaged program"
    problems=$((problems + 1)); continue
  fi
  [ -z "$list" ] || printf '%-24s %-28s %s\n' "$name" "$package" "$where"
  case "$(dpkg-query -W -f='${Priority} ${Essential}' "$package" 2>/dev/null)" in
    required*|important*|*yes) continue ;;
  esac
  grep -qx -- "$package" <<<"$installed_by_setup" && continue
  echo "check_packages: $name (called in $where) comes from the package $package, which scripts/setup.sh does not install"
  problems=$((problems + 1))
done <"$calls"

((problems == 0)) || exit 1
echo "check_packages: the ${#checked[@]} commands that the scripts and tests call come from packages that scripts/setup.sh installs"
