#!/usr/bin/python3
"""Runs portage-inspect --scan under Wine, whose workers inspect package after package, over a
batch of sound packages (the example as a zip, a folder and a volume, clean libraries), plug-ins
that leave traces in their process (an environment variable and the current folder changed, one
of them also keeping itself and Portage.dll loaded), and plug-ins that crash, hang or end the
process in the middle of the batch:
  1. --jobs 1, one worker in a given order;
  2. --jobs 1 over the same packages in another order;
  3. --jobs 3;
  4. --check --isolate of the same packages: a child process of their own for each.
Every package must get the same report from each (but for its location and the time taken): a
crash, hang or exit fails that package alone, and nothing a package leaves reaches the next. No
run may leave a run folder or a library copy behind. The four runs go side by side."""
import glob
import json
import os
import random
import shutil
import sys
import tempfile
import threading

from report_run import Inspector, fixture_arguments, report_problems

# Long enough for a sound package on a loaded machine; the hanging one waits it out.
TIME_LIMIT = 15
MISBEHAVING = {"CrashEntry.dll": "crashed", "HangEntry.dll": "hung", "ExitEntry.dll": "exited"}
STICKY = ["StickyEntry.dll", "Sticky2.dll", "PinningEntry.dll"]


def packages(args):
    """name: the file or folder to copy for it."""
    found = {name: os.path.join(args.bin, name)
             for name in ["FaultNone.dll", "EarlyRecords.dll", "DesignTime.dll", "StickyEntry.dll",
                          "PinningEntry.dll", *MISBEHAVING]}
    found["Sticky2.dll"] = os.path.join(args.bin, "StickyEntry.dll")
    for kind in ("zip", "folder"):
        found[f"Swatch-{kind}.tarn_plugin"] = os.path.join(args.examples, kind, "Swatch.tarn_plugin")
    found["Swatch.qzx"] = os.path.join(args.examples, "qzx", "Swatch.qzx")
    return found


def lay_out(top, sources, order):
    """Each package in a folder of its own whose number gives its place in the scan's order."""
    for place, name in enumerate(order):
        folder = os.path.join(top, f"{place:02}")
        os.makedirs(folder)
        if os.path.isdir(sources[name]):
            shutil.copytree(sources[name], os.path.join(folder, name))
        else:
            shutil.copy(sources[name], os.path.join(folder, name))


def normalised(report):
    """The report without what differs from run to run: the folder it was laid out in and the
    time taken; keyed by the package's name."""
    location = report["location"]
    folder = location[:location.rfind("\\") + 1]
    report.get("isolation", {}).pop("milliseconds", None)
    text = json.dumps(report, sort_keys=True).replace(json.dumps(folder)[1:-1], "<folder>\\\\")
    return location[len(folder):], json.loads(text)


def main():
    args = fixture_arguments()
    sources = packages(args)
    names = sorted(sources)
    shuffled = names[:]
    random.Random(7).shuffle(shuffled)
    # In either order a sticky plug-in runs in the worker that ran the other sticky one before it,
    # and the crashing, hanging and exiting ones come amid sound packages.
    orders = {"given": names, "shuffled": shuffled}

    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        runs = {}
        for label, order, extra in [("--jobs 1", "given", ["--jobs", "1"]),
                                    ("--jobs 1, shuffled", "shuffled", ["--jobs", "1"]),
                                    ("--jobs 3", "given", ["--jobs", "3"]),
                                    ("--check --isolate", "given", None)]:
            place = os.path.join(scratch, f"run{len(runs)}")
            top = os.path.join(place, "packages")
            lay_out(top, sources, orders[order])
            inspector = Inspector(args, place)
            if extra is None:
                locations = sorted(glob.glob(os.path.join(top, "*", "*")))
                arguments = ["--check", "--isolate", *map(inspector.windows, locations)]
            else:
                arguments = ["--scan", inspector.windows(top), "--cache",
                             inspector.windows(os.path.join(place, "cache.json")), *extra]
            runs[label] = (inspector, arguments + ["--timeout", str(TIME_LIMIT), "--json"], {})

        def run(label):
            inspector, arguments, result = runs[label]
            result["run"] = inspector.run(*arguments)

        threads = [threading.Thread(target=run, args=(label,)) for label in runs]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

        reports = {}
        for label, (inspector, _, result) in runs.items():
            ran = result["run"]
            reports[label] = dict(normalised(json.loads(line)) for line in ran.stdout.splitlines())
            if sorted(reports[label]) != names or ran.returncode != 1:
                problems.append(f"{label}: exit status {ran.returncode}, reports for {sorted(reports[label])}\n"
                                f"{ran.stderr}")
            if "leak:" in ran.stderr:
                problems.append(f"{label}: {ran.stderr}")
            left = glob.glob(os.path.join(inspector.temp, "portage-inspect-*"))
            if left:
                problems.append(f"{label}: left behind {left}")

        first = reports["--jobs 1"]
        for name in names:
            report = first.get(name, {})
            outcome = MISBEHAVING.get(name, "completed")
            if report.get("isolation", {}).get("outcome") != outcome or \
                    report.get("verdict", {}).get("passed") != (name not in MISBEHAVING):
                problems.append(f"{name}: {report.get('isolation')}, {report.get('verdict')}")
            if name in STICKY:
                classes = [c["Name"] for d in report.get("definitions", []) for c in d.get("classes", [])]
                if classes != ["StickyFresh"]:
                    problems.append(f"{name} met what an earlier package left: classes {classes}")
            for label, other in reports.items():
                if other.get(name) != report:
                    problems.append(f"{name}: the report of {label} differs from that of --jobs 1:\n"
                                    f"  {json.dumps(other.get(name), sort_keys=True)[:3000]}\n"
                                    f"  {json.dumps(report, sort_keys=True)[:3000]}")
    return report_problems(problems)


if __name__ == "__main__":
    sys.exit(main())
