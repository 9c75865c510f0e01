#!/usr/bin/python3
"""Checks that the tracked C++ sources (.cpp and .h) follow .clang-format.

The files are those git tracks under the source root, or, outside a git
checkout, every .cpp and .h file under the source folders. The generated
glyph tables (*_Rows.inc) are no .cpp or .h file and are left as fontgen
writes them. clang-format runs with --dry-run -Werror: a file that would
change is a fault, printed as clang-format reports it.

Usage: CheckFormat.py CLANG_FORMAT [source root]
Exits 1 when a file drifts or clang-format cannot be run.
"""

import os
import subprocess
import sys

FOLDERS = ("engine", "platform", "src", "tools", "tests", "fuzz", "bench")
SUFFIXES = (".cpp", ".h")
BATCH = 200


def git(root, *args):
    return subprocess.run(["git", "-C", root, *args], capture_output=True, check=True).stdout.decode("utf-8")


def tracked(root):
    try:
        # Only a checkout of its own: a copy of the tree inside another
        # checkout's ignored folders tracks nothing.
        if os.path.realpath(git(root, "rev-parse", "--show-toplevel").strip()) == os.path.realpath(root):
            return sorted(name for name in git(root, "ls-files", "-z", "--", "*.cpp", "*.h").split("\0") if name)
    except (OSError, subprocess.CalledProcessError):
        pass
    found = []
    for top in FOLDERS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            found += [os.path.relpath(os.path.join(folder, f), root) for f in files if f.endswith(SUFFIXES)]
    return sorted(found)


def main():
    if len(sys.argv) < 2 or not os.path.isfile(sys.argv[1]):
        print("clang-format was not found (Debian's clang-format, in dev.sh's packages)", file=sys.stderr)
        return 1
    tool = sys.argv[1]
    root = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), ".."))
    files = tracked(root)
    drifted = False
    for start in range(0, len(files), BATCH):
        result = subprocess.run([tool, "--dry-run", "-Werror", "--style=file"] + files[start:start + BATCH],
                                cwd=root, capture_output=True, text=True)
        if result.returncode != 0:
            drifted = True
            sys.stderr.write(result.stderr)
    if drifted:
        print("Files drift from .clang-format; run clang-format -i on them", file=sys.stderr)
        return 1
    print(f"{len(files)} files follow .clang-format")
    return 0


if __name__ == "__main__":
    sys.exit(main())
