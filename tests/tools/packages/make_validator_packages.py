#!/usr/bin/python3
"""Writes the folder packages that the validator's fixture table needs, each around the clean
fixture library FaultNone.dll with one fault: a palette mask cut short, a Help folder without
index.html, a plug-in folder with no Windows library, and a folder named like a package without
a plug-in folder. Bitmaps are made by PIL. Usage: make_validator_packages.py OUT LIBRARY"""
import os
import shutil
import sys

from PIL import Image


def plugin_folder(out, package, library=None):
    folder = os.path.join(out, package, "Faults")
    if os.path.exists(os.path.join(out, package)):
        shutil.rmtree(os.path.join(out, package))
    build = os.path.join(folder, "Build Resources", "Windows" if library else "Mac Cocoa")
    os.makedirs(build)
    if library:
        shutil.copy(library, build)
    else:
        with open(os.path.join(build, "Faults.dylib"), "wb") as stub:
            stub.write(b"\xcf\xfa\xed\xfe")
    return folder


def main():
    out, library = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)

    folder = plugin_folder(out, "TruncatedBitmap.tarn_plugin", library)
    palette = os.path.join(folder, "IDE Resources", "Controls Palette")
    os.makedirs(palette)
    Image.new("RGB", (16, 16), (10, 20, 30)).save(os.path.join(palette, "128.bmp"))
    mask = os.path.join(palette, "128mask.bmp")
    Image.new("1", (16, 16), 1).save(mask)
    with open(mask, "rb") as whole:
        data = whole.read()
    with open(mask, "wb") as cut:
        cut.write(data[: len(data) - 20])

    folder = plugin_folder(out, "MissingHelp.tarn_plugin", library)
    help_folder = os.path.join(folder, "IDE Resources", "Help")
    os.makedirs(help_folder)
    with open(os.path.join(help_folder, "readme.txt"), "w") as note:
        note.write("The help page is missing.\n")

    plugin_folder(out, "NoWindowsLibrary.tarn_plugin")

    not_a_package = os.path.join(out, "NoPluginFolder.tarn_plugin")
    shutil.rmtree(not_a_package, ignore_errors=True)
    os.makedirs(os.path.join(not_a_package, "Faults", "Resources"))


if __name__ == "__main__":
    main()
