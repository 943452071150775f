#!/usr/bin/env bash
# Builds examples/ against an installed tree twice, through its CMake package and through
# pkg-config, and runs both builds against the sample Mondrian server started here on
# 127.0.0.1, which is stopped on every way out.
# Usage: run_example.sh PREFIX LIBDIR WORK_DIR PKG_CONFIG CXX SOURCE_DIR MONDRIAN_BUILD_DIR [compiler flags...]
set -euo pipefail
prefix="$1" libdir="$2" work="$3" pkg_config="$4" cxx="$5" source="$6" mondrian_build="$7"
shift 7
rm -rf "$work"
mkdir -p "$work"

cmake -S "$source/examples" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx" \
  "-DCMAKE_CXX_FLAGS=$*" >/dev/null
cmake --build "$work/cmake" >/dev/null

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
read -r -a flags <<<"$("$pkg_config" --cflags --libs quillet)"
"$cxx" -std=c++17 "$@" "$source/examples/quillet_example.cpp" -o "$work/quillet_example_pc" "${flags[@]}" \
  -pthread -Wl,-rpath,"$("$pkg_config" --variable=libdir quillet)"

server_pid=""
stop_server() {
  [ -n "$server_pid" ] || return 0
  kill "$server_pid" 2>/dev/null || return 0
  # Jetty's graceful stop can take long; the test does not wait for more than a moment.
  for _ in $(seq 1 30); do kill -0 "$server_pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -9 "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT
bash "$source/tests/servers/mondrian/run.sh" "$mondrian_build" 0 300 >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
port=""
for _ in $(seq 1 600); do
  port="$(sed -n 's/^PORT //p' "$work/server.out")"
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.err"; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "the Mondrian server did not start"; exit 1; }

status=0
for example in "$work/cmake/quillet_example" "$work/quillet_example_pc"; do
  output="$("$example" "http://127.0.0.1:$port/xmla")" || { echo "$example failed: $output"; status=1; continue; }
  for expected in "cube: Sales" "USA: " "server fault: code -5150003"; do
    grep -qF -- "$expected" <<<"$output" || { echo "$example printed no '$expected':"; echo "$output"; status=1; }
  done
  grep -qE "^(cancelled: .*code -5\)|finished before the cancel arrived)$" <<<"$output" ||
    { echo "$example: the cancel ended neither way:"; echo "$output"; status=1; }
done
exit "$status"
