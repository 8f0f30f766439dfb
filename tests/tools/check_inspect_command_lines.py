#!/usr/bin/python3
"""The inspector's command line as a person types it, through scripts/inspect:

- every `scripts/inspect ...` line of the README, with the example and fixture packages put in
  for PATH, OLD.json, FOLDER and the other placeholders: with all its optional parts, with none,
  and with its arguments in the reverse order; exit status 0 for packages that pass and 1 for one
  that fails (NotALibrary.dll), as the README's table says;
- options before and after the paths give the same output;
- -h/--help/--version, and toolVersion in every JSON report;
- every bad command line and bad output place: exit status 2 and a message naming the fault;
- Windows' error texts with their inserts filled (no "%1");
- --only/--skip (left-out checks are skip, count in no verdict, are skipped in JUnit), --quiet,
  --color with NO_COLOR, and a crash in process (exit status 4 with the crash named) against
  isolation by default for --check;
- no CR in any output.

    check_inspect_command_lines.py --scripts DIR --package PKG --bin DIR --readme README.md --version X.Y.Z
(TARN_BUILD_DIR names the build the scripts run.)"""
import argparse
import json
import os
import re
import shutil
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

from check_command_lines import Script, check_help_lines, check_refusals, expect, problems

# The options whose next argument is their value; every other argument is a flag or a path.
VALUED = {"--junit", "--diff", "--scan", "--cache", "--jobs", "--only", "--skip", "--timeout", "--icons",
          "--render", "--color", "--html", "--shard", "--merge-junit", "--forget"}


def readme_lines(path):
    """The argument lists of the README's `scripts/inspect` lines, as lists of (word, optional group)."""
    lines = []
    with open(path, encoding="utf-8") as readme:
        for line in readme:
            found = re.match(r"^\s+scripts/inspect(.*?)(#.*)?$", line)
            if not found:
                continue
            words, group, groups = [], None, 0
            for word in found.group(1).split():
                if word.startswith("["):
                    groups += 1
                    group, word = groups, word[1:]
                closes = word.endswith("]")
                words.append((word.rstrip("]"), group))
                if closes:
                    group = None
            lines.append(words)
    return lines


def grouped(arguments):
    """The arguments in units that keep an option with its value."""
    units, i = [], 0
    while i < len(arguments):
        take = 2 if arguments[i] in VALUED and i + 1 < len(arguments) else 1
        units.append(arguments[i:i + take])
        i += take
    return units


def check_readme(inspect, readme, good, bad, scratch):
    lines = readme_lines(readme)
    expect("the README shows scripts/inspect lines for PATH, --check, --diff and --scan",
           all(any(word == needed for line in lines for word, _ in line)
               for needed in ("PATH", "--check", "--diff", "--scan")), True)
    counter = iter(range(1000))

    def filled(words, keep, values):
        out = []
        for word, group in words:
            # The bare form keeps --cache, so that no run writes the user's own scan cache.
            if group is not None and not keep and not any(w == "--cache" for w, g in words if g == group):
                continue
            if word == "FILE":
                out.append(os.path.join(scratch, f"file-{next(counter)}"))
            else:
                out.extend(values.get(word, [word]))
        return out

    for words in lines:
        for keep in (True, False):
            for values, status in ((good, 0), (bad, 1)):
                if values is bad and not any(word in ("PATH", "PATH...") for word, _ in words):
                    continue
                arguments = filled(words, keep, values)
                # From the scratch folder: a relative path of the README lands there.
                run = inspect(*arguments, status=status, cwd=scratch)
                if run.returncode == status and keep and values is good and len(grouped(arguments)) > 1:
                    reversed_arguments = [a for unit in reversed(grouped(arguments)) for a in unit]
                    inspect(*reversed_arguments, status=status, cwd=scratch)


def check_order_and_answers(inspect, package, fixture, version):
    after = inspect(package, "--json").stdout
    before = inspect("--json", package).stdout
    expect("scripts/inspect: --json before the package as after it", before, after)
    expect("scripts/inspect --json is one JSON object", after.startswith(b"{") and after.endswith(b"}\n"), True)
    expect("scripts/inspect --json alone", inspect("--json").stdout, after)
    expect("toolVersion of PATH --json", json.loads(after).get("toolVersion"), version)
    expect("toolVersion of --self --json", json.loads(inspect("--self", "--json").stdout).get("toolVersion"),
           version)
    split = inspect("--check", package, "--strict", fixture, "--quiet", status=0).stdout
    joined = inspect("--quiet", "--strict", "--check", package, fixture, status=0).stdout
    expect("--check with options between the paths as before them", split, joined)

    for arguments in (["--help"], ["-h"], ["--check", "-h"], [package, "--help"]):
        run = inspect(*arguments)
        expect(f"scripts/inspect {' '.join(arguments)}: the help, nothing on standard error",
               (run.stdout.startswith(b"Loads plug-in packages"), run.stderr), (True, b""))
    expect("scripts/inspect --version", inspect("--version").stdout.decode(), f"portage-inspect {version}\n")
    check_help_lines(inspect, ["--help"], [
        ("PATH", None), ("--check", None), ("--scan", None), ("--diff", None), ("--json", None),
        ("--strict", None), ("--junit", None), ("--isolate", None), ("--no-isolate", None),
        ("--timeout", "30"), ("--jobs", "one per processor"), ("--only", None), ("--skip", None),
        ("--quiet", None), ("--color", "auto"), ("--icons", None), ("--render", None), ("--self", None),
        ("--list-checks", None), ("--version", None)])
    help_text = inspect("--help").stdout.decode()
    expect("--help states --jobs' range and --timeout's unit",
           "1 to 31" in help_text and "seconds" in help_text, True)


