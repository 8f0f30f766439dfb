#!/usr/bin/python3
"""Runs portage-inspect --check under Wine over a table of fixture packages and libraries, each
made with one fault, and the example packages, which pass everything: every fixture must fail
exactly its check with its message and nothing else. The JSON reports (one per line) and the
JUnit file written in the same run are compared with each other and with the table; the text
form must end in the verdict line, --strict must turn a failed warning into a failing verdict,
and the exit status must follow the verdict."""
import argparse
import json
import os
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from report_run import Inspector, add_arguments, documented_checks

# The severities are those docs/checks.md documents (check_check_list.py holds the registry to it).
ERROR_CHECKS, WARNING_CHECKS = set(), set()


def cases(bin_dir, packages, examples, volumes):
    """Rows of (label, the kind the report names or None for no package, path, the message each
    failing check must hold)."""
    def library(name):
        return os.path.join(bin_dir, name + ".dll")

    def package(name):
        return os.path.join(packages, name + ".tarn_plugin")

    return [
        ("the example zip package", "zip", os.path.join(examples, "zip", "Swatch.tarn_plugin"), {}),
        ("the example folder package", "folder", os.path.join(examples, "folder", "Swatch.tarn_plugin"), {}),
        ("the example volume package", "volume", os.path.join(examples, "qzx", "Swatch.qzx"), {}),
        ("a clean library", "library", library("FaultNone"), {}),
        ("a 64-bit DLL", "library", library("X64Plugin"), {"library.format": "X64Plugin.dll is a 64-bit (x64) DLL"}),
        ("a text file named like a DLL", "library", library("NotALibrary"), {"library.format": 'no "MZ" header'}),
        ("an import of a DLL that exists nowhere", "library", library("FaultMissingImport"),
         {"library.imports": 'imports "Vanished.dll", which this machine does not have'}),
        ("no entry", "library", library("NoEntry"), {"library.entry": "does not export TULEPluginMain"}),
        ("records of version 14", "library", library("Refused14"), {"records.version": "5 records were refused"}),
        ("a null record", "library", library("FaultNullRecord"), {"registration.misuse": "registration of a null record"}),
        ("an unknown superclass", "library", library("FaultUnknownSuperclass"),
         {"registration.misuse": "class FaultClass names the unknown superclass NoSuchClass"}),
        ("a declaration that does not parse", "library", library("FaultBadDeclaration"),
         {"declarations.parse": 'method "Ping( count ) As Integer" does not parse (the parameter "count" has no type)'}),
        ("a name that is not UTF-8", "library", library("FaultNotUtf8"), {"names.utf8": '"Caf\ufffd" is not valid UTF-8'}),
        ("an asserting plug-in", "library", library("FaultAsserts"),
         {"load.asserts": 'the assertion "level >= 0" failed at Faults.c:42'}),
        ("a raising plug-in", "library", library("FaultRaises"), {"load.exceptions": "let RuntimeException reach the host"}),
        ("a leaking plug-in", "library", library("FaultLeaks"), {"host.leaks": 'string "kept"'}),
        ("a plug-in registering nothing", "library", library("EmptyPlugin"), {"definitions.content": "registered nothing"}),
        ("a truncated bitmap", "folder", package("TruncatedBitmap"),
         {"palette.bitmaps": "Faults/IDE Resources/Controls Palette/128mask.bmp does not decode (pixels outside the file)"}),
        ("a Help folder without its page", "folder", package("MissingHelp"),
         {"help.present": "Faults/IDE Resources/Help has no index.html"}),
        ("no library for Win32", "folder", package("NoWindowsLibrary"),
         {"package.win32-library": 'the plug-in folder "Faults" has no library in "Build Resources/Windows"'}),
        ("no plug-in folder", None, package("NoPluginFolder"),
         {"package.recognised": '"NoPluginFolder.tarn_plugin" is no plug-in package'}),
        ("a volume whose folders are no plug-in folders", "volume", os.path.join(volumes, "v3.qzx"),
         {"package.win32-library": 'the plug-in folder "alpha" has no "Build Resources" folder'}),
    ]


def verdict(failed):
    errors = sum(1 for check in failed if check in ERROR_CHECKS)
    warnings = sum(1 for check in failed if check in WARNING_CHECKS)
    return errors, warnings


