#!/usr/bin/env python3
"""scripts/coverage-skipped lists the skipped tests of a small ctest log by reason, as
expected_skipped.txt says: Google Test skips and scripts' "skipped:" lines, nothing else.
    skipped_list_test.py SCRIPT FOLDER"""
import os
import subprocess
import sys

script, here = sys.argv[1:3]
got = subprocess.run([sys.executable, script, os.path.join(here, "last_test.log")], check=True,
                     capture_output=True, text=True).stdout
want = open(os.path.join(here, "expected_skipped.txt"), encoding="utf-8").read()
if got != want:
    sys.exit("skipped list differs:\n" + got + "\nwanted:\n" + want)
