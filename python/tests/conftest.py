"""Servers for the quillet package's tests, started by the tests on 127.0.0.1 and stopped at
the end of the session: the sample Mondrian XMLA server (tests/servers/mondrian, with the figures
it computed by SQL from its own rows) and the scripted HTTP server that misbehaves on purpose
(tests/servers/http_test_server.py). Their folders come from the environment ctest sets."""

import os
import subprocess
import sys
import time

import pytest

SERVERS = os.environ.get("QUILLET_TEST_SERVERS", "")
START_SECONDS = 60
LIFETIME_SECONDS = 330


class Child:
    """A server process whose standard output is read line by line, each wait bounded."""

    def __init__(self, argv):
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, text=True)

    def lines(self):
        deadline = time.monotonic() + START_SECONDS
        for line in self.process.stdout:
            yield line.rstrip("\n")
            if time.monotonic() > deadline:
                break

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


@pytest.fixture(scope="session")
def mondrian():
    """(url, references) of the sample server: references maps a cell such as
    "[Measures].[Unit Sales] [Product].[Bakery] [Time].[2024]" to its SQL total ("null" where
    no row reaches it)."""
    child = Child(["bash", os.path.join(SERVERS, "mondrian", "run.sh"), os.environ["QUILLET_MONDRIAN_BUILD_DIR"],
                   "0", str(LIFETIME_SECONDS)])
    port, references = None, {}
    for line in child.lines():
        if line.startswith("PORT "):
            port = int(line[5:])
        elif line.startswith("REF "):
            key, _, value = line[4:].rpartition(" ")
            references[key] = value
        elif line == "END":
            break
    if port is None:
        child.stop()
        pytest.fail("the Mondrian server did not start")
    yield "http://127.0.0.1:%d/xmla" % port, references
    child.stop()


@pytest.fixture(scope="session")
def scripted():
    """The base URL of the scripted server: http://127.0.0.1:<port>."""
    child = Child([sys.executable, os.path.join(SERVERS, "http_test_server.py"), "--fixtures",
                   os.environ["QUILLET_TEST_FIXTURES"], "--lifetime", str(LIFETIME_SECONDS)])
    port = int(next(child.lines()))
    yield "http://127.0.0.1:%d" % port
    child.stop()
