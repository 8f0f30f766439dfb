#!/usr/bin/python3
"""Prints, measured in this run: portage-inspect --scan over 200 packages made from the example
(copies of its zip package and of its folder package, half each), first cold (an empty cache:
every package is loaded in a child process of its own) and then warm (the cache from the cold
run: nothing is loaded), as time per package, against inspecting the example zip package once
in the inspector's own process. The warm run must take every package from the cache. The build
must be present.

    bench/scan_bench.py [--packages N] [--jobs N]"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from wine_environment import wine_environment, windows_path


def timed(command, env):
    start = time.perf_counter()
    run = subprocess.run(command, env=env, capture_output=True, text=True)
    return time.perf_counter() - start, run


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--packages", type=int, default=200)
    parser.add_argument("--jobs", type=int, default=0, help="children at once (default: one per processor)")
    args = parser.parse_args()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.environ.get("TARN_BUILD_DIR", os.path.join(top, "build", "main"))
    env = wine_environment()
    inspector = os.path.join(build, "bin", "portage-inspect.exe")
    example_zip = os.path.join(build, "examples", "zip", "Swatch.tarn_plugin")
    example_folder = os.path.join(build, "examples", "folder", "Swatch.tarn_plugin")

    with tempfile.TemporaryDirectory() as scratch:
        folder = os.path.join(scratch, "packages")
        os.makedirs(folder)
        for i in range(args.packages):
            target = os.path.join(folder, f"Swatch{i:03}.tarn_plugin")
            if i % 2:
                shutil.copytree(example_folder, target)
            else:
                shutil.copy(example_zip, target)
        cache = windows_path(os.path.join(scratch, "scan-cache.json"))
        scan = ["wine", inspector, "--scan", windows_path(folder), "--cache", cache, "--json"]
        if args.jobs:
            scan += ["--jobs", str(args.jobs)]

        single = float("inf")
        for _ in range(3):
            seconds, run = timed(["wine", inspector, windows_path(example_zip), "--json"], env)
            if run.returncode != 0:
                sys.exit(f"the single inspection failed ({run.returncode}): {run.stderr}")
            single = min(single, seconds)
        results = {}
        for label in ("cold", "warm"):
            seconds, run = timed(scan, env)
            reports = [json.loads(line) for line in run.stdout.splitlines()]
            if run.returncode != 0 or len(reports) != args.packages:
                sys.exit(f"the {label} scan failed ({run.returncode}, {len(reports)} reports): {run.stderr}")
            cached = sum(1 for report in reports if report.get("cached"))
            results[label] = (seconds / args.packages, cached)
        if results["cold"][1] != 0 or results["warm"][1] != args.packages:
            sys.exit(f"from the cache: {results['cold'][1]} when cold, {results['warm'][1]} when warm")

    cold, warm = results["cold"][0], results["warm"][0]
    jobs = args.jobs or os.cpu_count()
    print(f"--scan over {args.packages} packages made from the example ({jobs} children at once)")
    print(f"  one package, in the inspector's own process:   {single * 1000:8.1f} ms")
    print(f"  cold scan, per package:                        {cold * 1000:8.1f} ms")
    print(f"  warm scan, per package (all {args.packages} from the cache): {warm * 1000:8.1f} ms")
    print(f"  ratio (cold per package / one package):        {cold / single:.2f}")
    print(f"  ratio (warm per package / one package):        {warm / single:.3f}")
    print(f"  ratio (warm / cold):                           {warm / cold:.3f}")
    return 0


sys.exit(main())
