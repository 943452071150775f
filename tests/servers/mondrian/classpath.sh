# Sourced by build.sh and run.sh: sets mondrian_jars to the class path of Mondrian, embedded
# Jetty 9 and HSQLDB as Debian installs them (scripts/setup), and fails when one is missing.
mondrian_jars=""
for jar in mondrian olap4j eigenbase-xom eigenbase-properties eigenbase-resgen java-cup-0.11b-runtime \
           commons-dbcp commons-pool commons-collections3 commons-logging commons-math commons-vfs2 \
           commons-io log4j-1.2 xercesImpl servlet-api jetty9-server jetty9-servlet jetty9-util \
           jetty9-http jetty9-io jetty9-security hsqldb; do
  if [ ! -e "/usr/share/java/$jar.jar" ]; then
    echo "mondrian: /usr/share/java/$jar.jar is missing (run scripts/setup)" >&2
    exit 1
  fi
  mondrian_jars="$mondrian_jars${mondrian_jars:+:}/usr/share/java/$jar.jar"
done
