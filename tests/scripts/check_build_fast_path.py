#!/usr/bin/python3
"""The scripts' fast path, on a throwaway project built by copies of the real scripts: the first
run of scripts/inspect sets the machine up and configures; later runs do neither, yet a changed
source file is rebuilt before the program runs; a newer scripts/setup runs the set-up again.
scripts/setup is replaced by a stub that only counts its runs, so the test needs no packages.

    check_build_fast_path.py --scripts DIR --toolchain FILE"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(FastPath LANGUAGES C)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
add_executable(portage-inspect main.c)
"""
MAIN = """#include <stdio.h>
#include "message.h"
int main(int argc, char** argv) { printf("%s %s\\n", MESSAGE, argc > 1 ? argv[1] : ""); return 0; }
"""
SETUP_STUB = """#!/usr/bin/env bash
echo ran >> "$(dirname "$0")/../setup-runs"
"""


def write(path, text, newer_than=None):
    with open(path, "w") as f:
        f.write(text)
    # Make the change visible to a file system whose clock ticks coarsely.
    if newer_than and os.path.getmtime(path) <= os.path.getmtime(newer_than):
        later = os.path.getmtime(newer_than) + 2
        os.utime(path, (later, later))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--toolchain", required=True)
    args = parser.parse_args()

    problems = []
    with tempfile.TemporaryDirectory() as top:
        scripts = os.path.join(top, "scripts")
        os.makedirs(scripts)
        for name in ("build", "inspect", "windows-paths", "wine-env", "wine-run"):
            shutil.copy(os.path.join(args.scripts, name), scripts)
        write(os.path.join(scripts, "setup"), SETUP_STUB)
        os.chmod(os.path.join(scripts, "setup"), 0o755)
        os.makedirs(os.path.join(top, "cmake"))
        shutil.copy(args.toolchain, os.path.join(top, "cmake"))
        write(os.path.join(top, "CMakeLists.txt"), PROJECT)
        write(os.path.join(top, "main.c"), MAIN)
        header = os.path.join(top, "message.h")
        write(header, '#define MESSAGE "first"\n')
        build = os.path.join(top, "build")
        env = dict(os.environ, TARN_BUILD_DIR=build)
        cache = os.path.join(build, "CMakeCache.txt")

        def setup_runs():
            path = os.path.join(top, "setup-runs")
            return len(open(path).read().split()) if os.path.exists(path) else 0

        def inspect(label, expected_output, expected_setups):
            run = subprocess.run([os.path.join(scripts, "inspect"), "hello"], env=env,
                                 capture_output=True, text=True, timeout=600)
            output = run.stdout.strip()
            if run.returncode != 0 or output != expected_output:
                problems.append(f"{label}: exit {run.returncode}, output {output!r}, expected "
                                f"{expected_output!r}; stderr: {run.stderr.strip()}")
            if setup_runs() != expected_setups:
                problems.append(f"{label}: set-up ran {setup_runs()} times, expected {expected_setups}")

        inspect("first run", "first hello", 1)
        configured = os.path.getmtime(cache)
        time.sleep(0.01)
        inspect("second run", "first hello", 1)
        if os.path.getmtime(cache) != configured:
            problems.append("second run: configured again")

        write(header, '#define MESSAGE "second"\n', newer_than=os.path.join(build, "bin",
                                                                              "portage-inspect.exe"))
        inspect("after a source change", "second hello", 1)

        write(os.path.join(scripts, "setup"), SETUP_STUB + "# changed\n",
              newer_than=os.path.join(build, "setup.stamp"))
        inspect("after scripts/setup changed", "second hello", 2)

    for problem in problems:
        print(problem)
    return 1 if problems else 0


sys.exit(main())
