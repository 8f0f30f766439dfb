#!/usr/bin/python3
"""Runs portage-inspect --scan under Wine over a folder of packages (the example as a zip and as a
folder package, one more zip in a subfolder, clean and misbehaving bare libraries, and a file that
is no package), several times with one cache file:
  1. a cold scan: every package reported once, the crashing, hanging and exiting ones failed and
     every other one passed, the summary table and the JUnit file for all of them;
  2. nothing changed: everything comes from the cache (nothing is loaded), the misbehaving ones
     skipped as blocklisted with their reason;
  3. one library and one file inside the folder package changed, another library only touched:
     just the two changed are loaded again;
  4. --rescan: nothing comes from the cache, and the blocklisted ones are tried again;
  5. --strict and back: nothing is loaded, each verdict made under this run's --strict;
  6. a package renamed and another copied: both found by their bytes.
Then shards 1/4 to 4/4 of the folder, which must be disjoint and cover it, and their JUnit files
merged; two scans at once into one new cache file, which must stay valid and hold both scans'
results; damaged cache files set aside; the cache commands; and an empty folder."""
import json
import os
import shutil
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from report_run import Inspector, fixture_arguments, report_problems

# Long enough for a sound package on a loaded machine; the hanging one waits it out.
TIME_LIMIT = 15
MISBEHAVING = {"CrashEntry.dll": "crashed", "HangEntry.dll": "hung", "ExitEntry.dll": "exited"}


def touch(path):
    later = time.time() + 10
    os.utime(path, (later, later))


def change(path):
    with open(path, "ab") as file:
        file.write(b"\0")
    touch(path)


