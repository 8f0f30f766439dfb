#!/usr/bin/python3
"""portage-inspect PATH --diff OLD.json over real version pairs: a plug-in built again with one
change each (a method removed, one added, a constant changed, a property's type changed, a class
removed), each compared both ways with a report saved from the other, and the example package
against the fixture. The --json form must list exactly the changes of the text form, each
{element, member, change, before, after} under "breaking" or "compatible", and both must exit 1
exactly when something breaks. A file that is no saved report is refused with its reason and
exit status 2, and no combination of options with --diff may crash."""
import json
import os
import tempfile

from report_run import Inspector, fixture_arguments, report_problems

TINTER = 'class "Tinter"'
# Each version against the first: the changes from the first to it, as (breaking, element,
# member, change, before, after); the first against each version gives the reverse.
VERSIONS = {
    "VersionMethodRemoved": [(True, TINTER, 'method "Darken"', "removed",
                              "Darken( amount As Integer ) As Integer", None)],
    "VersionMethodAdded": [(False, TINTER, 'method "Lighten"', "added", None,
                            "Lighten( amount As Integer ) As Integer")],
    "VersionConstantChanged": [(True, TINTER, 'constant "kLevels"', "changed", "kLevels = 8", "kLevels = 16")],
    "VersionPropertyType": [(True, TINTER, 'property "Depth"', "type changed", "Integer", "Double")],
    "VersionClassRemoved": [(True, 'class "Legacy"', None, "removed", "Legacy", None)],
}
REVERSED = {"removed": "added", "added": "removed"}
KEYS = ["element", "member", "change", "before", "after"]


def reverse(change):
    breaking, element, member, what, before, after = change
    if what in REVERSED:
        return (what == "added", element, member, REVERSED[what], after, before)
    return (breaking, element, member, what, after, before)


def text_line(breaking, change):
    """The line of the text form for a change of the --json form."""
    where = change["element"] + (": " + change["member"] if change["member"] else "")
    line = ("breaking: " if breaking else "compatible: ") + where + " " + change["change"]
    shown = [f'"{value}"' for value in (change["before"], change["after"]) if value]
    return line + (": " + " -> ".join(shown) if shown else "")


def compare(inspector, label, path, saved, wanted=None):
    """Runs --diff in both forms; the problems found."""
    text = inspector.run(path, "--diff", saved)
    as_json = inspector.run(path, "--diff", saved, "--json")
    try:
        report = json.loads(as_json.stdout)
    except json.JSONDecodeError:
        return [f"{label}: --json printed {as_json.stdout!r} (exit status {as_json.returncode}): {as_json.stderr}"]
    problems = []
    if sorted(report) != ["breaking", "compatible", "schemaVersion", "toolVersion"] or \
            report["schemaVersion"] != 2 or \
            any(list(change) != KEYS for key in ("breaking", "compatible") for change in report[key]):
        problems.append(f"{label}: --json gave {report}")
        return problems
    lines = text.stdout.splitlines()
    for key in ("breaking", "compatible"):
        from_json = [text_line(key == "breaking", change) for change in report[key]]
        in_text = [line for line in lines if line.startswith(key + ": ")]
        if from_json != in_text:
            problems.append(f"{label}: the text form lists {in_text}, the --json form {from_json}")
    count = f"{len(report['breaking'])} breaking, {len(report['compatible'])} compatible changes"
    if lines[-1:] != [count if report["breaking"] or report["compatible"] else "no API changes"]:
        problems.append(f"{label}: the text form ends in {lines[-1:]}")
    status = 1 if report["breaking"] else 0
    if (text.returncode, as_json.returncode) != (status, status):
        problems.append(f"{label}: exit status {text.returncode} and {as_json.returncode}, not {status}")
    if wanted is not None:
        found = [(key == "breaking", c["element"], c["member"], c["change"], c["before"], c["after"])
                 for key in ("breaking", "compatible") for c in report[key]]
        if found != wanted:
            problems.append(f"{label}: changes {found} instead of {wanted}")
    return problems


def main():
    args = fixture_arguments()
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        library = {name: inspector.windows(os.path.join(args.bin, name + ".dll"))
                   for name in ["VersionFirst", *VERSIONS]}
        example = inspector.windows(os.path.join(args.examples, "zip", "Swatch.tarn_plugin"))

        def save(name, *arguments):
            path = os.path.join(scratch, name)
            with open(path, "w", encoding="utf-8") as out:
                out.write(inspector.run(*arguments).stdout)
            return inspector.windows(path)

        first = save("first.json", library["VersionFirst"], "--json")
        problems += compare(inspector, "the first version against itself", library["VersionFirst"], first, [])
        for name, changes in VERSIONS.items():
            problems += compare(inspector, f"{name} against the first", library[name], first, changes)
            saved = save(name + ".json", library[name], "--json")
            problems += compare(inspector, f"the first against {name}", library["VersionFirst"], saved,
                                [reverse(change) for change in changes])
        # Another package altogether: its every type removed, the fixture's added; a report saved
        # with --check --json (one line per package) reads as well.
        problems += compare(inspector, "the fixture against the example", library["VersionFirst"],
                            save("example.json", "--check", "--json", example))

        not_reports = {
            "not JSON": ("{", "is not JSON"),
            "an array": ("[1,2]", "holds a JSON array"),
            "another schema version": ('{"schemaVersion": 7, "location": "x", "definitions": []}',
                                       '"schemaVersion" is 7'),
            "no schema version": ("{}", '"schemaVersion" is missing'),
            "no definitions": ('{"schemaVersion": 2, "location": "x"}', 'no "definitions"'),
            "a comparison": ('{"schemaVersion": 2, "breaking": [], "compatible": []}', 'no "location"'),
            "an empty file": ("", "is not JSON"),
        }
        for label, (content, reason) in not_reports.items():
            path = os.path.join(scratch, "not-a-report.json")
            with open(path, "w", encoding="utf-8") as out:
                out.write(content)
            for json_option in ([], ["--json"]):
                run = inspector.run(library["VersionFirst"], "--diff", inspector.windows(path), *json_option)
                if run.returncode != 2 or reason not in run.stderr or "not-a-report.json" not in run.stderr or \
                        run.stdout:
                    problems.append(f"{label} {json_option}: exit status {run.returncode}, {run.stderr!r}")

        # No combination of options with --diff crashes: each ends with a comparison or a usage error.
        combinations = [["--json"], ["--strict"], ["--instances"], ["--databases"], ["--check-leaks"],
                        ["--isolate"], ["--isolate", "--json"], ["--json", "--strict", "--instances"],
                        ["--junit", inspector.windows(os.path.join(scratch, "diff.xml"))], ["--check"],
                        ["--self"], ["--help-folder"]]
        for options in combinations:
            for arguments in ([library["VersionMethodRemoved"], "--diff", first, *options],
                              [*options, "--diff", first, library["VersionMethodRemoved"]]):
                run = inspector.run(*arguments)
                if run.returncode not in (1, 2) or "nhandled" in run.stderr or \
                        (run.returncode == 1 and "Darken" not in run.stdout):
                    problems.append(f"{arguments}: exit status {run.returncode}, {run.stdout!r} {run.stderr!r}")
    return report_problems(problems)


if __name__ == "__main__":
    raise SystemExit(main())
