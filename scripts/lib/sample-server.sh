# Sourced by scripts/demo and scripts/sample-server (bash): building the command and the sample
# Mondrian XMLA server with visible progress, starting and stopping that server, and echoing a
# command in a form that can be pasted back into a shell. Expects to run from the repository's
# top folder.

sample_build="${QUILLET_BUILD_DIR:-build}"
sample_quillet="$sample_build/cli/quillet"
sample_server_pid=""
sample_server_url=""
sample_workdir=""

# Each argument quoted only when a shell would otherwise split or expand it; single quotes, so
# that a statement over several lines pastes as it is shown.
quote_words() {
  local word out=""
  for word in "$@"; do
    if [[ -n "$word" && "$word" =~ ^[A-Za-z0-9_./:=@%+,-]+$ ]]; then
      out+="$word "
    else
      out+="'${word//\'/\'\\\'\'}' "
    fi
  done
  printf '%s\n' "${out% }"
}

# Runs a step with its output kept aside: a terminal sees the build's percentage as it goes,
# and a failure shows the end of what the step wrote.
run_step() {
  local title="$1" log="$sample_workdir/step.log"
  shift
  echo "$title"
  local status=0
  if [ -t 1 ]; then
    { "$@" || status=$?; echo "$status" >"$log.status"; } 2>&1 | tee "$log" | while IFS= read -r line; do
      if [[ "$line" =~ ^\[\ *([0-9]+)%\] ]]; then printf '\r  %s%%' "${BASH_REMATCH[1]}"; fi
    done
    status="$(cat "$log.status")"
    printf '\r\033[K'
  else
    "$@" >"$log" 2>&1 || status=$?
  fi
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$log" >&2
    echo "$title failed" >&2
    exit "$status"
  fi
}

# Installs what is missing and builds the targets named, announced by TITLE.
build_targets() {
  local title="$1"
  shift
  [ -n "$sample_workdir" ] || sample_workdir="$(mktemp -d)"
  run_step "Checking the Debian packages it needs (scripts/setup)..." bash scripts/setup
  run_step "Configuring the build in $sample_build/..." \
    cmake -S . -B "$sample_build" -DCMAKE_BUILD_TYPE="${QUILLET_BUILD_TYPE:-RelWithDebInfo}" ${QUILLET_CMAKE_ARGS:-}
  run_step "$title" cmake --build "$sample_build" -j "${QUILLET_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target "$@"
}

# The command and the server's launcher.
build_sample() {
  build_targets "Building quillet and the sample server (a minute or so the first time)..." quillet_cli mondrian_server
}

# Starts the server on a free port of 127.0.0.1 and sets sample_server_url; it stops by itself
# after LIFETIME seconds, or when the shell that started it ends.
start_sample_server() {
  local lifetime="$1" port=""
  echo "Starting the sample Mondrian XMLA server..."
  bash tests/servers/mondrian/run.sh "$sample_build/tests/mondrian" 0 "$lifetime" \
    >"$sample_workdir/server.out" 2>"$sample_workdir/server.err" &
  sample_server_pid=$!
  for _ in $(seq 1 300); do
    port="$(sed -n 's/^PORT //p' "$sample_workdir/server.out")"
    [ -n "$port" ] && break
    kill -0 "$sample_server_pid" 2>/dev/null || { cat "$sample_workdir/server.err" >&2; exit 1; }
    sleep 0.1
  done
  [ -n "$port" ] || { echo "the sample server did not start" >&2; exit 1; }
  sample_server_url="http://127.0.0.1:$port/xmla"
}

stop_sample_server() {
  if [ -n "$sample_server_pid" ] && kill -0 "$sample_server_pid" 2>/dev/null; then
    kill "$sample_server_pid" 2>/dev/null || true
    wait "$sample_server_pid" 2>/dev/null || true
  fi
  [ -z "$sample_workdir" ] || rm -rf "$sample_workdir"
}
