#!/usr/bin/python3
"""Writes the package fixtures of the package tests with Python's zipfile and PIL:

    make_packages.py OUTDIR LIBRARY

LIBRARY is a plug-in library copied into the packages as every Windows library. Zip packages:

  mac.tarn_plugin       "Wrap/" holding plug-in folder Alpha (library, help tree), beside a
                        "__MACOSX/" folder, as the Mac's archiver makes them
  flat.tarn_plugin      plug-in folders Alpha, Beta and Gamma and a file at the archive's root;
                        Alpha has two Windows libraries, a Mac Cocoa one and a dot-file
  crowded.tarn_plugin   three top-level folders with "Build Resources" two levels down: refused
  nowrap.tarn_plugin    one top-level folder without plug-in folders inside: refused
  hostile.tarn_plugin   help entries named to leave or misuse the copy folder
  dotdot.tarn_plugin    a plug-in folder named ".."
  cocoa.tarn_plugin     plug-in folder Cocoa with help but only a Mac Cocoa library (no load)
  damaged.tarn_plugin   plug-in folder Alpha whose libraries Plugin.dll (deflated) and Stored.dll
                        (stored) are intact, beside directory entries that reuse their data:
                        Cut.dll and StoredCut.dll with the compressed size cut to half, Crc.dll
                        with a CRC-32 that does not match; the help holds index.html and a cut.html
                        cut short the same way
  notzip.tarn_plugin    a text file
  volume.qzx            the first bytes of a virtual volume

and a folder package palette/Palette.tarn_plugin whose plug-in folder holds palette bitmaps:
128.bmp and 128mask.bmp only (the older names), 7-small.bmp both in "Windows" (green) and beside
it (red), 7-smallmask.bmp, and 9-small.bmp that is not a bitmap."""
import os
import struct
import sys
import zipfile
from PIL import Image


