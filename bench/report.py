#!/usr/bin/env python3
"""Prints bench/run's table from the results of one run.

Arguments: the Google Benchmark JSON output of quillet_benchmarks, the JSON line of
quillet_bench_memory, the JSON line of quillet_bench_parse, that of the quillet parse run
(its peak RSS), the JSON line of quillet_bench_memory --tabular, then the JSON lines of
bench/command_export.py (the command's CSV export; then one of a larger answer, optionally,
and one of a tabular answer). Each suite's ratio is its time
over the bare parse of the same bytes (the benchmark's label names that answer); with
repetitions the fastest one is used, and the spread (coefficient of variation) is shown beside
it. Below the table each performance target is checked.
"""

import json
import os
import sys

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

SUITES = [
    ("BareParse/ExecuteFull", "bare Xerces parse, Execute full form (baseline)"),
    ("BareParse/ExecuteConcise", "bare Xerces parse, Execute concise form (baseline)"),
    ("BareParse/Discover", "bare Xerces parse, Discover rowset (baseline)"),
    ("BareParse/Tabular", "bare Xerces parse, Execute tabular form (baseline)"),
    ("ExecuteParse/Full", "Execute parse + dataset, full form"),
    ("ExecuteParse/Concise", "Execute parse + dataset, concise form"),
    ("ExecuteParse/FullToReceiver", "Execute parse handed to a receiver reading each Value, full form"),
    ("DiscoverParse", "Discover parse + result array"),
    ("TabularParse", "Execute tabular parse + result array"),
    ("ReadCells/Value", "read every cell: Value as double"),
    ("ReadCells/AllProperties", "read every cell: Value, FmtValue, FormatString"),
    ("ExecuteHttp/Streaming", "Execute over loopback HTTP, streaming"),
    ("ExecuteHttp/Buffered", "Execute over loopback HTTP, buffered"),
]


