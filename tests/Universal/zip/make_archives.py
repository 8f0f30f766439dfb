#!/usr/bin/python3
"""Makes the zip fixtures with Python's zipfile and Info-ZIP's zip, not with our own code.

Usage: make_archives.py OUTPUT_FOLDER
Besides the archives it writes large.bin, the uncompressed bytes of the large deflated member.
"""
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile
import zipfile


def large_member():
    """About 450 KB that deflates well but not trivially: words with random numbers."""
    rng = random.Random(7)
    words = [b"alpha", b"bravo", b"charlie", b"delta", b"echo", b"foxtrot", b"golf"]
    parts = []
    for _ in range(40000):
        parts.append(rng.choice(words))
        parts.append(b"%d " % rng.randrange(100000))
    return b"".join(parts)


class Unseekable(io.RawIOBase):
    """A write-only file without seek, so zipfile writes data descriptors after each member."""

    def __init__(self, path):
        self.file = open(path, "wb")

    def writable(self):
        return True

    def write(self, data):
        return self.file.write(data)

    def close(self):
        self.file.close()
        super().close()


def write(path, entries, comment=b"", target=None):
    """entries: (name, bytes or None for a folder entry, compression)."""
    with zipfile.ZipFile(target or path, "w") as archive:
        for name, data, compression in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 2, 3, 4, 6))
            info.compress_type = compression
            if data is None:
                info.external_attr = 0o40755 << 16 | 0x10
                data = b""
            archive.writestr(info, data)
        archive.comment = comment


STORED = zipfile.ZIP_STORED
DEFLATED = zipfile.ZIP_DEFLATED


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    large = large_member()
    with open(os.path.join(out, "large.bin"), "wb") as f:
        f.write(large)
    small = b"Hello from a stored member.\n"

    write(os.path.join(out, "basic.zip"), [
        ("stored.txt", small, STORED),
        ("large.bin", large, DEFLATED),
        ("empty.txt", b"", STORED),
        ("Build Resources/Windows/plugin.dll", b"MZ" + bytes(range(256)) * 8, DEFLATED),
    ])
    target = Unseekable(os.path.join(out, "descriptors.zip"))
    write(None, [("stored.txt", small, STORED), ("large.bin", large, DEFLATED)], target=target)
    target.close()
    write(os.path.join(out, "folder_after_files.zip"), [
        ("a/x.txt", small, DEFLATED),
        ("a/", None, STORED),
        ("a/y.txt", small, STORED),
    ])
    write(os.path.join(out, "implied.zip"), [("a/b/c.txt", small, DEFLATED)])
    write(os.path.join(out, "one_letter.zip"), [("x/y.txt", small, STORED)])
    write(os.path.join(out, "double_slash.zip"), [("a//b.txt", small, STORED)])
    write(os.path.join(out, "absolute.zip"), [("/abs.txt", small, STORED)])
    write(os.path.join(out, "comment_65534.zip"), [("stored.txt", small, STORED)], b"c" * 65534)
    write(os.path.join(out, "comment_65535.zip"), [("stored.txt", small, STORED)], b"c" * 65535)
    write(os.path.join(out, "name_1023.zip"), [("n" * 1023, small, STORED)])
    write(os.path.join(out, "name_1024.zip"), [("n" * 1024, small, STORED)])
    write(os.path.join(out, "macosx.zip"), [
        ("Thing.tarn_plugin/", None, STORED),
        ("Thing.tarn_plugin/Build Resources/Windows/thing.dll", b"MZ thing", DEFLATED),
        ("__MACOSX/", None, STORED),
        ("__MACOSX/Thing.tarn_plugin/", None, STORED),
        ("__MACOSX/Thing.tarn_plugin/._Build Resources", b"\0\5\26\7", STORED),
    ])
    # Names meant to leave a destination folder: the reader keeps them as they are; whoever writes
    # files from them must refuse them.
    write(os.path.join(out, "hostile_names.zip"), [
        (name, small, STORED) for name in [
            "../up.txt", "a/../../up2.txt", "back\\slash.txt", "C:/drive.txt", "c:colon.txt",
            "ctl\x01.txt", "dot.", "space ", "CON", "nul.txt", "Lpt9.dat", "COM1", ".", "..",
        ]
    ])

    # Info-ZIP over a small package tree: folder entries first, then the files inside them.
    with tempfile.TemporaryDirectory() as tree:
        root = os.path.join(tree, "Sample.tarn_plugin")
        os.makedirs(os.path.join(root, "Build Resources", "Windows"))
        os.makedirs(os.path.join(root, "IDE Resources", "Help"))
        with open(os.path.join(root, "Build Resources", "Windows", "sample.dll"), "wb") as f:
            f.write(large[:50000])
        with open(os.path.join(root, "IDE Resources", "Help", "index.html"), "wb") as f:
            f.write(b"<html>help</html>\n")
        zip_path = os.path.join(out, "infozip.zip")
        if os.path.exists(zip_path):
            os.remove(zip_path)
        subprocess.run([shutil.which("zip") or "/usr/bin/zip", "-q", "-r", "-X", zip_path,
                        "Sample.tarn_plugin"], cwd=tree, check=True)


if __name__ == "__main__":
    main()
