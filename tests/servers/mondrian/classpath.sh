# Sourced by build.sh and run.sh: sets mondrian_jars to the class path of Mondrian, embedded
# Jetty 9, HSQLDB and ASM (for the agent) as Debian installs them (scripts/setup), and fails
# when one is missing; agent_jar is the name of the agent's jar in BUILD_DIR/classes.
mondrian_jars=""
for jar in mondrian olap4j eigenbase-xom eigenbase-properties eigenbase-resgen java-cup-0.11b-runtime \
           commons-dbcp commons-pool commons-collections3 commons-logging commons-math commons-vfs2 \
           commons-io log4j-1.2 xercesImpl servlet-api jetty9-server jetty9-servlet jetty9-util \
           jetty9-http jetty9-io jetty9-security hsqldb asm; do
  if [ ! -e "/usr/share/java/$jar.jar" ]; then
    echo "mondrian: /usr/share/java/$jar.jar is missing (run scripts/setup)" >&2
    exit 1
  fi
  mondrian_jars="$mondrian_jars${mondrian_jars:+:}/usr/share/java/$jar.jar"
done
agent_jar=quillet-proxy-loader-agent.jar
