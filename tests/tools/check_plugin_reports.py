#!/usr/bin/python3
"""Runs portage-inspect --json --check-leaks on a fixture plug-in under Wine and compares its
report with a JSON file written by hand, keys in order. In the expected file "@location" stands
for the path handed to the inspector, "@size" and "@sha256" for the fixture library's length and
SHA-256 digest, computed here from the file itself, "@version" for the built version, and "@text" for any text that is not empty
(a message whose wording belongs to Windows)."""
import argparse
import hashlib
import json
import sys
import tempfile

from report_run import Inspector, add_arguments


def ordered(text):
    return json.loads(text, object_pairs_hook=lambda pairs: ("object", pairs))


def fill(node, values):
    if isinstance(node, tuple):
        return ("object", [(key, fill(value, values)) for key, value in node[1]])
    if isinstance(node, list):
        return [fill(item, values) for item in node]
    if isinstance(node, str) and node in values:
        return values[node]
    return node


def first_difference(expected, actual, path="$"):
    if isinstance(expected, tuple) and isinstance(actual, tuple):
        expected_keys = [key for key, _ in expected[1]]
        actual_keys = [key for key, _ in actual[1]]
        if expected_keys != actual_keys:
            return f"{path}: keys {actual_keys} instead of {expected_keys}"
        for (key, left), (_, right) in zip(expected[1], actual[1]):
            found = first_difference(left, right, f"{path}.{key}")
            if found:
                return found
        return None
    if isinstance(expected, list) and isinstance(actual, list):
        if len(expected) != len(actual):
            return f"{path}: {len(actual)} elements instead of {len(expected)}"
        for index, (left, right) in enumerate(zip(expected, actual)):
            found = first_difference(left, right, f"{path}[{index}]")
            if found:
                return found
        return None
    if expected == "@text" and isinstance(actual, str) and actual:
        return None
    if type(expected) is not type(actual) or expected != actual:
        return f"{path}: {json.dumps(actual)} instead of {json.dumps(expected)}"
    return None


def main():
    parser = argparse.ArgumentParser()
    add_arguments(parser)
    parser.add_argument("--fixture", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("--status", type=int, default=0)
    parser.add_argument("--version", required=True, help="the project's version, as the build has it")
    parser.add_argument("--option", action="append", default=[], help="a further inspector argument")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        location = inspector.windows(args.fixture)
        run = inspector.run("--json", "--check-leaks", *args.option, location)
    if run.returncode != args.status:
        print(f"exit status {run.returncode} instead of {args.status}\n{run.stderr}")
        return 1
    if "leak:" in run.stderr:
        print(run.stderr)
        return 1
    with open(args.fixture, "rb") as library:
        contents = library.read()
    values = {"@location": location, "@version": args.version, "@size": len(contents),
              "@sha256": hashlib.sha256(contents).hexdigest()}
    with open(args.expected, encoding="utf-8") as expected_file:
        expected = fill(ordered(expected_file.read()), values)
    difference = first_difference(expected, ordered(run.stdout))
    if difference:
        print(difference)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
