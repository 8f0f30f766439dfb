#!/usr/bin/python3
"""Runs portage-inspect under Wine on small zip packages made here as a hostile user would make
them, around the OddNames fixture (controls with palette picture 1), and checks that each one is
handled soundly:

- names that are not UTF-8 (the plug-in folder, the library, the control icons) are reported with
  U+FFFD in the JSON and in the text report, both valid UTF-8, and nothing is dropped;
- help files named like the devices COM and LPT with a superscript digit are not copied out;
- a palette bitmap of 16384 x 8192 pixels at 1 bit (16 MB, a few KB deflated) gives no picture;
- an archive with a path deeper than the reader takes is no package: exit status 1 and a report.
"""
import argparse
import io
import json
import os
import struct
import sys
import tempfile
import zipfile

from report_run import Inspector, add_arguments

REPLACEMENT = "\ufffd"


def make_zip(path, entries, patches=()):
    """entries: (name, bytes) pairs, deflated; patches: (placeholder, raw bytes) pairs of equal
    length replaced in the whole archive, which puts names zipfile would not write into it."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(name, data)
    data = buffer.getvalue()
    for placeholder, raw in patches:
        assert len(placeholder) == len(raw)
        data = data.replace(placeholder, raw)
    with open(path, "wb") as f:
        f.write(data)


def one_bit_bitmap(width, height):
    row = (width + 31) // 32 * 4
    header = b"BM" + struct.pack("<IHHI", 62 + row * height, 0, 0, 62)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, row * height, 0, 0, 2, 0)
    return header + info + b"\0\0\0\0\xff\xff\xff\0" + bytes(row * height)


def small_bitmap():
    return one_bit_bitmap(2, 2)


def decode_strictly(run, what):
    """The run's standard output as text; a problem when it is not UTF-8."""
    try:
        return run.stdout.encode("utf-8", "surrogateescape").decode("utf-8"), []
    except UnicodeDecodeError as error:
        return "", [f"{what}: not UTF-8 ({error})"]


def check_names(inspector, scratch, library):
    problems = []
    package = os.path.join(scratch, "names.tarn_plugin")
    top = "CafX"
    help_folder = f"{top}/IDE Resources/Help"
    make_zip(package, [
        (f"{top}/Build Resources/Windows/OddX.dll", open(library, "rb").read()),
        (f"{top}/IDE Resources/Controls Palette/1.bmp", small_bitmap()),
        (f"{top}/IDE Resources/Controls Palette/1mask.bmp", small_bitmap()),
        (f"{help_folder}/index.html", b"<html></html>"),
        (f"{help_folder}/COM\u00b9.html", b"device"),
        (f"{help_folder}/lpt\u00b3.txt", b"device"),
        (f"{help_folder}/COM10.html", b"a plain file"),
    ], patches=[(b"CafX", b"Caf\xe9"), (b"OddX.dll", b"Odd\xff.dll")])

    icons = os.path.join(scratch, "icons")
    run = inspector.run(inspector.windows(package), "--json", "--help-folder", "--icons",
                        inspector.windows(icons), errors="surrogateescape")
    text, found = decode_strictly(run, "JSON report")
    problems += found
    try:
        report = json.loads(text)
    except ValueError as error:
        return problems + [f"the JSON report does not parse: {error}\n{run.stderr}"]
    if report.get("pluginName") != "Caf" + REPLACEMENT:
        problems.append(f"pluginName {report.get('pluginName')!r}")
    names = [library["name"] for definition in report.get("definitions", [])
             for library in definition.get("libraries", {}).values()]
    if "Odd" + REPLACEMENT + ".dll" not in names:
        problems.append(f"library names {names!r}")
    help_copy = report.get("helpFolder")
    if not help_copy:
        problems.append(f"no helpFolder: {run.stderr}")
    else:
        copied = sorted(os.listdir(inspector.unix(help_copy)))
        if copied != ["COM10.html", "index.html"]:
            problems.append(f"help copied as {copied!r}")

    run = inspector.run(inspector.windows(package), errors="surrogateescape")
    text, found = decode_strictly(run, "text report")
    problems += found
    if "Caf" + REPLACEMENT not in text:
        problems.append("the text report does not name the plug-in folder")
    return problems


def check_large_bitmap(inspector, scratch, library):
    package = os.path.join(scratch, "bitmap.tarn_plugin")
    make_zip(package, [
        ("Big/Build Resources/Windows/Odd.dll", open(library, "rb").read()),
        ("Big/IDE Resources/Controls Palette/1.bmp", one_bit_bitmap(16384, 8192)),
        ("Big/IDE Resources/Controls Palette/1mask.bmp", small_bitmap()),
    ])
    if os.path.getsize(package) > 1 << 20:
        return [f"the bitmap package is {os.path.getsize(package)} bytes, not a small one"]
    icons = os.path.join(scratch, "big-icons")
    run = inspector.run(inspector.windows(package), "--json", "--icons", inspector.windows(icons))
    try:
        report = json.loads(run.stdout)
    except ValueError as error:
        return [f"the bitmap package's report does not parse: {error}\n{run.stderr}"]
    controls = [c for d in report.get("definitions", []) for c in d.get("controls", [])]
    if not controls:
        return [f"no controls reported: {run.stderr}"]
    problems = []
    for control in controls:
        if control.get("hasToolbarIcon") is not False or control.get("hasToolbarIconMask") is not True:
            problems.append(f"control {control.get('name')!r}: icon {control.get('hasToolbarIcon')}, "
                            f"mask {control.get('hasToolbarIconMask')}")
    written = sorted(os.listdir(icons)) if os.path.isdir(icons) else []
    if any(not name.endswith("-mask.png") for name in written):
        problems.append(f"icons written for the oversized bitmap: {written}")
    return problems


def check_deep_archive(inspector, scratch, library):
    package = os.path.join(scratch, "deep.tarn_plugin")
    deep = "/".join(["d"] * 100) + "/leaf.txt"
    make_zip(package, [("Deep/Build Resources/Windows/Odd.dll", open(library, "rb").read()),
                       (deep, b"x")])
    run = inspector.run(inspector.windows(package), "--json")
    try:
        report = json.loads(run.stdout)
    except ValueError as error:
        return [f"the deep package's report does not parse: {error}\n{run.stderr}"]
    if run.returncode != 1 or report.get("loaded") is not False:
        return [f"deep package: exit status {run.returncode}, loaded {report.get('loaded')}"]
    return []


def main():
    parser = argparse.ArgumentParser()
    add_arguments(parser)
    parser.add_argument("--library", required=True)
    args = parser.parse_args()
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        for check in (check_names, check_large_bitmap, check_deep_archive):
            problems += check(inspector, scratch, args.library)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
