#!/usr/bin/python3
"""Runs portage-inspect --instances under Wine: on the example zip package with --render DIR,
whose Swatch control must come out as a PNG in its default colour inside its border, and on the
DesignTime fixture, whose classes and controls report their properties as their own code set
them and whose oversized class gives null and the debugger message. Every run must leave the
host's ledger clean."""
import argparse
import json
import os
import sys
import tempfile

from PIL import Image

from report_run import Inspector, add_arguments

SWATCH_COLOUR = (0x2E, 0x86, 0xC1)
SWATCH_BORDER = (0x1B, 0x4F, 0x72)


def run_json(inspector, problems, *arguments):
    run = inspector.run(*arguments, "--json", "--check-leaks", "--instances")
    if run.returncode != 0 or "leak:" in run.stderr:
        problems.append(f"{arguments}: exit status {run.returncode}\n{run.stderr}")
        return None
    return json.loads(run.stdout)


def by_name(items):
    return {item["Name"]: item for item in items}


def check_example(inspector, args, scratch, problems):
    renders = os.path.join(scratch, "renders")
    report = run_json(inspector, problems, inspector.windows(args.package), "--render", inspector.windows(renders))
    if report is None:
        return
    definition = report["definitions"][0]
    swatch = by_name(definition["controls"])["Swatch"]["instance"]
    expected = {"properties": {"Colour": 0x2E86C1, "BorderWidth": 1, "Rounded": False},
                "enabledAfterCreate": True, "visibleAfterCreate": True, "render": "Swatch.png"}
    if swatch != expected:
        problems.append(f"Swatch instance {swatch}")
    if by_name(definition["classes"])["SwatchMixer"]["instance"] != {"properties": {}}:
        problems.append(f"SwatchMixer instance {by_name(definition['classes'])['SwatchMixer']['instance']}")
    if sorted(os.listdir(renders)) != ["Swatch.png", "SwatchStrip.png"]:
        problems.append(f"renders {sorted(os.listdir(renders))}")
        return
    image = Image.open(os.path.join(renders, "Swatch.png")).convert("RGB")
    if image.size != (32, 32):
        problems.append(f"Swatch.png is {image.size}")
    for point, colour in (((0, 0), SWATCH_BORDER), ((31, 31), SWATCH_BORDER), ((1, 1), SWATCH_COLOUR),
                          ((16, 16), SWATCH_COLOUR)):
        if image.getpixel(point) != colour:
            problems.append(f"Swatch.png at {point}: {image.getpixel(point)} instead of {colour}")
    for key in ("asserts", "debugOutput", "exceptions"):
        if report[key]:
            problems.append(f"example {key}: {report[key]}")


def check_fixture(inspector, args, problems):
    report = run_json(inspector, problems, inspector.windows(args.library))
    if report is None:
        return
    definition = report["definitions"][0]
    classes = by_name(definition["classes"])
    if classes["Huge"]["instance"] is not None:
        problems.append(f"Huge instance {classes['Huge']['instance']}")
    message = "Couldn't create instance of Hugebecause the instance data is more than 4K."
    if report["debugOutput"] != [message]:
        problems.append(f"debugOutput {report['debugOutput']}")
    counter = classes["Counter"]["instance"]["properties"]
    keys = ["Count", "Label", "Ratio", "Flag", "Tint", "Width", "Twice", "Title", "Shade", "Photo", "Font",
            "ReadOnly", "WriteOnly", "Stop"]
    if list(counter) != keys:
        problems.append(f"Counter keys {list(counter)}")
    if (counter.get("Count"), counter.get("Label"), counter.get("Shade")) != (7, "made", None):
        problems.append(f"Counter properties {counter}")
    gauge = by_name(definition["controls"])["Gauge"]["instance"]
    if (gauge["properties"].get("Tint"), gauge["properties"].get("Width"), gauge["enabledAfterCreate"]) != \
            (0x3366CC, 100, True):
        problems.append(f"Gauge instance {gauge}")


def main():
    parser = argparse.ArgumentParser()
    add_arguments(parser)
    parser.add_argument("--package", required=True)
    parser.add_argument("--library", required=True)
    args = parser.parse_args()
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        check_example(inspector, args, scratch, problems)
        check_fixture(inspector, args, problems)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
