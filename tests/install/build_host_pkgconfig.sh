#!/usr/bin/env bash
# Builds the host program against an installed tree through pkg-config alone, the way a
# Makefile host does, and runs it.
# Usage: build_host_pkgconfig.sh PREFIX LIBDIR WORK_DIR PKG_CONFIG CXX [compiler flags...]
set -euo pipefail
prefix="$1" libdir="$2" work="$3" pkg_config="$4" cxx="$5"
shift 5
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"

requires="$("$pkg_config" --print-requires quillet)"
[ "$requires" = "xerces-c" ] || { echo "quillet.pc requires '$requires', not xerces-c alone"; exit 1; }

read -r -a flags <<<"$("$pkg_config" --cflags --libs quillet)"
rm -rf "$work"
mkdir -p "$work"
"$cxx" -std=c++17 "$@" "$here/host/main.cpp" -o "$work/quillet_host" "${flags[@]}" \
  -Wl,-rpath,"$("$pkg_config" --variable=libdir quillet)"
"$work/quillet_host"
