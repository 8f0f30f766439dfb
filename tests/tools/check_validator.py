#!/usr/bin/python3
"""Runs portage-inspect --check under Wine over a table of fixture packages and libraries, each
made with one fault, and the example packages, which pass everything: every fixture must fail
exactly its check with its message and nothing else, and the checks that depend on a failed one
must be skipped, naming it, not passed. The JSON reports (one per line), the text form and the
JUnit file written in the same run are compared with each other and with the table; the text
form must give each path's verdict and end in the verdict of all, --strict must turn a failed
warning into a failing verdict, and the exit status must follow the verdict."""
import argparse
import json
import os
import re
import shutil
import struct
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from report_run import Inspector, add_arguments, documented_checks

# The severities are those docs/checks.md documents (check_check_list.py holds the registry to it).
ERROR_CHECKS, WARNING_CHECKS = set(), set()

# What runs on what a library made of the host once it loaded, and so cannot run without one.
ON_LOADED = ["records.version", "registration.misuse", "declarations.parse", "names.utf8", "load.asserts",
             "load.exceptions", "instances.lifecycle", "definitions.content"]
# The checks that cannot run once a check failed (for a package of one library).
DEPENDING = {
    "package.win32-library": ["library.format", "library.imports", "library.entry", "library.loads"] + ON_LOADED,
    "library.format": ["library.imports", "library.entry", "library.loads"] + ON_LOADED,
    "library.imports": ["library.loads"] + ON_LOADED,
    "library.entry": ["library.loads"] + ON_LOADED,
    "library.loads": ON_LOADED,
}
CHECK_LINE = re.compile(r"^  (pass|FAIL|skip) +(error|warning|info) +(\S+) +(.*)$")


def damaged_copies(examples, scratch):
    """The example zip package with its end record pointing its central directory past the end of
    the file, and the example volume cut short by 100 bytes."""
    with open(os.path.join(examples, "zip", "Swatch.tarn_plugin"), "rb") as source:
        archive = bytearray(source.read())
    end = archive.rfind(b"PK\x05\x06")
    struct.pack_into("<I", archive, end + 16, len(archive))
    zip_path = os.path.join(scratch, "Damaged.tarn_plugin")
    with open(zip_path, "wb") as out:
        out.write(archive)
    with open(os.path.join(examples, "qzx", "Swatch.qzx"), "rb") as source:
        volume = source.read()
    volume_path = os.path.join(scratch, "Short.qzx")
    with open(volume_path, "wb") as out:
        out.write(volume[:-100])
    return zip_path, volume_path


def cases(bin_dir, packages, examples, volumes, scratch):
    """Rows of (label, the kind the report names or None for no package, path, the message each
    failing check must hold)."""
    def library(name):
        return os.path.join(bin_dir, name + ".dll")

    def package(name):
        return os.path.join(packages, name + ".tarn_plugin")

    damaged_zip, short_volume = damaged_copies(examples, scratch)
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
        ("no plug-in folder", "folder", package("NoPluginFolder"),
         {"package.recognised": '"NoPluginFolder.tarn_plugin" is no plug-in package'}),
        ("a volume whose folders are no plug-in folders", "volume", os.path.join(volumes, "v3.qzx"),
         {"package.win32-library": 'the plug-in folder "alpha" has no "Build Resources" folder'}),
        ("a zip package whose directory runs past its end", "zip", damaged_zip,
         {"package.recognised": '"Damaged.tarn_plugin" does not open as a zip package (the zip archive is '
                                "damaged: its central directory runs past the end of the file)"}),
        ("a volume cut short by 100 bytes", "volume", short_volume,
         {"volume.structure": "the volume is damaged (make the package again): the block at"}),
    ]


def expected_skips(kind, failed):
    """The checks a report must skip, by the checks whose failure each must name."""
    if "package.recognised" in failed:
        return None  # every other check, for want of a package
    skips = {"instances.lifecycle": None}  # without --instances
    if kind != "volume":
        skips["volume.structure"] = None
    for check in failed:
        for later in DEPENDING.get(check, []):
            skips.setdefault(later, check)
            skips[later] = skips[later] or check
    return skips


def honest_problems(label, kind, checks):
    """What is wrong with a report's skips: a check that could not run and passed, or one skipped
    without naming the failed check it needed."""
    problems = []
    outcomes = {check["id"]: check for check in checks}
    failed = [check["id"] for check in checks if check["outcome"] == "fail"]
    skips = expected_skips(kind, failed)
    if skips is None:
        skips = {check["id"]: "package.recognised" for check in checks if check["id"] != "package.recognised"}
    for check in checks:
        if check["outcome"] == "skip" and check["id"] not in skips:
            problems.append(f"{label}: {check['id']} skipped: {check['message']}")
    for check, cause in skips.items():
        found = outcomes.get(check, {})
        if found.get("outcome") != "skip":
            problems.append(f"{label}: {check} is {found.get('outcome')} although it could not run")
        elif cause and f"{cause} failed" not in found["message"]:
            problems.append(f"{label}: {check} skipped for {found['message']!r}, not naming {cause}")
    return problems


def text_checks(stdout, locations):
    """The text form of --check: per path its check lines as {id: (outcome, message)} and its verdict
    line, and the last line."""
    blocks, current = [], None
    lines = stdout.splitlines()
    for line in lines[:-1]:
        match = CHECK_LINE.match(line)
        if match and current is not None:
            current[0][match.group(3)] = (match.group(1).lower(), match.group(4))
        elif len(blocks) < len(locations) and line.startswith(locations[len(blocks)] + ": ") and \
                (current is None or current[1] is not None):
            current = [{}, None]
            blocks.append(current)
        elif current is not None and line.startswith(locations[len(blocks) - 1] + ": "):
            current[1] = line[len(locations[len(blocks) - 1]) + 2:]
    return blocks, lines[-1] if lines else ""


