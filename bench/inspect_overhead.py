#!/usr/bin/python3
"""Prints, measured in this run: scripts/inspect on the example zip package (icons and help, its
default run, which first checks the build is up to date) against running the built inspector program directly under Wine with the same
arguments. The build must be present; the best of several alternating rounds of each is taken.

    bench/inspect_overhead.py [--rounds N]"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

from wine_environment import wine_environment, windows_path

ROUNDS = 7


def seconds(command, env):
    start = time.perf_counter()
    run = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if run.returncode != 0:
        sys.exit(f"{command[0]} failed ({run.returncode}): {run.stderr.decode(errors='replace')}")
    return elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=ROUNDS)
    args = parser.parse_args()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.environ.get("TARN_BUILD_DIR", os.path.join(top, "build", "main"))
    env = wine_environment()

    icons = os.path.join(build, "examples", "icons")
    script_run = [os.path.join(top, "scripts", "inspect")]
    direct_run = ["wine", os.path.join(build, "bin", "portage-inspect.exe"),
                  windows_path(os.path.join(build, "examples", "zip", "Swatch.tarn_plugin")),
                  "--icons", windows_path(icons), "--help-folder"]
    # Alternating the two keeps a change in the machine's load from favouring either.
    script = direct = float("inf")
    for _ in range(args.rounds):
        script = min(script, seconds(script_run, env))
        direct = min(direct, seconds(direct_run, env))
    print("scripts/inspect on the example zip package (icons, help)")
    print(f"  scripts/inspect:                     {script * 1000:8.1f} ms")
    print(f"  the inspector directly under Wine:   {direct * 1000:8.1f} ms")
    print(f"  ratio (script / direct):             {script / direct:.2f}")
    return 0


sys.exit(main())
