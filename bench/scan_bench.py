#!/usr/bin/python3
"""Prints, measured in this run:
- the pool: a cold --scan --jobs 1 (an empty cache) of 40 copies of the example zip package
  against --check of the same 40 in the inspector's own process, and the same scan with --jobs 4
  against --jobs 1 (each the best of five runs; the number of processors is printed with it);
- the cache: --scan over 200 packages made from the example (copies of its zip package and of
  its folder package, half each), first cold (every package loaded by the pool's workers) and
  then warm (the cache from the cold run: nothing is loaded), as time per package, against
  inspecting the example zip package once in the inspector's own process. The warm run must take
  every package from the cache.
With --cpus the benchmark and everything it starts run on those processors only (a list such as
"0-3,8", or "idle:N" for the N least busy over one second), which is printed with how busy they
were and the load average, so that a ratio from a many-core machine stands for a smaller one.
--pool-only leaves out the cache's part. The build must be present.

    bench/scan_bench.py [--packages N] [--jobs N] [--pool-packages N] [--cpus LIST] [--pool-only]"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from wine_environment import wine_environment, windows_path


def busy_processors(seconds=1.0):
    """How busy each processor was over the next seconds, 0 to 1, by its number."""
    def sample():
        times = {}
        with open("/proc/stat") as stat:
            for line in stat:
                fields = line.split()
                if fields[0].startswith("cpu") and fields[0] != "cpu":
                    values = [int(value) for value in fields[1:]]
                    times[int(fields[0][3:])] = (sum(values), values[3] + values[4])
        return times
    before = sample()
    time.sleep(seconds)
    after = sample()
    busy = {}
    for cpu, (total, idle) in after.items():
        spent = total - before[cpu][0]
        busy[cpu] = 1 - (idle - before[cpu][1]) / spent if spent else 0.0
    return busy


def processor_list(text):
    """The processors of a list such as "0-3,8"."""
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def pin(text):
    """Runs this process, and what it starts, on the processors text names; prints them."""
    busy = busy_processors()
    if text.startswith("idle:"):
        count = int(text[5:])
        allowed = sorted(os.sched_getaffinity(0))
        cpus = set(sorted(allowed, key=lambda cpu: busy.get(cpu, 1.0))[:count])
    else:
        cpus = processor_list(text)
    os.sched_setaffinity(0, cpus)
    shown = ", ".join(f"{cpu} ({busy.get(cpu, 0.0) * 100:.0f}% busy)" for cpu in sorted(cpus))
    print(f"Pinned to {len(cpus)} processors: {shown}")


def load_average():
    return "load average %.2f, %.2f, %.2f" % os.getloadavg()


def timed(command, env):
    """How long command ran, and its run with its output. The output goes to files, not pipes: the
    desktop process Wine starts for the first window keeps the standard error of the program that
    made it open until a second after the session's last program ended (longer while other Wine
    programs run), and a read until the pipes close would time that too."""
    with tempfile.TemporaryFile("w+", encoding="utf-8", errors="replace") as out, \
            tempfile.TemporaryFile("w+", encoding="utf-8", errors="replace") as err:
        start = time.perf_counter()
        status = subprocess.run(command, env=env, stdout=out, stderr=err).returncode
        seconds = time.perf_counter() - start
        out.seek(0)
        err.seek(0)
        return seconds, subprocess.CompletedProcess(command, status, out.read(), err.read())


def best_of(runs, command, env, expected_status, label):
    best = float("inf")
    for _ in range(runs):
        seconds, run = timed(command, env)
        if run.returncode != expected_status:
            failed = [line for line in run.stdout.splitlines() if "FAIL" in line]
            sys.exit(f"{label} failed ({run.returncode}): {failed[:5]} {run.stderr}")
        best = min(best, seconds)
    return best


def pool_ratios(inspector, example_zip, scratch, count, env):
    """The pool's two ratios over count copies of the example zip package."""
    folder = os.path.join(scratch, "pool")
    os.makedirs(folder)
    copies = []
    for i in range(count):
        copies.append(os.path.join(folder, f"Swatch{i:03}.tarn_plugin"))
        shutil.copy(example_zip, copies[-1])
    # --check isolates by default; the goal compares the pool with a check in the inspector's own process.
    in_process = ["wine", inspector, "--check", "--no-isolate", *map(windows_path, copies)]
    check = best_of(5, in_process, env, 0, "--check --no-isolate")
    scans = {}
    for jobs in (1, 4):
        cache = os.path.join(scratch, f"pool-cache-{jobs}.json")
        # Each run starts cold: the cache of the one before is removed first.
        command = ["bash", "-c", 'rm -f "$0" && exec "$@"', cache, "wine", inspector, "--scan",
                   windows_path(folder), "--cache", windows_path(cache), "--jobs", str(jobs)]
        scans[jobs] = best_of(5, command, env, 0, f"--scan --jobs {jobs}")
    print(f"The pool: {count} copies of the example zip package, on {len(os.sched_getaffinity(0))} "
          f"of the machine's {os.cpu_count()} processors ({load_average()})")
    print(f"  --check of all {count} in the inspector's own process:   {check * 1000:8.1f} ms")
    print(f"  cold --scan --jobs 1:                              {scans[1] * 1000:8.1f} ms")
    print(f"  cold --scan --jobs 4:                              {scans[4] * 1000:8.1f} ms")
    print(f"  ratio (cold --scan --jobs 1 / in-process --check): {scans[1] / check:.2f}  (goal: at most 1.3)")
    print(f"  ratio (--jobs 1 / --jobs 4, how much faster 4 are): {scans[1] / scans[4]:.2f}  (goal: at least 2.5)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--packages", type=int, default=200)
    parser.add_argument("--pool-packages", type=int, default=40)
    parser.add_argument("--jobs", type=int, default=0, help="children at once (default: one per processor)")
    parser.add_argument("--cpus", help='processors to run on: "0-3,8", or "idle:N" for the N least busy')
    parser.add_argument("--pool-only", action="store_true", help="only the pool's ratios, not the cache's")
    args = parser.parse_args()
    if args.cpus:
        pin(args.cpus)
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.environ.get("TARN_BUILD_DIR", os.path.join(top, "build", "main"))
    env = wine_environment()
    inspector = os.path.join(build, "bin", "portage-inspect.exe")
    example_zip = os.path.join(build, "examples", "zip", "Swatch.tarn_plugin")
    example_folder = os.path.join(build, "examples", "folder", "Swatch.tarn_plugin")

    with tempfile.TemporaryDirectory() as scratch:
        pool_ratios(inspector, example_zip, scratch, args.pool_packages, env)
        if args.pool_only:
            return 0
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
    jobs = args.jobs or len(os.sched_getaffinity(0))
    print(f"The cache: --scan over {args.packages} packages made from the example ({jobs} children at once)")
    print(f"  one package, in the inspector's own process:   {single * 1000:8.1f} ms")
    print(f"  cold scan, per package:                        {cold * 1000:8.1f} ms")
    print(f"  warm scan, per package (all {args.packages} from the cache): {warm * 1000:8.1f} ms")
    print(f"  ratio (cold per package / one package):        {cold / single:.2f}")
    print(f"  ratio (warm per package / one package):        {warm / single:.3f}")
    print(f"  ratio (warm / cold):                           {warm / cold:.3f}")
    return 0


sys.exit(main())