def check_bad_inputs(inspect, package, fixture, scratch):
    a_file = os.path.join(scratch, "a-file")
    with open(a_file, "w") as f:
        f.write("not a folder")
    folder = os.path.join(scratch, "scan-bad")
    os.makedirs(folder)
    missing = os.path.join(scratch, "missing.json")
    check_refusals(inspect, [
        (["--frobnicate", package], ["--frobnicate"]),
        ([package, "--frobnicate"], ["--frobnicate"]),
        (["--jobs", "0", "--scan", folder], ["--jobs", "0", "1 to 31"]),
        (["--scan", folder, "--jobs", "32"], ["--jobs", "32"]),
        (["--scan", folder, "--timeout", "-1"], ["--timeout", "-1"]),
        (["--check", package, "--timeout", "5s"], ["--timeout", "5s"]),
        (["--check", package, "--timeout"], ["--timeout"]),
        (["--check", "--diff", missing, package], ["--diff", "--check"]),
        (["--self", package], ["--self", "PATH"]),
        (["--list-checks", "--strict"], ["--strict", "--list-checks"]),
        (["--scan", folder, package], ["--scan", "PATH"]),
        (["--scan", folder, "--no-isolate"], ["--no-isolate", "--scan"]),
        ([package, "--help-folder", "--isolate"], ["--help-folder", "--isolate"]),
        ([package, "--isolate", "--no-isolate"], ["--isolate", "--no-isolate"]),
        ([package, "--timeout", "5"], ["--timeout", "--isolate"]),
        (["--check", package, "--no-isolate", "--timeout", "5"], ["--timeout", "--no-isolate"]),
        ([package, "--jobs", "2"], ["--jobs", "--scan"]),
        (["--check", package, "--icons", scratch], ["--icons", "--check"]),
        (["--check"], ["--check", "PATH"]),
        ([package, fixture], ["one PATH", "--check"]),
        (["--check", package, "--only", "library.nonsense"], ["library.nonsense", "--list-checks"]),
        (["--check", package, "--skip", "library.format,bogus"], ["bogus"]),
        ([package, "--json", "--quiet"], ["--quiet", "--json"]),
        ([package, "--color", "sometimes"], ["--color", "sometimes"]),
        ([package, "--icons", a_file], ["--icons", "a-file", "is a file"]),
        ([package, "--render", os.path.join(a_file, "under")], ["--render", "under"]),
        ([package, "--icons", "/proc/no-icons-here"], ["--icons", "no-icons-here"]),
        ([package, "--diff", missing], ["missing.json"]),
        (["--scan", os.path.join(scratch, "no-such-folder")], ["no-such-folder", "no folder"]),
        (["--check", package, "--junit", "/proc/no-junit.xml"], ["no-junit.xml"]),
        (["--scan", ""], ["--scan", "empty name"]),
        (["--diff", "", package], ["--diff", "empty name"]),
        ([package, "--html", ""], ["--html", "empty name"]),
        (["--merge-junit", "", missing], ["--merge-junit", "empty name"]),
    ])
    for place in (a_file, os.path.join(a_file, "under")):
        expect(f"nothing written for a refused {place}", os.path.isfile(a_file) and not os.path.isdir(place), True)


