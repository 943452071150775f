#!/usr/bin/env bash
# Compiles QuilletSampleServer into BUILD_DIR/classes, and QuilletProxyLoaderAgent into the
# agent jar run.sh starts it with; does nothing when both are newer than their sources.
# Usage: build.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
classes="$1/classes"
source "$here/classpath.sh"

if [ "$classes/QuilletSampleServer.class" -nt "$here/QuilletSampleServer.java" ] &&
   [ "$classes/$agent_jar" -nt "$here/QuilletProxyLoaderAgent.java" ]; then
  exit 0
fi
# Compiled beside the target and moved in whole, so that a server starting meanwhile never
# sees half-written classes.
mkdir -p "$1"
fresh="$(mktemp -d "$1/classes.XXXXXX")"
trap 'rm -rf "$fresh"' EXIT
javac -nowarn -encoding UTF-8 -cp "$mondrian_jars" -d "$fresh" "$here/QuilletSampleServer.java"
javac -nowarn -encoding UTF-8 -cp "$mondrian_jars" -d "$fresh/agent" "$here/QuilletProxyLoaderAgent.java"
printf 'Premain-Class: QuilletProxyLoaderAgent\n' >"$fresh/agent.manifest"
jar --create --file "$fresh/$agent_jar" --manifest "$fresh/agent.manifest" -C "$fresh/agent" .
rm -rf "$fresh/agent" "$fresh/agent.manifest"
rm -rf "$classes"
mv "$fresh" "$classes"
