#!/usr/bin/env python3
"""scripts/coverage-skipped lists the skipped tests of a small ctest log by reason, as
expected_skipped.txt says: Google Test skips and scripts' "skipped:" lines, nothing else.
    skipped_list_test.py SCRIPT FOLDER"""
import sys

from expected_output import check

check(*sys.argv[1:3], "last_test.log", "expected_skipped.txt", "skipped list")
