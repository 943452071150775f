#!/usr/bin/env bash
# Checks the headers of an installed tree from a host's point of view: every header outside an
# internal/ folder of the source tree is installed, the umbrella header includes every
# installed one outside internal/, each installed header compiles on its own against the
# install tree (and Xerces-C, which installed headers include) without a warning, and none of
# them reaches libcurl, zlib or ICU, which the library links privately.
# Usage: check_installed_headers.sh PREFIX PROJECT_DIR WORK_DIR CXX [compiler flags...]
set -euo pipefail
prefix="$1" project="$2" work="$3" cxx="$4"
shift 4
include_dir="$prefix/include"
private_includes='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](curl/|zlib\.h|unicode/)'
private_headers='/(curl/[^ ]*|zlib\.h|unicode/[^ ]*)$'

status=0
fail() {
  echo "$1"
  status=1
}

mapfile -t installed < <(cd "$include_dir" && find quillet -name '*.h' | sort)
[ "${#installed[@]}" -gt 0 ] || { echo "no headers under $include_dir/quillet"; exit 1; }

while read -r header; do
  [ -f "$include_dir/$header" ] || fail "$header: public header not installed (add it to its area's HEADERS)"
done < <(cd "$project/src" && find quillet -name '*.h' -not -path '*/internal/*' | sort)

umbrella="$include_dir/quillet/quillet.h"
for header in "${installed[@]}"; do
  case "$header" in quillet/quillet.h | */internal/*) continue ;; esac
  grep -qF "#include \"$header\"" "$umbrella" || fail "quillet/quillet.h: does not include $header"
done

rm -rf "$work"
mkdir -p "$work"
for header in "${installed[@]}"; do
  if line="$(grep -nE "$private_includes" "$include_dir/$header")"; then
    fail "$header:${line%%$'\n'*}: includes a privately linked library"
  fi
  # The unit of quillet/a/X.h is WORK/quillet/a/X.h.cpp, so its name says which header it is.
  mkdir -p "$work/$(dirname "$header")"
  printf '#include "%s"\n' "$header" >"$work/$header.cpp"
done

# One compiler run per header, as many at a time as there are processors. Each writes the
# headers it read, so an include of a private library through another header is seen too.
compile() {
  local unit="$1" header="${1#"$2"/}"
  shift 2
  "$@" -fsyntax-only -MD -MF "$unit.d" "$unit" >"$unit.log" 2>&1 || {
    echo "${header%.cpp}: does not compile on its own:"
    head -n 20 "$unit.log"
    return 1
  }
}
export -f compile
if ! find "$work" -name '*.cpp' -print0 |
  xargs -0 -P "$(nproc 2>/dev/null || echo 2)" -I{} bash -c 'compile "$@"' _ {} "$work" \
    "$cxx" -std=c++17 -Wall -Wextra -Werror -I"$include_dir" "$@"; then
  status=1
fi

for header in "${installed[@]}"; do
  deps="$work/$header.cpp.d"
  [ -f "$deps" ] || continue
  reached="$(tr -s ' \\' '\n' <"$deps" | grep -E "$private_headers" || true)"
  [ -z "$reached" ] || fail "$header: reaches a privately linked library: $(head -n1 <<<"$reached")"
done

[ "$status" -eq 0 ] && echo "${#installed[@]} installed headers compile alone and keep libcurl, zlib and ICU out"
exit "$status"
