#!/usr/bin/env python3
"""Fails on any include that goes against the library's one-way layers.

Layers, lowest first: platform <- lib <- {errors, util} <- results <- parsing <- connector <- cli.
errors and util sit on one level and may use each other. A file may include headers of its own
layer and of lower ones, internal/ headers of lower areas among them, with two exceptions: an
installed header may include only installed headers (a host compiles it against the install
tree), and the `quillet` command, being a host of the library, includes only installed headers.
The umbrella header quillet/quillet.h sits above the connector, below the command.

Usage: check_layers.py PROJECT_DIR INSTALLED_HEADERS_LIST
The list holds one installed header a line, as a path under PROJECT_DIR/src or an absolute path.
Every offending include is printed as file:line: reason; the exit status is 1 if there was one.
"""
import os
import re
import sys

LAYER_OF_AREA = {
    "platform": 0,
    "lib": 1,
    "errors": 2,
    "util": 2,
    "results": 3,
    "parsing": 4,
    "connector": 5,
    "quillet.h": 6,
    "cli": 7,
}
ORDER = "platform <- lib <- {errors, util} <- results <- parsing <- connector <- cli"
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp")


def area_of(include_path):
    """The area of "quillet/<area>/..." or of the umbrella "quillet/quillet.h"; None otherwise."""
    parts = include_path.split("/")
    if len(parts) < 2 or parts[0] != "quillet":
        return None
    area = parts[1]
    return area if area in LAYER_OF_AREA and area != "cli" else None


def files_under(directory):
    for folder, _, names in sorted(os.walk(directory)):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def read_installed(list_file, include_root):
    installed = set()
    with open(list_file, encoding="utf-8") as lines:
        for line in lines:
            path = line.strip()
            if path:
                installed.add(os.path.relpath(os.path.join(include_root, path), include_root).replace(os.sep, "/"))
    return installed


def check_file(path, own_area, own_include, installed, include_root):
    """Yields (line number, reason) for every include of `path` that breaks a rule."""
    own_layer = LAYER_OF_AREA[own_area]
    own_installed = own_include in installed
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            delimiter, target = match.groups()
            # System headers, and the command's own headers beside its sources, are not layered.
            if not target.startswith("quillet/") and (delimiter == "<" or own_area == "cli"):
                continue
            target_area = area_of(target)
            if target_area is None:
                yield number, f'"{target}": an include of the library reads "quillet/<area>/X.h"'
                continue
            if not os.path.isfile(os.path.join(include_root, target)):
                yield number, f'"{target}": no such header'
                continue
            if LAYER_OF_AREA[target_area] > own_layer:
                yield number, f'"{target}": {own_area} may not include {target_area} (layers: {ORDER})'
            elif own_installed and target not in installed:
                yield number, f'"{target}": an installed header may include only installed headers'
            elif own_area == "cli" and target not in installed:
                yield number, f'"{target}": the command includes only installed headers'


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    project_dir, list_file = argv[1], argv[2]
    include_root = os.path.join(project_dir, "src")
    installed = read_installed(list_file, include_root)

    failures = 0
    scanned = []
    for path in files_under(os.path.join(include_root, "quillet")):
        include = os.path.relpath(path, include_root).replace(os.sep, "/")
        area = area_of(include)
        if area is None:
            print(f"{os.path.relpath(path, project_dir)}: not inside a known area of the library")
            failures += 1
        else:
            scanned.append((path, area, include))
    cli_dir = os.path.join(project_dir, "cli")
    if os.path.isdir(cli_dir):
        scanned.extend((path, "cli", None) for path in files_under(cli_dir))

    for path, area, include in scanned:
        shown = os.path.relpath(path, project_dir)
        for number, reason in check_file(path, area, include, installed, include_root):
            print(f"{shown}:{number}: {reason}")
            failures += 1
    if failures:
        print(f"{failures} include(s) against the layers")
        return 1
    print(f"includes follow the layers ({len(scanned)} files)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