def verdict_text(errors, warnings, strict=False):
    def counted(count, noun):
        return f"{count} {noun}" + ("" if count == 1 else "s")
    if errors == 0 and (warnings == 0 or not strict):
        return "PASS" if warnings == 0 else f"PASS with {counted(warnings, 'warning')}"
    return f"FAIL: {counted(errors, 'error')}, {counted(warnings, 'warning')}"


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
    for check, severity, _, _ in documented_checks(args.doc):
        {"error": ERROR_CHECKS, "warning": WARNING_CHECKS}.get(severity, set()).add(check)

    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        table = cases(args.bin, args.packages, args.examples, args.volumes, scratch)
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
        text_run = inspector.run("--check", *locations, errors="replace")
        blocks, last_line = text_checks(text_run.stdout, locations)
        if len(blocks) != len(table):
            problems.append(f"the text form has {len(blocks)} blocks for {len(table)} paths: {text_run.stdout!r}")
            blocks = [({}, None)] * len(table)
        root = ElementTree.parse(junit).getroot()
        suites = root.findall("testsuite")
        if len(suites) != len(table):
            problems.append(f"{len(suites)} test suites for {len(table)} paths")
            suites = [None] * len(table)
        any_error = False
        all_errors = all_warnings = all_skipped = 0
        for (label, kind, path, expected), location, report, suite, (lines, path_verdict) in \
                zip(table, locations, reports, suites, blocks):
            if report["kind"] != kind:
                problems.append(f"{label}: kind {report['kind']}")
            failed = {check["id"]: check["message"] for check in report["checks"] if check["outcome"] == "fail"}
            if sorted(failed) != sorted(expected):
                problems.append(f"{label}: failed {sorted(failed)} instead of {sorted(expected)}: {failed}")
            for check, text in expected.items():
                if text not in failed.get(check, ""):
                    problems.append(f"{label}: {check} says {failed.get(check)!r}, not {text!r}")
            problems += honest_problems(label, kind, report["checks"])
            errors, warnings = verdict(failed)
            skipped = sum(1 for check in report["checks"] if check["outcome"] == "skip")
            all_errors, all_warnings, all_skipped = all_errors + errors, all_warnings + warnings, \
                all_skipped + skipped
            any_error = any_error or errors > 0
            wanted = {"passed": errors == 0, "errors": errors, "warnings": warnings, "strict": False,
                      "text": verdict_text(errors, warnings)}
            if report["verdict"] != wanted or report["schemaVersion"] != 2 or report["location"] != location:
                problems.append(f"{label}: verdict {report['verdict']}, schema {report['schemaVersion']}")
            if lines != {check["id"]: (check["outcome"], check["message"]) for check in report["checks"]} or \
                    path_verdict != wanted["text"]:
                problems.append(f"{label}: the text form says {lines} and {path_verdict!r}")
            if suite is None:
                continue
            cases_seen = suite.findall("testcase")
            if suite.get("name") != location or [case.get("name") for case in cases_seen] != \
                    [check["id"] for check in report["checks"]]:
                problems.append(f"{label}: JUnit suite {suite.get('name')} with "
                                f"{[case.get('name') for case in cases_seen]}")
            if {case.get("classname") for case in cases_seen} != {os.path.basename(path)} or \
                    not all(float(element.get("time", "-1")) >= 0 for element in [suite] + cases_seen):
                problems.append(f"{label}: JUnit cases named {[case.attrib for case in cases_seen]}")
            if (suite.get("tests"), suite.get("skipped")) != (str(len(report["checks"])), str(skipped)):
                problems.append(f"{label}: JUnit counts {suite.attrib} for {skipped} skipped checks")
            for case, check in zip(cases_seen, report["checks"]):
                failure, skipped = case.find("failure"), case.find("skipped")
                counted = check["outcome"] == "fail" and check["id"] in ERROR_CHECKS
                if (failure is not None) != counted or (skipped is not None) != (check["outcome"] == "skip"):
                    problems.append(f"{label}: JUnit case {check['id']} does not match {check}")
                elif counted and failure.get("message") != check["message"]:
                    problems.append(f"{label}: JUnit message {failure.get('message')!r}")
                elif skipped is not None and skipped.get("message") != check["message"]:
                    problems.append(f"{label}: JUnit skip message {skipped.get('message')!r}")
            if suite.get("failures") != str(errors):
                problems.append(f"{label}: JUnit failures {suite.get('failures')} instead of {errors}")
        if run.returncode != (1 if any_error else 0) or text_run.returncode != run.returncode:
            problems.append(f"exit status {run.returncode}, {text_run.returncode} in text, for the whole table")
        overall = verdict_text(all_errors, all_warnings)
        if last_line != overall:
            problems.append(f"the text form ends in {last_line!r}, not {overall!r}")
        if (root.get("tests"), root.get("failures"), root.get("skipped")) != \
                (str(sum(len(report["checks"]) for report in reports)), str(all_errors), str(all_skipped)) or \
                float(root.get("time", "-1")) < 0:
            problems.append(f"JUnit totals {root.attrib} for {all_errors} errors and {all_skipped} skipped")

        # The text form and the exit status: a failed warning passes unless --strict.
        help_package = locations[[label for label, _, _, _ in table].index("a Help folder without its page")]
        for arguments, status, last in [([], 0, "PASS with 1 warning"), (["--strict"], 1, "FAIL: 0 errors, 1 warning")]:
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
        failed = [{check["id"]: check["message"] for check in report["checks"]
                   if check["outcome"] != "pass" and check["id"] != "volume.structure"} for report in reports]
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