def load_suites(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    spreads = {}
    repetitions = 1
    for run in data["benchmarks"]:
        repetitions = max(repetitions, run.get("repetitions", 1))
        name = run["run_name"].replace("/real_time", "")
        if run.get("aggregate_name") == "cv":
            spreads[name] = run["real_time"]
        if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "min":
            continue
        seconds = run["real_time"] * UNIT_SECONDS[run["time_unit"]]
        runs[name] = {"seconds": seconds, "cpu_seconds": run["cpu_time"] * UNIT_SECONDS[run["time_unit"]],
                      "label": run.get("label", ""),
                      "bytes": run.get("bytes", 0.0), "cells": run.get("cells", 0.0)}
    # Suites without a fastest-repetition statistic (the wide-row probe) are not in the table.
    for name, spread in spreads.items():
        if name in runs:
            runs[name]["spread"] = "%.0f %%" % (100 * spread)
    return repetitions, runs


def load_line(path):
    with open(path) as f:
        return json.loads(f.read())


def main():
    repetitions, runs = load_suites(sys.argv[1])
    memory = load_line(sys.argv[2])
    rss = load_line(sys.argv[3])
    command = load_line(sys.argv[4])
    tabular = load_line(sys.argv[5])
    exports = [load_line(path) for path in sys.argv[6:]]
    baselines = {r["label"]: r for n, r in runs.items() if n.startswith("BareParse/")}

    full = runs.get("BareParse/ExecuteFull")
    concise = runs.get("BareParse/ExecuteConcise")
    print("Quillet benchmarks: %d cells; full form %.1f MB, concise form %.1f MB; fastest of %d runs; "
          "load average %.1f on %d CPUs" % (memory["cells"], full["bytes"] / 1e6, concise["bytes"] / 1e6,
                                           repetitions, os.getloadavg()[0], os.cpu_count()))
    print()
    rows = [("suite", "MB/s", "M cells/s", "x bare parse", "spread")]
    for name, title in SUITES:
        run = runs.get(name)
        if run is None:
            rows.append((title, "-", "-", "not run", ""))
            continue
        mbps = "%.1f" % (run["bytes"] / run["seconds"] / 1e6) if run["bytes"] else "-"
        cells = "%.2f" % (run["cells"] / run["seconds"] / 1e6)
        baseline = baselines.get(run["label"])
        ratio = "%.2f" % (run["seconds"] / baseline["seconds"]) if baseline else "-"
        rows.append((title, mbps, cells, ratio, run.get("spread", "")))
    rows.append(("dataset heap bytes per cell (counted new/delete)", "", "%.1f" % memory["bytes_per_cell"], "", ""))
    rows.append(("dataset heap allocations per cell", "", "%.2f" % memory["allocations_per_cell"], "", ""))
    rows.append(("peak heap bytes per cell during the parse", "", "%.1f" % memory["peak_bytes_per_cell"], "", ""))
    rows.append(("tabular result array heap bytes per value", "", "%.1f" % tabular["bytes_per_cell"], "", ""))
    rows.append(("peak RSS, parse process streaming the full form (MB)", "", "%.1f" % (rss["max_rss_kb"] / 1024.0),
                 "", ""))
    rows.append(("peak RSS, quillet parse of the full form (MB)", "", "%.1f" % (command["max_rss_kb"] / 1024.0),
                 "", ""))
    for export in exports:
        cells = " (%.0f MB answer)" % (export["answer_bytes"] / 1e6)
        form = " --tabular" if export.get("tabular") else ""
        rows.append(("peak RSS, quillet execute%s --format csv over loopback%s (MB)" % (form, cells), "",
                     "%.1f" % (export["execute_csv_max_rss_kb"] / 1024.0), "", ""))
        if export["parse_csv_max_rss_kb"] is not None:
            rows.append(("peak RSS, quillet parse --format csv%s (MB)" % cells, "",
                         "%.1f" % (export["parse_csv_max_rss_kb"] / 1024.0), "", ""))
    width = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    for i, row in enumerate(rows):
        print("| " + " | ".join(c.ljust(width[k]) if k == 0 else c.rjust(width[k]) for k, c in enumerate(row)) + " |")
        if i == 0:
            print("|" + "|".join("-" * (w + 2) for w in width) + "|")

    def rate(name):
        return runs[name]["cells"] / runs[name]["seconds"]

    print()
    print("Targets (full form unless named):")
    checks = []
    if "ExecuteParse/Full" in runs:
        ratio = runs["ExecuteParse/Full"]["seconds"] / full["seconds"]
        checks.append(("Execute parse with the dataset at most 1.3 x the bare parse", "%.2f x" % ratio, ratio <= 1.3))
    checks.append(("at most 200 bytes per cell", "%.1f" % memory["bytes_per_cell"], memory["bytes_per_cell"] <= 200))
    if "TabularParse" in runs and "BareParse/Tabular" in runs:
        ratio = runs["TabularParse"]["seconds"] / runs["BareParse/Tabular"]["seconds"]
        checks.append(("tabular parse + result array at most 1.5 x the bare parse", "%.2f x" % ratio, ratio <= 1.5))
    checks.append(("tabular: at most 200 bytes per value", "%.1f" % tabular["bytes_per_cell"],
                   tabular["bytes_per_cell"] <= 200))
    if "ExecuteHttp/Streaming" in runs and "ExecuteParse/Full" in runs:
        ratio = runs["ExecuteHttp/Streaming"]["seconds"] / runs["ExecuteParse/Full"]["seconds"]
        checks.append(("streaming end to end within 10 % of the parse", "%.2f x" % ratio, ratio <= 1.10))
        cpu = runs["ExecuteHttp/Streaming"]["cpu_seconds"] / runs["ExecuteParse/Full"]["cpu_seconds"]
        checks.append(("  (the client's CPU time, streaming over the parse's)", "%.2f x" % cpu, None))
    # The dataset's counted bytes against the larger of the two streaming parses' peaks.
    dataset_mb = memory["dataset_bytes"] / 1048576.0
    peak_mb = max(rss["max_rss_kb"], command["max_rss_kb"]) / 1024.0
    checks.append(("peak RSS streaming at most the dataset + 32 MB (%.1f MB)" % dataset_mb,
                   "+%.1f MB" % (peak_mb - dataset_mb), peak_mb - dataset_mb <= 32))
    if "ReadCells/Value" in runs:
        value = rate("ReadCells/Value") / 1e6
        checks.append(("typed accessors read at least 30 M cells/s", "%.1f M/s" % value, value >= 30))
    if "ExecuteParse/Concise" in runs and "ExecuteParse/Full" in runs:
        ratio = rate("ExecuteParse/Concise") / rate("ExecuteParse/Full")
        checks.append(("concise form at least 1.5 x the cells/s of the full form", "%.2f x" % ratio, ratio >= 1.5))
    for export in exports:
        peak_mb = max(export["execute_csv_max_rss_kb"], export["parse_csv_max_rss_kb"] or 0) / 1024.0
        form = "tabular " if export.get("tabular") else ""
        checks.append(("%sCSV export of %.0f MB at most 64 MB resident" % (form, export["answer_bytes"] / 1e6),
                       "%.1f MB" % peak_mb, peak_mb <= 64))
    if exports:
        first = exports[0]
        checks.append(("first CSV row within 10 ms of the first cell's bytes (median)",
                       "%.1f ms" % first["first_row_ms"], first["first_row_ms"] <= 10))
        if first["execute_csv_over_bare_parse"] is not None:
            ratio = first["execute_csv_over_bare_parse"]
            checks.append(("quillet execute --format csv over loopback at most 1.3 x the bare parse",
                           "%.2f x" % ratio, ratio <= 1.3))
    for text, value, met in checks:
        print("  %-60s %12s  %s" % (text, value, "" if met is None else "met" if met else "MISSED"))


if __name__ == "__main__":
    main()
