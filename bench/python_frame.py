#!/usr/bin/env python3
"""The Python package's conversion, measured: a generated Execute answer served over loopback
by the scripted test server, read by quillet.connect(...).execute() (the C++ parse into the
dataset, with the GIL released) and then turned into a DataFrame by to_frame(). Prints the
fastest of a few runs of each, the ratio of execute plus to_frame to execute alone, and the
process's peak RSS (bench/run sets it beside the peak of quillet parse on the same answer).

    python_frame.py PACKAGE_DIR ANSWER_XML SERVERS_DIR
"""

import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

RUNS = 3


def main():
    package, answer, servers = sys.argv[1:4]
    sys.path.insert(0, package)
    import quillet

    fixtures = tempfile.mkdtemp()
    # The server serves files under its fixtures folder only: copies of the answer and of the
    # recorded data-sources answer that connect asks for.
    shutil.copy(answer, os.path.join(fixtures, "answer.xml"))
    os.mkdir(os.path.join(fixtures, "mondrian"))
    shutil.copy(os.path.join(servers, "..", "fixtures", "mondrian", "01_discover_datasources.http"),
                os.path.join(fixtures, "mondrian"))
    server = subprocess.Popen([sys.executable, os.path.join(servers, "http_test_server.py"), "--fixtures", fixtures,
                               "--lifetime", "600"], stdout=subprocess.PIPE, text=True)
    try:
        url = "http://127.0.0.1:%s/xmla?execute=answer.xml" % server.stdout.readline().strip()
        with quillet.connect(url) as conn:
            execute, frame = [], []
            for _ in range(RUNS):
                start = time.perf_counter()
                cells = conn.execute("SELECT")
                middle = time.perf_counter()
                shape = cells.to_frame().shape
                end = time.perf_counter()
                execute.append(middle - start)
                frame.append(end - middle)
                del cells
        peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(fixtures, ignore_errors=True)
    best_execute, best_frame = min(execute), min(frame)
    print(json.dumps({"cells": shape[0] * shape[1], "execute_s": round(best_execute, 3), "to_frame_s": round(best_frame, 3),
                      "ratio": round((best_execute + best_frame) / best_execute, 3), "peak_rss_mb": round(peak, 1)}))


if __name__ == "__main__":
    main()