def write_zip(path, entries):
    """entries: (name, bytes) pairs; a name ending in "/" is a folder entry."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            if name.endswith("/"):
                archive.writestr(zipfile.ZipInfo(name), b"")
            else:
                archive.writestr(name, data)


def add_aliases(path, aliases):
    """Appends to the central directory of the zip at path one entry per (name, original, edit):
    a copy of original's entry under the new name, pointing at the same local header, changed
    by edit(header), which gets the 46 fixed bytes as a bytearray."""
    data = bytearray(open(path, "rb").read())
    end = data.rfind(b"PK\5\6")
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    entries, at = {}, offset
    while at < offset + size:
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, at + 28)
        entries[data[at + 46:at + 46 + name_length].decode()] = bytes(data[at:at + 46])
        at += 46 + name_length + extra_length + comment_length
    added = b""
    for name, original, edit in aliases:
        header = bytearray(entries[original])
        struct.pack_into("<HHH", header, 28, len(name.encode()), 0, 0)
        edit(header)
        added += bytes(header) + name.encode()
    end_record = bytearray(data[end:end + 22])
    struct.pack_into("<HHII", end_record, 8, count + len(aliases), count + len(aliases),
                     size + len(added), offset)
    struct.pack_into("<H", end_record, 20, 0)
    with open(path, "wb") as out:
        out.write(bytes(data[:offset + size]) + added + bytes(end_record))


def cut_to_half(header):
    struct.pack_into("<I", header, 20, struct.unpack_from("<I", header, 20)[0] // 2)


def wrong_crc(header):
    struct.pack_into("<I", header, 16, struct.unpack_from("<I", header, 16)[0] ^ 1)


def plugin_folder(prefix, library, help_pages=True):
    entries = [(prefix + "Build Resources/Windows/" + "Plugin.dll", library)]
    if help_pages:
        entries += [
            (prefix + "IDE Resources/Help/index.html", b"<html>index</html>"),
            (prefix + "IDE Resources/Help/pages/one.html", b"<html>one</html>"),
            (prefix + "IDE Resources/Help/pages/deeper/two.html", b"<html>two</html>"),
        ]
    return entries


def bitmap(path, colour, mode="RGB"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    Image.new(mode, (4, 3), colour).save(path)


def main():
    out, library_path = sys.argv[1], sys.argv[2]
    library = open(library_path, "rb").read()
    os.makedirs(out, exist_ok=True)
    zip_at = lambda name: os.path.join(out, name)

    write_zip(zip_at("mac.tarn_plugin"),
              [("Wrap/", b"")] + plugin_folder("Wrap/Alpha/", library) +
              [("__MACOSX/", b""), ("__MACOSX/Wrap/._Alpha", b"\0\5\26\7")])

    flat = plugin_folder("Alpha/", library, help_pages=False)
    flat += [
        ("Alpha/Build Resources/Windows/Second.dll", library),
        ("Alpha/Build Resources/Windows/.DS_Store", b"\0\0\0\1Bud1"),
        ("Alpha/Build Resources/Mac Cocoa/Plugin.dylib", b"not a Windows library"),
        ("Beta/Build Resources/Mac Cocoa/Beta.dylib", b"not a Windows library"),
        ("Gamma/Build Resources/Windows/Gamma.dll", library),
        ("readme.txt", b"read me"),
    ]
    write_zip(zip_at("flat.tarn_plugin"), flat)

    crowded = []
    for top in ("one", "two", "three"):
        crowded += plugin_folder(top + "/Inner/", library, help_pages=False)
    write_zip(zip_at("crowded.tarn_plugin"), crowded)

    write_zip(zip_at("nowrap.tarn_plugin"), [("Wrap/readme.txt", b"nothing here")])

    help_prefix = "Alpha/IDE Resources/Help/"
    hostile = plugin_folder("Alpha/", library)
    for name in ["../../escaped.txt", "..\\..\\back.txt", "./dot/inside.txt", "CON", "nul.txt",
                 "Com7.html", "lpt1", "aux.tar.gz", "PRN .txt", "trailing.", "trailing ",
                 "co:lon.txt", "bell\x07.txt", "C:/drive.txt", "ok.txt", "console.txt",
                 "COM10.txt", "sub/kept.html"]:
        hostile.append((help_prefix + name, b"payload " + name.encode("utf-8")))
    write_zip(zip_at("hostile.tarn_plugin"), hostile)

    write_zip(zip_at("dotdot.tarn_plugin"), plugin_folder("../", library))

    write_zip(zip_at("cocoa.tarn_plugin"),
              [("Cocoa/Build Resources/Mac Cocoa/Cocoa.dylib", b"not a Windows library"),
               ("Cocoa/IDE Resources/Help/index.html", b"<html>cocoa</html>")])

    windows = "Alpha/Build Resources/Windows/"
    help_folder = "Alpha/IDE Resources/Help/"
    with zipfile.ZipFile(zip_at("damaged.tarn_plugin"), "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(windows + "Plugin.dll", library)
        archive.writestr(windows + "Stored.dll", library, zipfile.ZIP_STORED)
        archive.writestr(help_folder + "index.html", b"<html>index</html>")
        archive.writestr(help_folder + "whole.html", b"<html>" + b"whole " * 400 + b"</html>")
    add_aliases(zip_at("damaged.tarn_plugin"), [
        (windows + "Cut.dll", windows + "Plugin.dll", cut_to_half),
        (windows + "StoredCut.dll", windows + "Stored.dll", cut_to_half),
        (windows + "Crc.dll", windows + "Plugin.dll", wrong_crc),
        (help_folder + "cut.html", help_folder + "whole.html", cut_to_half),
    ])

    with open(zip_at("notzip.tarn_plugin"), "wb") as text:
        text.write(b"This is text, not an archive.\n")
    with open(zip_at("volume.qzx"), "wb") as volume:
        volume.write(b"VFSv" + bytes(508))

    palette = os.path.join(out, "palette", "Palette.tarn_plugin", "Palette", "IDE Resources",
                           "Controls Palette")
    bitmap(os.path.join(palette, "128.bmp"), (10, 20, 30))
    bitmap(os.path.join(palette, "128mask.bmp"), 1, mode="1")
    bitmap(os.path.join(palette, "Windows", "7-small.bmp"), (0, 200, 0))
    bitmap(os.path.join(palette, "7-small.bmp"), (200, 0, 0))
    bitmap(os.path.join(palette, "7-smallmask.bmp"), 0, mode="1")
    with open(os.path.join(palette, "9-small.bmp"), "wb") as broken:
        broken.write(b"BM not really")
    os.makedirs(os.path.join(out, "palette", "Palette.tarn_plugin", "Palette", "Build Resources"),
                exist_ok=True)


main()