def main():
    args = fixture_arguments()

    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        top = os.path.join(scratch, "plugins")
        os.makedirs(os.path.join(top, "more"))
        shutil.copy(os.path.join(args.examples, "zip", "Swatch.tarn_plugin"), top)
        shutil.copy(os.path.join(args.examples, "zip", "Swatch.tarn_plugin"),
                    os.path.join(top, "more", "Second.tarn_plugin"))
        shutil.copytree(os.path.join(args.examples, "folder", "Swatch.tarn_plugin"),
                        os.path.join(top, "Folder.tarn_plugin"))
        for name in ["FaultNone.dll", "EarlyRecords.dll", *MISBEHAVING]:
            shutil.copy(os.path.join(args.bin, name), top)
        with open(os.path.join(top, "readme.txt"), "w") as text:
            text.write("not a package\n")
        names = sorted(["Swatch.tarn_plugin", "more\\Second.tarn_plugin", "Folder.tarn_plugin",
                        "FaultNone.dll", "EarlyRecords.dll", *MISBEHAVING], key=str.lower)
        cache = inspector.windows(os.path.join(scratch, "cache", "scan.json"))
        folder = inspector.windows(top)

        def scan(label, *extra):
            junit = os.path.join(scratch, "scan.xml")
            run = inspector.run("--scan", folder, "--cache", cache, "--timeout", str(TIME_LIMIT), "--jobs", "4",
                                "--json", "--junit", inspector.windows(junit), *extra)
            reports = {}
            for line in run.stdout.splitlines():
                report = json.loads(line)
                reports[report["location"][len(folder) + 1:]] = report
            if sorted(reports, key=str.lower) != names or run.returncode != 1:
                problems.append(f"{label}: exit status {run.returncode}, reports for {sorted(reports)}: "
                                f"{run.stderr}")
            suites = ElementTree.parse(junit).getroot().findall("testsuite")
            if len(suites) != len(names):
                problems.append(f"{label}: {len(suites)} JUnit suites")
            return reports

        def expect_loaded(label, reports, loaded):
            for name, report in reports.items():
                cached = report.get("cached", False)
                if cached == (name in loaded):
                    problems.append(f"{label}: {name} {'came from the cache' if cached else 'was loaded'}")
                outcome = MISBEHAVING.get(name, "completed")
                if report.get("isolation", {}).get("outcome") != outcome or \
                        report["verdict"]["passed"] != (name not in MISBEHAVING):
                    problems.append(f"{label}: {name}: {report.get('isolation')}, {report['verdict']}")
                blocklisted = cached and name in MISBEHAVING
                message = next((c["message"] for c in report["checks"] if c["id"] == "run.completes"), "")
                if blocklisted != message.startswith("skipped, blocklisted since it " + outcome) or \
                        report.get("blocklisted") != (outcome if blocklisted else None):
                    problems.append(f"{label}: {name}: {message!r}")

        expect_loaded("cold scan", scan("cold scan"), set(names))
        expect_loaded("unchanged", scan("unchanged"), set())
        change(os.path.join(top, "FaultNone.dll"))
        change(os.path.join(top, "Folder.tarn_plugin", "Swatch", "IDE Resources", "Help", "index.html"))
        touch(os.path.join(top, "EarlyRecords.dll"))
        expect_loaded("two changed", scan("two changed"), {"FaultNone.dll", "Folder.tarn_plugin"})
        expect_loaded("--rescan", scan("--rescan", "--rescan"), set(names))
        for strict in (True, False):
            label = "--strict" if strict else "not strict"
            reports = scan(label, *(["--strict"] if strict else []))
            if any(report.get("cached") is not True or report["verdict"]["strict"] != strict
                   for report in reports.values()):
                problems.append(f"{label}: {[(n, r.get('cached'), r['verdict']) for n, r in reports.items()]}")
        os.rename(os.path.join(top, "more", "Second.tarn_plugin"), os.path.join(top, "more", "Renamed.tarn_plugin"))
        shutil.copytree(os.path.join(top, "Folder.tarn_plugin"), os.path.join(top, "more", "Copy.tarn_plugin"))
        names = sorted([name for name in names if name != "more\\Second.tarn_plugin"] +
                       ["more\\Renamed.tarn_plugin", "more\\Copy.tarn_plugin"], key=str.lower)
        expect_loaded("renamed and copied", scan("renamed and copied"), set())

        # The summary table: a header, one line per package (a failed one followed by its reason),
        # the totals and the verdict.
        text = inspector.run("--scan", folder, "--cache", cache, "--timeout", str(TIME_LIMIT))
        lines = text.stdout.splitlines()
        rows = [line for line in lines if line.split()[:1] in (["PASS"], ["FAIL"])]
        if text.returncode != 1 or not lines or lines[0].split() != \
                ["verdict", "classes", "controls", "modules", "time", "package"] or len(rows) != len(names) or \
                not lines[-2].startswith(f"{len(names)} packages: {len(names) - 3} passed, 3 failed") or \
                f"{len(names)} from the cache (3 blocklisted)" not in lines[-2] or not lines[-1].startswith("FAIL:"):
            problems.append(f"summary: exit status {text.returncode}\n{text.stdout}")
        swatch = next((row for row in rows if row.endswith("\\Swatch.tarn_plugin")), "")
        if swatch.split()[:4] != ["PASS", "1", "2", "1"] or "cached" not in swatch:
            problems.append(f"the example's summary line: {swatch!r}")

        # Shards: each package in exactly one; their JUnit files joined hold every package once.
        seen, shard_files = [], []
        for shard in range(1, 5):
            shard_files.append(inspector.windows(os.path.join(scratch, f"shard{shard}.xml")))
            run = inspector.run("--scan", folder, "--cache", cache, "--shard", f"{shard}/4", "--json",
                                "--junit", shard_files[-1])
            mine = [json.loads(line)["location"][len(folder) + 1:] for line in run.stdout.splitlines()]
            if run.returncode != (1 if set(mine) & set(MISBEHAVING) else 0):
                problems.append(f"shard {shard}/4: exit status {run.returncode} for {mine}: {run.stderr}")
            seen += mine
        if sorted(seen, key=str.lower) != names:
            problems.append(f"shards 1/4 to 4/4 hold {sorted(seen)}")
        merged = os.path.join(scratch, "merged.xml")
        run = inspector.run("--merge-junit", inspector.windows(merged), *shard_files)
        root = ElementTree.parse(merged).getroot() if run.returncode == 0 else None
        if root is None or sorted((s.get("name")[len(folder) + 1:] for s in root.findall("testsuite")),
                                  key=str.lower) != names or \
                int(root.get("tests")) != len(root.findall("testsuite/testcase")) or \
                int(root.get("failures")) != len(root.findall("testsuite/testcase/failure")):
            problems.append(f"--merge-junit: exit status {run.returncode}: {run.stderr}")

        # Two scans at once into one new cache: both runs' results are kept.
        shared = os.path.join(scratch, "shared", "cache.json")
        halves = [os.path.join(scratch, half) for half in ("first", "second")]
        for half, packages in zip(halves, (["Swatch.tarn_plugin", "FaultNone.dll"],
                                           ["Folder.tarn_plugin", "EarlyRecords.dll"])):
            os.makedirs(half)
            for package in packages:
                (shutil.copytree if os.path.isdir(os.path.join(top, package)) else shutil.copy)(
                    os.path.join(top, package), os.path.join(half, package))
        side = Inspector(args, os.path.join(scratch, "side"))
        both = [(inspector if at == 0 else side).start("--scan", inspector.windows(half), "--cache",
                                                      inspector.windows(shared), "--rescan")
                for at, half in enumerate(halves)]
        for run in both:
            run.communicate()
            if run.returncode != 0:
                problems.append(f"two scans at once: exit status {run.returncode}")
        info = inspector.run("--cache-info", "--cache", inspector.windows(shared))
        with open(shared, encoding="utf-8") as file:
            entries = json.load(file)["entries"]
        if "entries: 4\n" not in info.stdout or len(entries) != 4:
            problems.append(f"two scans at once left {len(entries)} entries: {info.stdout}")
        again = inspector.run("--scan", inspector.windows(scratch), "--cache", inspector.windows(shared), "--json")
        if sum(json.loads(line).get("cached", False) for line in again.stdout.splitlines()) < 4:
            problems.append(f"after two scans at once, not every one of their packages is cached:\n{again.stdout}")

        # A file that is no cache is set aside with one warning, and the cache made anew.
        for label, damage in (("not JSON", "{\"cacheVersion\": 2,"), ("wrong shape", "[1, 2]"),
                              ("entries of the wrong shape", '{"cacheVersion": 2, "entries": [1]}')):
            with open(shared, "w") as file:
                file.write(damage)
            run = inspector.run("--scan", inspector.windows(halves[0]), "--cache", inspector.windows(shared))
            warnings = [line for line in run.stderr.splitlines() if "set aside" in line]
            with open(shared + ".bad") as file:
                aside = file.read()
            with open(shared, encoding="utf-8") as file:
                remade = json.load(file)
            if run.returncode != 0 or len(warnings) != 1 or aside != damage or len(remade["entries"]) != 2:
                problems.append(f"a cache {label}: exit status {run.returncode}, {run.stderr!r}, {aside!r}")

        # The cache commands: the blocklist, forgetting a folder's entries, clearing.
        info = inspector.run("--cache-info", "--cache", cache)
        listed = [line.split()[0] for line in info.stdout.splitlines() if line.startswith("  ")]
        if info.returncode != 0 or not info.stdout.startswith(f"cache: {cache}\n") or \
                "blocklisted: 3\n" not in info.stdout or sorted(listed) != sorted(MISBEHAVING.values()):
            problems.append(f"--cache-info: exit status {info.returncode}\n{info.stdout}")
        forget = inspector.run("--forget", folder + "\\more", "--cache", cache, "--cache-info")
        clear = inspector.run("--clear-cache", "--cache", cache, "--cache-info")
        if not forget.stdout.startswith(f"forgot 3 entries for {folder}\\more\n") or \
                "entries: 0\n" not in clear.stdout:
            problems.append(f"--forget and --clear-cache:\n{forget.stdout}{clear.stdout}")

        empty = os.path.join(scratch, "empty")
        os.makedirs(empty)
        run = inspector.run("--scan", inspector.windows(empty), "--cache", cache)
        if run.returncode != 1 or f"no packages found under {inspector.windows(empty)}" not in run.stderr:
            problems.append(f"an empty folder: exit status {run.returncode}, {run.stderr!r}")

        for arguments in (["--scan", folder, "--icons", scratch], ["--scan", os.path.join(folder, "missing")],
                          ["--rescan", inspector.windows(os.path.join(args.bin, "FaultNone.dll"))],
                          ["--scan", folder, "--shard", "0/4"], ["--scan", folder, "--shard", "5/4"],
                          ["--shard", "1/4", folder], ["--cache-info", folder], ["--merge-junit", merged]):
            usage = inspector.run(*arguments)
            if usage.returncode != 2:
                problems.append(f"{arguments}: exit status {usage.returncode}, errors {usage.stderr!r}")
    return report_problems(problems)


if __name__ == "__main__":
    sys.exit(main())