def check_selection_and_style(inspect, package, fixture, failing, scratch):
    junit = os.path.join(scratch, "skip.xml")
    run = inspect("--check", failing, "--skip", "library.format", "--json", "--junit", junit, status=0)
    report = json.loads(run.stdout.splitlines()[0])
    checks = {c["id"]: c for c in report["checks"]}
    expect("--skip: the check left out", (checks["library.format"]["outcome"], checks["library.format"]["message"]),
           ("skip", "not selected (--skip)"))
    expect("--skip: the verdict without it", report["verdict"]["passed"], True)
    case = next(c for c in ElementTree.parse(junit).iter("testcase") if c.get("name") == "library.format")
    expect("--skip: JUnit marks the check skipped", case.find("skipped") is not None, True)

    run = inspect("--check", fixture, "--only", "library.format,library.entry", "--json", status=0)
    outcomes = {c["id"]: c["outcome"] for c in json.loads(run.stdout)["checks"]}
    expect("--only: the checks named ran and passed", (outcomes["library.format"], outcomes["library.entry"]),
           ("pass", "pass"))
    expect("--only: every other check is skip", {o for i, o in outcomes.items()
                                                 if i not in ("library.format", "library.entry")}, {"skip"})

    quiet = inspect("--check", package, failing, "--quiet", status=1).stdout.decode().splitlines()
    expect("--quiet: the failing package and its failed check, no other check, the verdict last",
           (quiet[0].endswith("NotALibrary.dll: library"), quiet[1].split()[:3],
            [line for line in quiet if line.split()[0] in ("pass", "skip")], quiet[-1].startswith("FAIL:")),
           (True, ["FAIL", "error", "library.format"], [], True))
    expect("--quiet: the passing package is not named", any("Swatch" in line for line in quiet), False)
    single = inspect(failing, "--quiet", status=1).stdout.decode().splitlines()
    expect("PATH --quiet: the failed checks and the verdict alone",
           ([line.split()[:1] for line in single[1:-1]], single[-1].startswith("FAIL:")), ([["FAIL"]], True))
    folder = os.path.join(scratch, "quiet-scan")
    os.makedirs(folder)
    shutil.copy(package, folder)
    shutil.copy(failing, folder)
    rows = inspect("--scan", folder, "--quiet", "--cache", os.path.join(scratch, "quiet-cache.json"),
                   status=1).stdout.decode().splitlines()
    expect("--scan --quiet: the failed package's row, not the passing one's",
           ([row.split()[0] for row in rows if row.endswith(".dll") or row.endswith(".tarn_plugin")],
            rows[-1].startswith("FAIL:")), (["FAIL"], True))

    plain = inspect("--check", package).stdout
    coloured = inspect("--check", package, "--color", "always", env={"NO_COLOR": "1"}).stdout
    expect("--color auto on a pipe: no colour", b"\x1b[" in plain, False)
    expect("--color always: colour, despite NO_COLOR", b"\x1b[32mpass\x1b[0m" in coloured, True)
    expect("--color always: the words stay", re.sub(rb"\x1b\[[0-9;]*m", b"", coloured), plain)


def check_windows_texts(inspect, failing):
    """Windows' texts come with their inserts filled: the failed load names the library."""
    for arguments in ([failing], [failing, "--json"]):
        run = inspect(*arguments, status=1)
        expect(f"{' '.join(arguments)}: the load error names the library, no %1",
               (b"%1" in run.stdout, b"NotALibrary.dll." in run.stdout),
               (False, True))


def check_crashes(inspect, crashing, throwing):
    """A crash in process, and a C++ exception the plug-in does not catch (its runtime's
    std::terminate and abort, which would end with the status 3 of --check-leaks), end with 4 and
    say what happened."""
    said = {crashing: ("access violation", "0xC0000005", "CrashEntry.dll", "offset 0x", "run with --isolate"),
            throwing: ("std::runtime_error", "thrown by ThrowEntry's entry", "through abort",
                       "run with --isolate")}
    for library, words in said.items():
        for arguments in ([library], ["--check", "--no-isolate", library], [library, "--check-leaks"]):
            run = inspect(*arguments, status=4)
            errors = run.stderr.decode(errors="replace")
            for word in words:
                if word not in errors:
                    problems.append(f"{' '.join(arguments)}: {word!r} not named in {errors!r}")
    isolated = inspect("--check", crashing, status=1).stdout.decode()
    expect("--check isolates by default: the crash fails run.completes",
           "FAIL  error    run.completes" in isolated and "access violation" in isolated, True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--package", required=True, help="the example zip package")
    parser.add_argument("--bin", required=True, help="the folder of the fixture plug-ins")
    parser.add_argument("--readme", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    inspect = Script(os.path.join(args.scripts, "inspect"))
    fixture = os.path.join(args.bin, "FaultNone.dll")
    failing = os.path.join(args.bin, "NotALibrary.dll")
    with tempfile.TemporaryDirectory() as scratch:
        saved = os.path.join(scratch, "saved.json")
        with open(saved, "wb") as out:
            out.write(inspect(args.package, "--json").stdout)
        scan = os.path.join(scratch, "scan")
        os.makedirs(scan)
        shutil.copy(args.package, scan)
        shutil.copy(fixture, scan)
        shard_junit = os.path.join(scratch, "shard.xml")
        inspect("--check", args.package, "--junit", shard_junit, status=0)
        good = {"PATH": [args.package], "PATH...": [args.package, fixture], "OLD.json": [saved],
                "FOLDER": [scan], "N": ["2"], "ID,...": ["help.present,palette.bitmaps"], "K/N": ["1/2"],
                "OUT": [os.path.join(scratch, "merged.xml")], "IN...": [shard_junit, shard_junit]}
        bad = {**good, "PATH": [failing], "PATH...": [args.package, failing]}
        check_readme(inspect, args.readme, good, bad, scratch)
        check_order_and_answers(inspect, args.package, fixture, args.version)
        check_bad_inputs(inspect, args.package, fixture, scratch)
        check_selection_and_style(inspect, args.package, fixture, failing, scratch)
        check_windows_texts(inspect, failing)
        check_crashes(inspect, os.path.join(args.bin, "CrashEntry.dll"), os.path.join(args.bin, "ThrowEntry.dll"))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
