"""The coverage scripts' tests: a script run on a fixture must print what an expected file holds."""
import os
import subprocess
import sys


def check(script, here, fixture, expected, what):
    got = subprocess.run([sys.executable, script, os.path.join(here, fixture)], check=True,
                         capture_output=True, text=True).stdout
    want = open(os.path.join(here, expected), encoding="utf-8").read()
    if got != want:
        sys.exit(f"{what} differs:\n" + got + "\nwanted:\n" + want)
