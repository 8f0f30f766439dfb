#!/usr/bin/python3
"""Drives qzx.exe under Wine through its commands on a tree made here, and on volumes written by
the independent writer of the volume tests (tests/Universal/volumes/make_volumes.py):

- create, list (text and JSON) and extract give back the tree byte for byte: non-ASCII names,
  empty files, nested folders, files of many blocks, modification dates;
- add, mkdir and rm change the tree as asked, check then finds it sound, and freed blocks are
  reused;
- extract skips names that cannot be written, says so and writes nothing outside its folder;
- exit status 2 for usage errors, 1 for failures and damage, and a reason for every failure."""
import argparse
import filecmp
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Universal", "volumes"))
import make_volumes  # noqa: E402

problems = []


def expect(what, actual, wanted):
    if actual != wanted:
        problems.append(f"{what}: {actual!r} instead of {wanted!r}")


class Qzx:
    def __init__(self, program, wine_env):
        self.program, self.wine_env = program, wine_env

    def wine(self, *command):
        return subprocess.run(["bash", "-c", '. "$0"; exec "$@"', self.wine_env, *command],
                              capture_output=True, text=True, encoding="utf-8")

    @staticmethod
    def windows(path):
        """The path as Wine's drive Z: (the Unix root) names it, without a Wine process per path."""
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def __call__(self, *arguments, status=0, what=None):
        run = self.wine("wine", self.program, *arguments)
        label = what or " ".join(arguments[:1])
        expect(f"{label}: exit status ({run.stderr.strip()})", run.returncode, status)
        if status != 0 and not (run.stderr.strip() or run.stdout.strip()):
            problems.append(f"{label}: failed without saying why")
        return run