def main():
    parser = argparse.ArgumentParser()
    add_arguments(parser)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--packages", required=True)
    parser.add_argument("--examples", required=True)
    parser.add_argument("--volumes", required=True)
    parser.add_argument("--doc", required=True)
    args = parser.parse_args()
    for check, severity, _ in documented_checks(args.doc):
        {"error": ERROR_CHECKS, "warning": WARNING_CHECKS}.get(severity, set()).add(check)

    table = cases(args.bin, args.packages, args.examples, args.volumes)
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        locations = [inspector.windows(path) for _, _, path, _ in table]
        junit = os.path.join(scratch, "checks.xml")
        # A name that is not UTF-8 reaches the report as it stands; the decoding here replaces it.
        run = inspector.run("--check", "--json", "--junit", inspector.windows(junit), *locations,
                            errors="replace")
        if "leak:" in run.stderr:
            problems.append(f"left behind: {run.stderr}")
        reports = [json.loads(line) for line in run.stdout.splitlines()]
        if len(reports) != len(table):
            print(f"{len(reports)} reports for {len(table)} paths; exit status {run.returncode}\n{run.stderr}")
            return 1
        suites = ElementTree.parse(junit).getroot().findall("testsuite")
        if len(suites) != len(table):
            problems.append(f"{len(suites)} test suites for {len(table)} paths")
            suites = [None] * len(table)
        any_error = False
        for (label, kind, _, expected), location, report, suite in zip(table, locations, reports, suites):
            if report["kind"] != kind:
                problems.append(f"{label}: kind {report['kind']}")
            failed = {check["id"]: check["message"] for check in report["checks"] if check["outcome"] == "fail"}
            if sorted(failed) != sorted(expected):
                problems.append(f"{label}: failed {sorted(failed)} instead of {sorted(expected)}: {failed}")
            for check, text in expected.items():
                if text not in failed.get(check, ""):
                    problems.append(f"{label}: {check} says {failed.get(check)!r}, not {text!r}")
            errors, warnings = verdict(failed)
            any_error = any_error or errors > 0
            wanted = {"passed": errors == 0, "errors": errors, "warnings": warnings, "strict": False,
                      "text": "PASS" if errors == 0 else f"FAIL: {errors} errors, {warnings} warnings"}
            if report["verdict"] != wanted or report["schemaVersion"] != 2 or report["location"] != location:
                problems.append(f"{label}: verdict {report['verdict']}, schema {report['schemaVersion']}")
            if suite is None:
                continue
            cases_seen = suite.findall("testcase")
            if suite.get("name") != location or [case.get("name") for case in cases_seen] != \
                    [check["id"] for check in report["checks"]]:
                problems.append(f"{label}: JUnit suite {suite.get('name')} with "
                                f"{[case.get('name') for case in cases_seen]}")
            for case, check in zip(cases_seen, report["checks"]):
                failure, skipped = case.find("failure"), case.find("skipped")
                counted = check["outcome"] == "fail" and check["id"] in ERROR_CHECKS
                if (failure is not None) != counted or (skipped is not None) != (check["outcome"] == "skip"):
                    problems.append(f"{label}: JUnit case {check['id']} does not match {check}")
                elif counted and failure.get("message") != check["message"]:
                    problems.append(f"{label}: JUnit message {failure.get('message')!r}")
            if suite.get("failures") != str(errors):
                problems.append(f"{label}: JUnit failures {suite.get('failures')} instead of {errors}")
        if run.returncode != (1 if any_error else 0):
            problems.append(f"exit status {run.returncode} for the whole table")

        # The text form and the exit status: a failed warning passes unless --strict.
        help_package = locations[[label for label, _, _, _ in table].index("a Help folder without its page")]
        for arguments, status, last in [([], 0, "PASS"), (["--strict"], 1, "FAIL: 0 errors, 1 warnings")]:
            text = inspector.run("--check", *arguments, help_package)
            lines = text.stdout.splitlines()
            if text.returncode != status or not lines or lines[-1] != last or \
                    not any(line.split()[:3] == ["FAIL", "warning", "help.present"] for line in lines):
                problems.append(f"--check {arguments}: exit status {text.returncode}, output {text.stdout!r}")
        # With --instances every class and control must give an instance; one too large gives none.
        oversized = inspector.windows(os.path.join(args.bin, "FaultOversized.dll"))
        clean = locations[[label for label, _, _, _ in table].index("a clean library")]
        run = inspector.run("--check", "--instances", "--json", clean, oversized)
        reports = [json.loads(line) for line in run.stdout.splitlines()]
        failed = [{check["id"]: check["message"] for check in report["checks"] if check["outcome"] != "pass"}
                  for report in reports]
        wanted = [{}, {"instances.lifecycle": 'class "FaultClass" gave no design-time instance: check its '
                                              "superclass, data size and constructor"}]
        if failed != wanted or run.returncode != 1:
            problems.append(f"--instances: exit status {run.returncode}, {failed}")

        # --diff against a report saved from the clean library: itself changes nothing, the build
        # naming an unknown superclass breaks.
        saved = os.path.join(scratch, "saved.json")
        with open(saved, "w", encoding="utf-8") as out:
            out.write(inspector.run(clean, "--json").stdout)
        changed = inspector.windows(os.path.join(args.bin, "FaultUnknownSuperclass.dll"))
        for path, status, text in [(clean, 0, "no API changes\n"),
                                   (changed, 1, 'breaking: class "FaultClass" superclass changed: "NoSuchClass"\n'
                                                "1 breaking, 0 compatible changes\n")]:
            diff = inspector.run(path, "--diff", inspector.windows(saved))
            if diff.returncode != status or diff.stdout != text:
                problems.append(f"--diff: exit status {diff.returncode}, output {diff.stdout!r}")
        for arguments, named in ((["--check"], "--check needs the PATH"),
                                 (["--check", "--icons", "x", help_package], "--icons cannot be used with --check"),
                                 ([clean, "--diff", inspector.windows(os.path.join(scratch, "missing.json"))],
                                  "cannot be read")):
            usage = inspector.run(*arguments)
            if usage.returncode != 2 or named not in usage.stderr:
                problems.append(f"{arguments}: exit status {usage.returncode}, errors {usage.stderr!r}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
