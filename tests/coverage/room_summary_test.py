#!/usr/bin/env python3
"""scripts/coverage-rooms sums a gcovr summary per room as expected.txt says (files outside a
room left out, rooms and files in their order), and a summary with no room's file is an error.
    room_summary_test.py SCRIPT FOLDER"""
import json
import os
import subprocess
import sys
import tempfile

from expected_output import check

script, here = sys.argv[1:3]
check(script, here, "summary.json", "expected.txt", "room summary")

with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as fh:
    json.dump({"files": [{"filename": "tests/a.cpp", "line_covered": 1, "line_total": 1, "branch_covered": 0,
                          "branch_total": 0}]}, fh)
try:
    none = subprocess.run([sys.executable, script, fh.name], capture_output=True, text=True)
finally:
    os.unlink(fh.name)
if none.returncode == 0 or "no file under src/ or tools/" not in none.stderr:
    sys.exit(f"a summary without rooms gave status {none.returncode}: {none.stderr!r}")
