#!/usr/bin/python3
"""Runs portage-inspect --check --isolate under Wine over plug-ins that crash in their entry (a
bare library, and the same inside a zip package, where it is loaded from a temporary copy), hang
in their entry, and end the process, beside clean ones (and one whose class constructor crashes,
which only --instances reaches): each misbehaving one must fail the check
"run.completes" naming what happened (the exception, the faulting module and its offset; the time
limit; the exit status) with every other check skipped, the clean ones must pass, the run must
give every report and the JUnit file, and no child's temporary folder may stay behind."""
import glob
import json
import os
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

from report_run import Inspector, fixture_arguments, report_problems

# Long enough for a sound package on a loaded machine; the hanging one waits it out.
TIME_LIMIT = 15


def main():
    args = fixture_arguments()

    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        library = lambda name: os.path.join(args.bin, name + ".dll")
        crash_package = os.path.join(scratch, "Crash.tarn_plugin")
        with zipfile.ZipFile(crash_package, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.write(library("CrashEntry"), "Crash/Build Resources/Windows/CrashEntry.dll")
        # label, path, isolation outcome, texts the message of run.completes must hold
        table = [
            ("a crash in the entry", library("CrashEntry"), "crashed",
             ["access violation (0xC0000005) writing 0x00000000 in CrashEntry.dll at offset 0x"]),
            ("a crash in a copy from a zip package", crash_package, "crashed",
             ["access violation (0xC0000005)", "in CrashEntry.dll (loaded as qzx", ".tmp) at offset 0x"]),
            ("a hang in the entry", library("HangEntry"), "hung",
             [f"did not finish within the time limit of {TIME_LIMIT} seconds"]),
            ("ExitProcess in the entry", library("ExitEntry"), "exited", ["exit status 7", "ExitProcess"]),
            ("a clean library", library("FaultNone"), "completed", None),
            ("a class whose constructor crashes, not instantiated", library("CrashConstructor"), "completed",
             None),
            ("the example zip package", os.path.join(args.examples, "zip", "Swatch.tarn_plugin"), "completed",
             None),
        ]
        locations = [inspector.windows(path) for _, path, _, _ in table]
        junit = os.path.join(scratch, "checks.xml")
        run = inspector.run("--check", "--isolate", "--timeout", str(TIME_LIMIT), "--json", "--junit",
                            inspector.windows(junit), *locations)
        reports = [json.loads(line) for line in run.stdout.splitlines()]
        if len(reports) != len(table):
            print(f"{len(reports)} reports for {len(table)} paths; exit status {run.returncode}\n{run.stderr}")
            return 1
        for (label, _, outcome, texts), location, report in zip(table, locations, reports):
            isolation = report.get("isolation", {})
            failed = {c["id"]: c["message"] for c in report["checks"] if c["outcome"] == "fail"}
            if report["location"] != location or isolation.get("outcome") != outcome:
                problems.append(f"{label}: {report['location']} isolation {isolation}")
            if texts is None:
                if failed or not report["verdict"]["passed"]:
                    problems.append(f"{label}: failed {failed}")
                continue
            skipped = [c["id"] for c in report["checks"] if c["outcome"] == "skip"]
            if list(failed) != ["run.completes"] or len(skipped) != len(report["checks"]) - 1:
                problems.append(f"{label}: failed {failed}, skipped {skipped}")
            for text in texts:
                if text not in failed.get("run.completes", ""):
                    problems.append(f"{label}: {failed.get('run.completes')!r} does not say {text!r}")
            if report["verdict"]["passed"]:
                problems.append(f"{label}: the verdict passed")
        crashed = reports[0]["isolation"]
        if crashed.get("module") != "CrashEntry.dll" or crashed.get("exceptionCode") != "0xC0000005" or \
                not crashed.get("offset", "").startswith("0x"):
            problems.append(f"the crash's details: {crashed}")
        suites = ElementTree.parse(junit).getroot().findall("testsuite")
        failing = [suite.get("name") for suite in suites if suite.get("failures") != "0"]
        if failing != locations[:4]:
            problems.append(f"JUnit suites failing: {failing}")
        if run.returncode != 1:
            problems.append(f"exit status {run.returncode}")
        left = glob.glob(os.path.join(inspector.temp, "portage-inspect-*"))
        if left:
            problems.append(f"children's temporary folders left behind: {left}")

        # The constructor that crashes runs only when an instance is made.
        made = inspector.run("--isolate", "--instances", "--json", locations[5])
        report = json.loads(made.stdout) if made.stdout.strip() else {}
        message = next((c["message"] for c in report.get("checks", []) if c["id"] == "run.completes"), "")
        if made.returncode != 1 or report.get("isolation", {}).get("outcome") != "crashed" or \
                "access violation (0xC0000005) writing 0x00000000 in CrashConstructor.dll" not in message:
            problems.append(f"--instances on a crashing constructor: exit status {made.returncode}, {message!r}")

        # The text form of one isolated path, and command lines that isolation refuses.
        text = inspector.run("--isolate", locations[0])
        if text.returncode != 1 or "run.completes" not in text.stdout or "access violation" not in text.stdout:
            problems.append(f"--isolate PATH: exit status {text.returncode}, output {text.stdout[-400:]!r}")
        for arguments, named in ((["--isolate", "--help-folder", locations[4]], "--help-folder"),
                                 (["--timeout", "5", locations[4]], "--timeout needs"),
                                 (["--isolate", "--timeout", "0", locations[4]], "--timeout: Value 0")):
            usage = inspector.run(*arguments)
            if usage.returncode != 2 or named not in usage.stderr:
                problems.append(f"{arguments}: exit status {usage.returncode}, errors {usage.stderr!r}")
    return report_problems(problems)


if __name__ == "__main__":
    sys.exit(main())
