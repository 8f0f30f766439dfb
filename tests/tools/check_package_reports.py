#!/usr/bin/python3
"""Runs portage-inspect --json --check-leaks --icons DIR --help-folder on an example package under
Wine and checks what it shows of the package as a whole: the plug-in's name and help, every
target's library (name, size and SHA-256 of the file in the package), the identifier, the
controls' palette pictures, the PNG files written for them (decoded by PIL and compared pixel by
pixel with PIL's own reading of the package's bitmaps, where a set bit of a 1-bit mask is black)
and the help folder (a copy of the package's help tree in the temporary folder for a zip package,
the package's own folder for a folder package). With --same-as, the definitions must equal those
of the report on that other package (the zip package, for a volume holding the same tree)."""
import argparse
import filecmp
import hashlib
import json
import os
import sys
import tempfile

from PIL import Image

from report_run import Inspector, add_arguments

# The Swatch controls, their palette bitmaps in the package's resources and the PNG stems.
CONTROLS = [
    ("Swatch", "Controls Palette/Windows/128-small.bmp", "Controls Palette/Windows/128-smallmask.bmp"),
    ("SwatchStrip", "Controls Palette/130.bmp", "Controls Palette/130mask.bmp"),
]
LIBRARIES = {"1": "Windows/Swatch.dll", "5": "Mac Cocoa/Swatch.dylib"}


def expected_pixels(path, mask):
    image = Image.open(path)
    if mask:
        bits = [1 if value else 0 for value in image.convert("1").getdata()] \
            if image.mode == "1" else list(image.getdata())
        return [(0, 0, 0) if bit else (255, 255, 255) for bit in bits], image.size
    return list(image.convert("RGB").getdata()), image.size


def main():
    parser = argparse.ArgumentParser()
    add_arguments(parser)
    parser.add_argument("--package", required=True)
    parser.add_argument("--kind", choices=["zip", "folder", "qzx"], required=True)
    parser.add_argument("--same-as", help="another package whose report's definitions must be equal")
    parser.add_argument("--plugin-folder", required=True, help="the assembled plug-in folder")
    args = parser.parse_args()

    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        icons = os.path.join(scratch, "icons")
        location = inspector.windows(args.package)
        run = inspector.run(location, "--json", "--check-leaks", "--icons", inspector.windows(icons),
                            "--help-folder")
        if run.returncode != 0 or "leak:" in run.stderr:
            print(f"exit status {run.returncode}\n{run.stderr}")
            return 1
        report = json.loads(run.stdout)
        other = None
        if args.same_as:
            other_run = inspector.run(inspector.windows(args.same_as), "--json")
            other = json.loads(other_run.stdout) if other_run.returncode == 0 else None

        def expect(what, actual, wanted):
            if actual != wanted:
                problems.append(f"{what}: {json.dumps(actual)} instead of {json.dumps(wanted)}")

        expect("loaded", report["loaded"], True)
        expect("pluginName", report["pluginName"], "Swatch")
        expect("hasHelp", report["hasHelp"], True)
        expect("asserts", report["asserts"], [])
        expect("exceptions", report["exceptions"], [])
        expect("count", report["count"], 1)
        if args.same_as:
            expect("definitions of " + args.same_as, report["definitions"],
                   other["definitions"] if other else "a report")
        definition = report["definitions"][0]
        expect("ID", definition["ID"], "plugin:Swatch.tarn_plugin:0")
        build = os.path.join(args.plugin_folder, "Build Resources")
        libraries = {}
        for target, relative in LIBRARIES.items():
            contents = open(os.path.join(build, relative), "rb").read()
            libraries[target] = {"name": os.path.basename(relative), "size": len(contents),
                                 "sha256": hashlib.sha256(contents).hexdigest()}
        expect("libraries", definition["libraries"], libraries)
        expect("targets", [t for t, present in definition["targets"].items() if present],
               ["Win32", "Cocoa"])
        resources = os.path.join(args.plugin_folder, "IDE Resources")
        expect("controls", [(c["Name"], c["hasToolbarIcon"], c["hasToolbarIconMask"])
                            for c in definition["controls"]],
               [(name, True, True) for name, _, _ in CONTROLS])
        for name, icon, mask in CONTROLS:
            for suffix, bitmap, is_mask in (("", icon, False), ("-mask", mask, True)):
                png = os.path.join(icons, name + suffix + ".png")
                if not os.path.exists(png):
                    problems.append(f"{png} missing")
                    continue
                image = Image.open(png)
                wanted, size = expected_pixels(os.path.join(resources, bitmap), is_mask)
                expect(png + " size", image.size, size)
                expect(png + " pixels", list(image.convert("RGB").getdata()) == wanted, True)

        help_folder = report["helpFolder"]
        if args.kind == "folder":
            expect("helpFolder", help_folder, location + "\\Swatch\\IDE Resources\\Help\\")
        elif help_folder != inspector.windows(inspector.temp) + "\\Swatch\\":
            problems.append(f"helpFolder: {help_folder} instead of Swatch in {inspector.temp}")
        else:
            copy = inspector.unix(help_folder)
            source = os.path.join(resources, "Help")
            comparison = filecmp.dircmp(source, copy)
            pending = [comparison]
            while pending:
                level = pending.pop()
                if level.left_only or level.right_only or level.diff_files or level.funny_files:
                    problems.append(f"help copy differs: {level.left_only} {level.right_only} "
                                    f"{level.diff_files}")
                pending.extend(level.subdirs.values())
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