def make_tree(top):
    files = {
        "Build Resources/Windows/Lib.dll": os.urandom(70000),
        "Build Resources/Windows/Empty.dll": b"",
        "\u00dcbersicht/Caf\u00e9 \u2615.txt": "na\u00efve\n".encode(),
        "\u00dcbersicht/deep/deeper/deepest/leaf.bin": bytes(range(256)) * 9,
        "readme.txt": b"hello\n",
    }
    for index, (relative, data) in enumerate(sorted(files.items())):
        path = os.path.join(top, *relative.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
        stamp = 1.7e9 + 3600 * index
        os.utime(path, (stamp, stamp))
    os.makedirs(os.path.join(top, "Empty Folder"))
    return files


def expected_listing(top):
    """Every entry as list prints it, in no particular order."""
    lines = []

    def walk(folder, prefix):
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if os.path.isdir(path):
                lines.append(prefix + name + "/")
                walk(path, prefix + name + "/")
            else:
                lines.append(f"{prefix}{name}\t{os.path.getsize(path)}")

    walk(top, "")
    return sorted(lines)


def depth_first(listing):
    """True when every entry comes after its folder and each folder's entries follow it at once."""
    seen = set()
    for line in listing:
        path = line.split("\t")[0]
        parent = path.rstrip("/").rpartition("/")[0]
        if parent and parent + "/" not in seen:
            return False
        seen.add(path)
    for index, line in enumerate(listing):
        path = line.split("\t")[0]
        if path.endswith("/"):
            inside = [i for i, other in enumerate(listing) if other.startswith(path) and other != line]
            if inside and inside != list(range(index + 1, index + 1 + len(inside))):
                return False
    return True


def same_trees(a, b):
    pending = [filecmp.dircmp(a, b)]
    while pending:
        level = pending.pop()
        _, mismatch, errors = filecmp.cmpfiles(level.left, level.right, level.common_files, shallow=False)
        if level.left_only or level.right_only or mismatch or errors:
            return False
        pending.extend(level.subdirs.values())
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--qzx", required=True)
    parser.add_argument("--wine-env", required=True)
    args = parser.parse_args()
    qzx = Qzx(args.qzx, args.wine_env)

    with tempfile.TemporaryDirectory() as scratch:
        tree = os.path.join(scratch, "Tree")
        files = make_tree(tree)
        volume = os.path.join(scratch, "tree.qzx")
        win_volume = qzx.windows(volume)
        qzx("create", win_volume, qzx.windows(tree))
        run = qzx("create", win_volume, qzx.windows(tree), status=1, what="create over an existing volume")
        expect("refusal names the volume", "exists already" in run.stderr, True)

        listing = qzx("list", win_volume).stdout.splitlines()
        expect("list", sorted(listing), expected_listing(tree))
        expect("list is depth first", depth_first(listing), True)
        entries = json.loads(qzx("list", win_volume, "--json").stdout)
        expect("list --json paths", [e["path"] for e in entries],
               [line.split("\t")[0] for line in listing])
        for entry in entries:
            path = os.path.join(tree, *entry["path"].rstrip("/").split("/"))
            if entry["path"].endswith("/"):
                expect(entry["path"] + " type", entry["type"], "fold")
                continue
            expect(entry["path"] + " type", entry["type"], "????")
            expect(entry["path"] + " length", entry["length"], os.path.getsize(path))
            wanted = time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(os.path.getmtime(path)))
            expect(entry["path"] + " modified", entry["modified"], wanted)

        out = os.path.join(scratch, "out", "made")
        qzx("extract", win_volume, qzx.windows(out))
        expect("extracted tree equals the original", same_trees(tree, out), True)
        for relative in files:
            parts = relative.split("/")
            expect(relative + " date", int(os.path.getmtime(os.path.join(out, *parts))),
                   int(os.path.getmtime(os.path.join(tree, *parts))))

        # Changes, then a sound volume with the expected tree; freed blocks are used again.
        extra = os.path.join(scratch, "extra.bin")
        with open(extra, "wb") as out_file:
            out_file.write(os.urandom(30000))
        win_extra = qzx.windows(extra)
        qzx("mkdir", win_volume, "\u00dcbersicht/New")
        qzx("add", win_volume, win_extra, "\u00dcbersicht/New/extra.bin")
        qzx("add", win_volume, win_extra, "\u00dcbersicht/New")  # into the folder: the same name, replaced
        qzx("rm", win_volume, "Build Resources")
        size_before = os.path.getsize(volume)
        qzx("add", win_volume, win_extra, "again.bin")
        expect("volume size after adding into freed blocks", os.path.getsize(volume), size_before)
        run = qzx("check", win_volume)
        expect("check's last line", run.stdout.splitlines()[-1].endswith(": 0 problems"), True)
        listing = qzx("list", win_volume).stdout.splitlines()
        expect("an added entry comes last", listing[-1], "again.bin\t30000")
        expect("changed tree", sorted(listing), sorted([
            "\u00dcbersicht/", "\u00dcbersicht/Caf\u00e9 \u2615.txt\t7", "\u00dcbersicht/deep/",
            "\u00dcbersicht/deep/deeper/", "\u00dcbersicht/deep/deeper/deepest/",
            "\u00dcbersicht/deep/deeper/deepest/leaf.bin\t2304", "\u00dcbersicht/New/",
            "\u00dcbersicht/New/extra.bin\t30000", "Empty Folder/", "readme.txt\t6", "again.bin\t30000"]))

        # Refusals and usage.
        qzx("mkdir", win_volume, "Empty Folder", status=1, what="mkdir of an existing folder")
        qzx("add", win_volume, win_extra, "missing/x.bin", status=1, what="add into a missing folder")
        qzx("add", win_volume, win_extra, "a/../b", status=1, what="add under a '..' name")
        qzx("rm", win_volume, "no such", status=1, what="rm of a missing entry")
        qzx("list", qzx.windows(extra), status=1, what="list of no volume")
        qzx(status=2, what="no command")
        qzx("list", status=2, what="list without a volume")
        qzx("frobnicate", win_volume, status=2, what="an unknown command")

        # Names that cannot be written are skipped, and nothing lands outside the folder.
        hostile = os.path.join(scratch, "hostile.qzx")
        make_volumes.write_volume(hostile, 3, [1024], False, 0, True, tree=("Hostile", [
            ("..", 5, 1), ("a\\b", 5, 2), ("ok.txt", 5, 3), ("CON", 5, 4), ("c:d", 5, 5),
            ("sub", [("..", [("escape.txt", 3, 6)]), ("fine.txt", 4, 7)])]))
        target = os.path.join(scratch, "hostile", "inside")
        run = qzx("extract", qzx.windows(hostile), qzx.windows(target), status=1, what="extract of unsafe names")
        expect("skipped names", sorted(line[len("qzx: "):].rpartition(": skipped")[0]
                                       for line in run.stderr.splitlines()),
               sorted(["..", "a\\b", "CON", "c:d", "sub/.."]))
        written = sorted(os.path.relpath(os.path.join(d, f), os.path.join(scratch, "hostile"))
                         for d, _, fs in os.walk(os.path.join(scratch, "hostile")) for f in fs)
        expect("files written", written, ["inside/ok.txt", "inside/sub/fine.txt"])

        # Damage is found and reported.
        with open(volume, "r+b") as damaged:
            damaged.seek(8 + 1024 + 20)  # the next field of the second block
            damaged.write(b"\x41\xe0\x00\x00\x00\x00\x00\x00")
        run = qzx("check", win_volume, status=1, what="check of a damaged volume")
        expect("damage reported", "points outside the file" in run.stdout, True)

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
