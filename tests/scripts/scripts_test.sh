#!/usr/bin/env bash
# The scripts a user runs first: each answers --help without building anything, and the
# commands the demo shows paste back into a shell as the very words it ran.
# Usage: scripts_test.sh REPOSITORY
set -uo pipefail
cd "$1"
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

for script in demo sample-server install; do
  help="$(bash "scripts/$script" --help 2>&1)" || fail "scripts/$script --help exits with $?"
  [[ "$help" == *"Usage: scripts/$script"* ]] || fail "scripts/$script --help: $help"
done
bash scripts/demo --frobnicate >/dev/null 2>&1
[ $? -eq 2 ] || fail "scripts/demo takes no arguments"

source scripts/lib/sample-server.sh
check_quoting() {
  local shown
  shown="$(quote_words "$@")"
  eval "local -a back=($shown)"
  [ "${#back[@]}" -eq "$#" ] || { fail "quote_words $*: $shown gives ${#back[@]} words"; return; }
  local i=0 word
  for word in "$@"; do
    [ "${back[$i]}" == "$word" ] || fail "quote_words: '$word' came back as '${back[$i]}' from $shown"
    i=$((i + 1))
  done
}
check_quoting quillet discover MDSCHEMA_CUBES --url http://127.0.0.1:8080/xmla
check_quoting quillet execute "SELECT {[Measures].[Unit Sales]} ON COLUMNS,
  [Product].Members ON ROWS
FROM [Sales] WHERE [Time].[2024]" --format csv
check_quoting quillet execute "it's \$HOME and \`date\` and \"quotes\" and \\" ""
check_quoting quillet --restrict 'CUBE_NAME=Sales' '*' '~' 'a;b' 'x|y' '#c'
[ "$(quote_words quillet discover MDSCHEMA_CUBES)" == "quillet discover MDSCHEMA_CUBES" ] \
  || fail "plain words are shown as they are: $(quote_words quillet discover MDSCHEMA_CUBES)"

[ "$failures" -eq 0 ]
