#!/usr/bin/python3
"""Runs portage-inspect --icons DIR under Wine on a folder package built here around the OddNames
fixture, whose controls are named like devices, paths and refused characters, and checks that
every icon lands inside DIR under a plain name, a name used twice getting a numbered second file,
and that nothing is written anywhere else."""
import argparse
import os
import shutil
import sys
import tempfile

from PIL import Image

from report_run import Inspector, add_arguments

EXPECTED_STEMS = ["_CON", ".._escape", ".._back", "a_b_c", "dot._", "Twin", "Twin-2"]


def main():
    parser = argparse.ArgumentParser()
    add_arguments(parser)
    parser.add_argument("--library", required=True)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        plugin = os.path.join(scratch, "Odd.tarn_plugin", "Odd")
        windows = os.path.join(plugin, "Build Resources", "Windows")
        palette = os.path.join(plugin, "IDE Resources", "Controls Palette")
        os.makedirs(windows)
        os.makedirs(palette)
        shutil.copy(args.library, windows)
        Image.new("RGB", (2, 2), (1, 2, 3)).save(os.path.join(palette, "1.bmp"))
        Image.new("1", (2, 2), 1).save(os.path.join(palette, "1mask.bmp"))
        out = os.path.join(scratch, "out")
        icons = os.path.join(out, "icons")
        run = inspector.run(inspector.windows(os.path.dirname(plugin)), "--json", "--check-leaks",
                            "--icons", inspector.windows(icons))
        if run.returncode != 0 or "leak:" in run.stderr:
            print(f"exit status {run.returncode}\n{run.stderr}")
            return 1
        expected = sorted(stem + suffix for stem in EXPECTED_STEMS for suffix in (".png", "-mask.png"))
        problems = []
        written = sorted(os.listdir(icons))
        if written != expected:
            problems.append(f"icons {written} instead of {expected}")
        if sorted(os.listdir(out)) != ["icons"]:
            problems.append(f"beside the icon folder: {sorted(os.listdir(out))}")
        if sorted(os.listdir(scratch)) != ["Odd.tarn_plugin", "out", "temp"]:
            problems.append(f"in the scratch folder: {sorted(os.listdir(scratch))}")
        for name in written:
            image = Image.open(os.path.join(icons, name)).convert("RGB")
            colour = (0, 0, 0) if name.endswith("-mask.png") else (1, 2, 3)
            if list(image.getdata()) != [colour] * 4:
                problems.append(f"{name}: pixels {list(image.getdata())}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
