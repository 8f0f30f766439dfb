#!/usr/bin/python3
"""Runs portage-inspect --scan under Wine over a folder of packages (the example as a zip and as a
folder package, one more zip in a subfolder, clean and misbehaving bare libraries, and a file that
is no package), four times with one cache file:
  1. a cold scan: every package reported once, the crashing, hanging and exiting ones failed and
     every other one passed, the summary table and the JUnit file for all of them;
  2. nothing changed: everything comes from the cache (nothing is loaded), the misbehaving ones
     skipped as blocklisted with their reason;
  3. one library and one file inside the folder package touched: just those two are loaded again;
  4. --rescan: nothing comes from the cache, and the blocklisted ones are tried again."""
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
        touch(os.path.join(top, "FaultNone.dll"))
        touch(os.path.join(top, "Folder.tarn_plugin", "Swatch", "IDE Resources", "Help", "index.html"))
        expect_loaded("two touched", scan("two touched"), {"FaultNone.dll", "Folder.tarn_plugin"})
        expect_loaded("--rescan", scan("--rescan", "--rescan"), set(names))

        # The summary table: a header, one line per package (a failed one followed by its reason),
        # the totals and the verdict.
        text = inspector.run("--scan", folder, "--cache", cache, "--timeout", str(TIME_LIMIT))
        lines = text.stdout.splitlines()
        rows = [line for line in lines if line.split()[:1] in (["PASS"], ["FAIL"])]
        if text.returncode != 1 or not lines or lines[0].split() != \
                ["verdict", "classes", "controls", "modules", "time", "package"] or len(rows) != len(names) or \
                not lines[-2].startswith(f"{len(names)} packages: 5 passed, 3 failed") or \
                "8 from the cache (3 blocklisted)" not in lines[-2] or not lines[-1].startswith("FAIL:"):
            problems.append(f"summary: exit status {text.returncode}\n{text.stdout}")
        swatch = next((row for row in rows if row.endswith("\\Swatch.tarn_plugin")), "")
        if swatch.split()[:4] != ["PASS", "1", "2", "1"] or "cached" not in swatch:
            problems.append(f"the example's summary line: {swatch!r}")
        for arguments in (["--scan", folder, "--icons", scratch], ["--scan", os.path.join(folder, "missing")],
                          ["--rescan", inspector.windows(os.path.join(args.bin, "FaultNone.dll"))]):
            usage = inspector.run(*arguments)
            if usage.returncode != 2:
                problems.append(f"{arguments}: exit status {usage.returncode}, errors {usage.stderr!r}")
    return report_problems(problems)


if __name__ == "__main__":
    sys.exit(main())
