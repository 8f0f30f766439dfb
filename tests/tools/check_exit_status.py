#!/usr/bin/python3
"""Runs portage-inspect under Wine where it must not exit 0 and checks the exact exit status and
the message on standard error: 2 with a message naming the fault for a bad command line, 2 with "cannot load
Portage.dll" when the program stands in a folder without Portage.dll (nothing on standard output
in either case), and 3 with a "leak:" line when --check-leaks finds a host string that a plug-in
never released (the report itself is still printed)."""
import argparse
import os
import shutil
import sys
import tempfile

from report_run import Inspector, add_arguments


def main():
    parser = argparse.ArgumentParser()
    add_arguments(parser)
    parser.add_argument("--library", required=True, help="a fixture plug-in that loads")
    parser.add_argument("--leaky", required=True, help="a fixture plug-in that leaks a host string")
    args = parser.parse_args()

    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        library = inspector.windows(args.library)
        alone = os.path.join(scratch, "alone")
        os.makedirs(alone)
        lone_copy = shutil.copy(args.inspector, alone)
        cases = [
            ("unknown option", ["--bogus"], None, "--bogus"),
            ("no path", [], None, "PATH"),
            ("two paths", [library, library], None, "one PATH at a time"),
            ("--self with a path", ["--self", library], None, "--self takes no PATH"),
            ("--icons without a folder", [library, "--icons"], None, "--icons"),
            ("--self with --html", ["--self", "--html", "page.html"], None, "--html cannot be used with --self"),
            ("no Portage.dll beside it", [library, "--json"], lone_copy, "cannot load Portage.dll"),
            ("--self without Portage.dll", ["--self"], lone_copy, "cannot load Portage.dll"),
        ]
        for label, arguments, program, message in cases:
            run = inspector.run(*arguments, program=program)
            if run.returncode != 2 or message not in run.stderr or run.stdout:
                problems.append(f"{label}: exit status {run.returncode}, output {run.stdout!r}, "
                                f"errors {run.stderr!r}")
        leaky = inspector.windows(args.leaky)
        for label, arguments, status in [("leak checked", ["--check-leaks"], 3),
                                         ("leak not checked", [], 0)]:
            run = inspector.run(leaky, "--json", *arguments)
            if run.returncode != status or ("leak: " in run.stderr) != (status == 3) \
                    or '"loaded":true' not in run.stdout:
                problems.append(f"{label}: exit status {run.returncode}, output {run.stdout!r}, "
                                f"errors {run.stderr!r}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
