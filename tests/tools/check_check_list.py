#!/usr/bin/python3
"""The inspector's check list: --list-checks (text and --json) must list docs/checks.md's table,
row for row (IDs, severities and descriptions), and a test build whose registry has one row more
(ExtraCheck.def) must show that check in --list-checks, run it in --check with its result in the
JSON report and the JUnit file, and count it in the verdict by its severity."""
import argparse
import json
import os
import tempfile
import xml.etree.ElementTree as ElementTree

from report_run import Inspector, add_arguments, documented_checks, report_problems

EXTRA = ("test.extra-probe", "warning", "a package",
         "a check of the test build only, which fails for every bare library")


def listed(inspector, program=None):
    run = inspector.run("--list-checks", "--json", program=program)
    return [(check["id"], check["severity"], check["needs"], check["description"])
            for check in json.loads(run.stdout)], run


def main():
    parser = argparse.ArgumentParser()
    add_arguments(parser)
    parser.add_argument("--extra-inspector", required=True)
    parser.add_argument("--doc", required=True)
    parser.add_argument("--library", required=True)
    args = parser.parse_args()

    problems = []
    documented = documented_checks(args.doc)
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        checks, run = listed(inspector)
        if checks != documented:
            problems.append(f"docs/checks.md's table is not the registry's list (exit status {run.returncode}); "
                            "its rows should read:\n" +
                            "\n".join(f"| `{id}` | {severity} | {needs or '—'} | {text} |"
                                      for id, severity, needs, text in checks))
        text = inspector.run("--list-checks")
        if text.returncode != 0 or text.stdout.splitlines() != [f"{id}  {severity}  {description}"
                                                               for id, severity, _, description in checks]:
            problems.append(f"--list-checks printed {text.stdout!r}")
        for arguments in (["--list-checks", "--strict"], ["--list-checks", args.library]):
            refused = inspector.run(*arguments)
            if refused.returncode != 2:
                problems.append(f"{arguments}: exit status {refused.returncode}")

        extra, _ = listed(inspector, program=args.extra_inspector)
        if extra != checks + [EXTRA]:
            problems.append(f"the test build lists {extra[len(checks):]} after the registry's checks")
        junit = os.path.join(scratch, "extra.xml")
        location = inspector.windows(args.library)
        run = inspector.run("--check", "--json", "--junit", inspector.windows(junit), location,
                            program=args.extra_inspector)
        report = json.loads(run.stdout.splitlines()[0]) if run.stdout else {}
        last = report.get("checks", [{}])[-1]
        if [check["id"] for check in report.get("checks", [])] != [id for id, _, _, _ in checks] + [EXTRA[0]] or \
                last.get("outcome") != "fail" or last.get("severity") != "warning":
            problems.append(f"the test build's report has checks {report.get('checks')}")
        if report.get("verdict", {}).get("warnings") != 1 or run.returncode != 0:
            problems.append(f"verdict {report.get('verdict')}, exit status {run.returncode}: {run.stderr}")
        suite = ElementTree.parse(junit).getroot().find("testsuite") if os.path.exists(junit) else None
        case = suite.findall("testcase")[-1] if suite is not None else None
        out = case.find("system-out") if case is not None else None
        if case is None or case.get("name") != EXTRA[0] or out is None or \
                out.text != "warning: " + last.get("message", ""):
            problems.append("the test build's JUnit file lacks the extra check's failed warning")
    return report_problems(problems)


if __name__ == "__main__":
    raise SystemExit(main())
