#!/usr/bin/python3
"""Writes the package of the package-load benchmark with Python's zipfile:

    make_bench_package.py LIBRARY OUT.tarn_plugin OUT.index

The package holds one plug-in folder "Bench" whose "Build Resources/Windows" folder holds 50
deflated copies of LIBRARY (lib00.dll to lib49.dll). The index file has one line per copy:
name, offset of its deflated data in the archive, compressed size, uncompressed size."""
import sys
import zipfile

COPIES = 50


def main():
    library_path, package_path, index_path = sys.argv[1:4]
    library = open(library_path, "rb").read()
    with zipfile.ZipFile(package_path, "w", zipfile.ZIP_DEFLATED) as archive:
        for i in range(COPIES):
            archive.writestr("Bench/Build Resources/Windows/lib%02d.dll" % i, library)
    with zipfile.ZipFile(package_path) as archive, open(package_path, "rb") as raw, \
            open(index_path, "w") as index:
        for info in archive.infolist():
            raw.seek(info.header_offset + 26)
            name_length = int.from_bytes(raw.read(2), "little")
            extra_length = int.from_bytes(raw.read(2), "little")
            data = info.header_offset + 30 + name_length + extra_length
            index.write("%s %d %d %d\n" % (info.filename.rsplit("/", 1)[1], data,
                                           info.compress_size, info.file_size))


main()
