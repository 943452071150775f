#!/usr/bin/env bash
# Starts the sample Mondrian XMLA server compiled by build.sh into BUILD_DIR, in the foreground
# (the shell is replaced by Java, so signals reach the server itself). The server stops on
# SIGTERM, when the process that ran this script ends, or after LIFETIME_SECONDS (600).
# Usage: run.sh BUILD_DIR [PORT [LIFETIME_SECONDS]]; PORT 0 (the default) takes a free port.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[ $# -ge 1 ] && [ $# -le 3 ] || { echo "usage: $0 BUILD_DIR [PORT [LIFETIME_SECONDS]]" >&2; exit 2; }
classes="$1/classes"
source "$here/classpath.sh"
[ -e "$classes/QuilletSampleServer.class" ] && [ -e "$classes/$agent_jar" ] || { echo "mondrian: run build.sh $1 first" >&2; exit 1; }

# The folder itself is on the class path for mondrian.properties and the logging settings.
# A small heap and the client compiler keep start-up short and memory low. The agent lets
# Mondrian's drill-through build its result set on this Java (see QuilletProxyLoaderAgent.java).
exec java -javaagent:"$classes/$agent_jar" -Xmx256m -Xss1m -XX:+UseSerialGC -XX:TieredStopAtLevel=1 -XX:-UsePerfData \
  -Djava.awt.headless=true -cp "$classes:$here:$mondrian_jars" \
  QuilletSampleServer "${2:-0}" "$here/QuilletSales.xml" "${3:-600}"
