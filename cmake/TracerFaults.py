#!/usr/bin/env python3
"""Tells whether a CTest run failed only because the leak checker crashed.

At the end of a sanitised test program the leak checker stops every thread
of the process to scan their stacks and thread-locals. Its stopping thread
faulted while doing so ("Tracer caught signal 11") when a loaded library's
thread-local block (Mesa's compiler's, on the first draw) started 16 bytes
into a page: the checker took the allocator's chunk header before it for the
block's size and scanned a wild range. The test programs turn that guess off
(intercept_tls_get_addr=0, tests/common/TestMain.cpp and CTest's
ASAN_OPTIONS); this stays for a program started without the option. Such a
program ends with an error after all its tests passed: no leak was found or
missed, the scan did not run.

Usage: TracerFaults.py BUILD_DIR
Reads BUILD_DIR/Testing/Temporary/LastTestsFailed.log and LastTest.log.
Prints the failed entries and exits 0 when there is at least one and every
one is such a crash (the caller runs them once more); exits 1 otherwise.
"""

import re
import sys
from pathlib import Path

TESTING = re.compile(r"^\d+/\d+ Testing: (.+)$")


def outputs(log_text):
    """Each entry's name mapped to its output in a CTest LastTest.log."""
    result = {}
    name = None
    lines = []
    for line in log_text.splitlines():
        match = TESTING.match(line)
        if match:
            if name is not None:
                result[name] = "\n".join(lines)
            name, lines = match.group(1), []
        elif name is not None:
            lines.append(line)
    if name is not None:
        result[name] = "\n".join(lines)
    return result


def failed_names(failed_text):
    """The names in LastTestsFailed.log ("number:name" lines)."""
    names = []
    for line in failed_text.splitlines():
        number, sep, name = line.partition(":")
        if sep and number.strip().isdigit() and name:
            names.append(name)
    return names


def is_tracer_fault(output):
    """All tests passed, then the leak checker's stopping thread crashed."""
    return ("Tracer caught signal" in output
            and "LeakSanitizer has encountered a fatal error" in output
            and re.search(r"^\[  PASSED  \] \d+ tests?\.", output, re.M) is not None
            and "[  FAILED  ]" not in output
            and "ERROR: LeakSanitizer: detected memory leaks" not in output)


def only_tracer_faults(failed_text, log_text):
    names = failed_names(failed_text)
    if not names:
        return False, names
    found = outputs(log_text)
    return all(is_tracer_fault(found.get(name, "")) for name in names), names


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    folder = Path(argv[1]) / "Testing" / "Temporary"
    try:
        failed_text = (folder / "LastTestsFailed.log").read_text(errors="replace")
        log_text = (folder / "LastTest.log").read_text(errors="replace")
    except OSError as error:
        print(f"TracerFaults.py: {error}", file=sys.stderr)
        return 1
    only, names = only_tracer_faults(failed_text, log_text)
    if only:
        print("The leak checker crashed after these passed; they run once more: " + ", ".join(names))
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
