#!/usr/bin/env python3
"""The quillet command's exports, timed and measured as whole processes.

A loopback peer of this script's own (127.0.0.1 only) answers the connection's data-sources
Discover with the saved Mondrian answer and every Execute with the generated answer file,
streamed from disk. A dataset answer is asked for by `quillet execute`, a tabular one (rows in
place of cells) by `quillet execute --tabular`, whose rows print while they arrive alike.
Measured:
- peak RSS of `quillet execute --format csv` against the peer and of `quillet parse --format csv`
  of the file (each process's high-water mark; no parse of a tabular answer);
- the time from the first cell's bytes leaving the peer to the first CSV row read from the
  command's output: the peer sends the answer up to its first cell, waits, notes the time and
  sends the rest;
- the whole `quillet execute --format csv` process over loopback, against the bare Xerces parse
  of the same bytes (the suites' BareParse/ExecuteFull, fastest repetition).

Usage: command_export.py QUILLET ANSWER FIXTURES SUITES_JSON [RUNS]; prints one JSON object.
"""

import http.server
import json
import os
import statistics
import subprocess
import sys
import threading
import time

PAUSE_SECONDS = 0.3
BLOCK = 1 << 20


def saved_body(path):
    with open(path, "rb") as f:
        text = f.read()
    return text[text.index(b"\r\n\r\n") + 4:] if text.startswith(b"HTTP/") else text


class Peer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, answer, datasources):
        super().__init__(("127.0.0.1", 0), Handler)
        self.answer = answer
        self.datasources = datasources
        self.first_cell = None
        with open(answer, "rb") as f:
            head = f.read(16 << 20)
        self.tabular = b"<Cell " not in head
        self.cells_at = head.index(b"<row>" if self.tabular else b"<Cell ")
        self.cells_sent = []


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if b"DISCOVER_DATASOURCES" in body:
            self.send(len(self.server.datasources), [self.server.datasources])
            return
        size = os.path.getsize(self.server.answer)
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        pause = self.path.endswith("pause")
        with open(self.server.answer, "rb") as f:
            if pause:
                self.wfile.write(f.read(self.server.cells_at))
                self.wfile.flush()
                time.sleep(PAUSE_SECONDS)
                self.server.cells_sent.append(time.monotonic())
            while True:
                block = f.read(BLOCK)
                if not block:
                    break
                self.wfile.write(block)

    def send(self, length, blocks):
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(length))
        self.end_headers()
        for block in blocks:
            self.wfile.write(block)


def command(quillet, url, tabular):
    form = ["--tabular"] if tabular else []
    return [quillet, "execute", "SELECT FROM [Bench]", "--url", url, "--catalog", "Bench", "--format", "csv"] + form


def peak_rss_kb(pid):
    """The process's own high-water mark (VmHWM): after exec it counts the command alone, where
    the rusage of a child forked from this interpreter would start from the interpreter's size."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_measured(arguments):
    """Wall seconds and peak RSS (KB) of one process, its high-water mark read while it runs."""
    start = time.monotonic()
    process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL)
    peak = 0
    while process.poll() is None:
        peak = max(peak, peak_rss_kb(process.pid))
        time.sleep(0.005)
    seconds = time.monotonic() - start
    if process.returncode != 0:
        raise SystemExit("%s failed" % " ".join(arguments))
    return seconds, peak


def first_row_latency(quillet, url, peer):
    """Seconds from the first cell leaving the peer to the first CSV row read."""
    process = subprocess.Popen(command(quillet, url + "/pause", peer.tabular), stdout=subprocess.PIPE)
    lines = 0
    seen = None
    while seen is None:
        chunk = process.stdout.read1(1 << 16)
        if not chunk:
            break
        lines += chunk.count(b"\n")
        if lines >= 2:
            seen = time.monotonic()
    process.stdout.read()
    process.wait()
    return seen - peer.cells_sent[-1]


def bare_parse_seconds(path):
    with open(path) as f:
        for run in json.load(f)["benchmarks"]:
            if run["run_name"].startswith("BareParse/ExecuteFull") and run.get("aggregate_name") in (None, "min"):
                units = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
                return run["real_time"] * units[run["time_unit"]]
    return None


def main():
    quillet, answer, fixtures, suites = sys.argv[1:5]
    runs = int(sys.argv[5]) if len(sys.argv) > 5 else 5
    peer = Peer(answer, saved_body(os.path.join(fixtures, "mondrian", "01_discover_datasources.http")))
    thread = threading.Thread(target=peer.serve_forever, daemon=True)
    thread.start()
    url = "http://127.0.0.1:%d/xmla" % peer.server_address[1]
    try:
        times = []
        execute_rss = 0
        for _ in range(runs):
            seconds, rss = run_measured(command(quillet, url, peer.tabular))
            times.append(seconds)
            execute_rss = max(execute_rss, rss)
        # quillet parse reads saved dataset and Discover answers, not tabular ones.
        parse_rss = None if peer.tabular else run_measured([quillet, "parse", answer, "--format", "csv"])[1]
        latencies = [first_row_latency(quillet, url, peer) for _ in range(runs)]
    finally:
        peer.shutdown()
    bare = bare_parse_seconds(suites) if suites != "-" else None
    print(json.dumps({
        "answer_bytes": os.path.getsize(answer),
        "tabular": peer.tabular,
        "execute_csv_seconds": statistics.median(times),
        "execute_csv_over_bare_parse": statistics.median(times) / bare if bare else None,
        "execute_csv_max_rss_kb": execute_rss,
        "parse_csv_max_rss_kb": parse_rss,
        "first_row_ms": 1000 * statistics.median(latencies),
        "first_row_ms_max": 1000 * max(latencies),
    }))


if __name__ == "__main__":
    main()
