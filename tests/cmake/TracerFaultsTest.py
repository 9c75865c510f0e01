"""The check that lets a test run go on when only the leak checker crashed:
CTest logs of a few runs, written as CTest writes them, and whether the
check lets the failed entries run once more."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake", "TracerFaults.py")

PASSED_RUN = """[==========] 10 tests from 1 test suite ran. (2674 ms total)
[  PASSED  ] 10 tests."""

TRACER_CRASH = PASSED_RUN + """
Tracer caught signal 11: addr=0x4e80 pc=0x7fb3a10e80f0 sp=0x7fb3863ffd10
==13398==LeakSanitizer has encountered a fatal error."""

LEAK = PASSED_RUN + """
==13398==ERROR: LeakSanitizer: detected memory leaks
Direct leak of 16 byte(s) in 1 object(s) allocated from:
Tracer caught signal 11: addr=0x4e80 pc=0x7fb3a10e80f0 sp=0x7fb3863ffd10
==13398==LeakSanitizer has encountered a fatal error."""

FAILED_TEST = """[  FAILED  ] AppShaderGL.StandaloneProgramsSendTheirOwnValues
Tracer caught signal 11: addr=0x4e80 pc=0x7fb3a10e80f0 sp=0x7fb3863ffd10
==13398==LeakSanitizer has encountered a fatal error."""


def entry(index, name, output, result):
    return f"""{index}/679 Testing: {name}
{index}/679 Test: {name}
Command: "/build/tests/game/game_tests" "--gtest_filter={name}"
Directory: /build/tests/game
"{name}" start time: Dec 14 21:10 UTC
Output:
----------------------------------------------------------
{output}
<end of output>
Test time =   3.22 sec
----------------------------------------------------------
Test {result}.
"{name}" end time: Dec 14 21:10 UTC
"{name}" time elapsed: 00:00:03
----------------------------------------------------------

"""


class TracerFaultsTest(unittest.TestCase):
    def run_check(self, entries, failed):
        with tempfile.TemporaryDirectory() as build:
            folder = os.path.join(build, "Testing", "Temporary")
            os.makedirs(folder)
            with open(os.path.join(folder, "LastTest.log"), "w") as log:
                log.write("Start testing\n----------------------------------------------------------\n")
                for index, (name, output, result) in enumerate(entries, 1):
                    log.write(entry(index, name, output, result))
            if failed is not None:
                with open(os.path.join(folder, "LastTestsFailed.log"), "w") as log:
                    log.write("".join(f"{number}:{name}\n" for number, name in failed))
            return subprocess.run([sys.executable, CHECK, build], capture_output=True, text=True)

    def test_runs_go_on_only_when_every_failure_is_the_crash_after_a_pass(self):
        cases = [
            ("the crash after a pass", [("AppShaderGL.*", TRACER_CRASH, "Failed")], [(604, "AppShaderGL.*")], 0),
            ("the crash beside a passed entry",
             [("Viewer.*", PASSED_RUN, "Passed"), ("AppShaderGL.*", TRACER_CRASH, "Failed")],
             [(604, "AppShaderGL.*")], 0),
            ("a leak found before the crash", [("AppShaderGL.*", LEAK, "Failed")], [(604, "AppShaderGL.*")], 1),
            ("a failed test before the crash", [("AppShaderGL.*", FAILED_TEST, "Failed")], [(604, "AppShaderGL.*")],
             1),
            ("the crash and another failure",
             [("AppShaderGL.*", TRACER_CRASH, "Failed"), ("Viewer.*", "[  FAILED  ] Viewer.Opens", "Failed")],
             [(604, "AppShaderGL.*"), (641, "Viewer.*")], 1),
            ("a failed entry the log does not hold", [("Viewer.*", PASSED_RUN, "Passed")], [(604, "AppShaderGL.*")], 1),
            ("no failed entries", [("Viewer.*", PASSED_RUN, "Passed")], [], 1),
            ("no list of failed entries", [("Viewer.*", PASSED_RUN, "Passed")], None, 1),
        ]
        for label, entries, failed, code in cases:
            with self.subTest(label):
                result = self.run_check(entries, failed)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                if code == 0:
                    self.assertIn("AppShaderGL.*", result.stdout)


if __name__ == "__main__":
    unittest.main()
