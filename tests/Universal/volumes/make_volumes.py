#!/usr/bin/python3
"""Writes virtual-volume fixtures straight from the format's layout tables, without the product's
own writer, so that reading them tests the reader against a second implementation.

    make_volumes.py OUTDIR

Every volume holds the tree below (in that stored order). The file contents follow a pattern the
tests recompute: byte i of a file with seed s is (31 * i + s) % 251. OUTDIR/tree.txt lists the
entries depth first, one a line: "path/" for a folder, "path<TAB>length<TAB>seed<TAB>created<TAB>
modified" for a file.

  v3.qzx        version 3 (everything big-endian), 1024-byte blocks in allocation order
  v2.qzx        version 2 (node values little-endian), blocks of 256, 512 and 2048 bytes in a
                shuffled order with free blocks between them
  v1.qzx        version 1 (block-header doubles little-endian too), no stored map (length 0)
  first36.qzx   version 3 whose first block is 36 bytes long (4 data bytes), file 1 going on in a
                second block
  first35.qzx   the same with a first block of 35 bytes
  small.qzx     a small tree (OUTDIR/small.txt) in shuffled 160-byte blocks, one of them free:
                the volume the damage tests change at every byte
"""
import os
import random
import struct
import sys

FOLD = 0x666F6C64
UNKNOWN = 0x3F3F3F3F

TREE = ("Tree", [
    ("Build Resources", [
        ("Windows", [("Lib.dll", 3000, 1), ("Second.dll", 1, 2)]),
        ("Mac Cocoa", []),
    ]),
    ("\u00dcn\u00efc\u00f6d\u00e9 \u2603.txt", 50, 3),
    ("empty", 0, 4),
    ("zeta.bin", 9000, 5),
    ("alpha", [("nested", [("deep.txt", 10, 6)])]),
])

# A volume small enough to damage at every byte.
SMALL_TREE = ("Small", [("a", [("b", 200, 7), ("c", 0, 8)])])


def pattern(length, seed):
    return bytes((31 * i + seed) % 251 for i in range(length))


def dates(seed):
    return 3.7e9 + seed * 1000.5, 3.7e9 + seed * 2000.25


class Node:
    def __init__(self, name, parent, children=None, length=0, seed=0):
        self.name, self.parent, self.children = name, parent, children
        self.length, self.seed = length, seed
        self.id = 0


def build_nodes(tree):
    nodes = []

    def add(entry, parent):
        name, rest = entry[0], entry[1:]
        if isinstance(rest[0], list):
            node = Node(name, parent, [])
            nodes.append(node)
            node.id = len(nodes) + 1
            node.children = [add(child, node) for child in rest[0]]
        else:
            node = Node(name, parent, None, rest[0], rest[1])
            nodes.append(node)
            node.id = len(nodes) + 1
        return node

    add(tree, None)
    return nodes


def node_bytes(node, version):
    order = ">" if version > 2 else "<"
    if node.children is not None:
        data = struct.pack(order + "i", len(node.children)) + b"".join(
            struct.pack(order + "i", child.id) for child in node.children)
        kind, created, modified = FOLD, 3.6e9, 3.6e9 + 1
    else:
        data = pattern(node.length, node.seed)
        kind = UNKNOWN
        created, modified = dates(node.seed)
    name = node.name.encode("utf-8")[:223]
    parent = node.parent.id if node.parent else 0
    head = struct.pack(order + "dIidd", float(len(data)), kind, parent, created, modified)
    return head + name + bytes(224 - len(name)) + data


def split(content, lengths):
    """Chunks of content for blocks of the given lengths (cycled), at least one block."""
    chunks, at, i = [], 0, 0
    while True:
        length = lengths[i % len(lengths)]
        chunks.append((length, content[at:at + length - 32]))
        at += length - 32
        i += 1
        if at >= len(content):
            return chunks


def write_volume(path, version, lengths, shuffle, free, stored_map, file1_lengths=(1024,),
                 tree=TREE):
    nodes = build_nodes(tree)
    blocks = []  # (owner, sequence, length, data)
    for node in nodes:
        for sequence, (length, data) in enumerate(split(node_bytes(node, version), lengths)):
            blocks.append([node.id, sequence, length, data])
    for i in range(free):
        blocks.append([0, 0, lengths[i % len(lengths)], b"\xee" * 8])
    if shuffle:
        random.Random(7).shuffle(blocks)

    next_id = len(nodes) + 2
    file1_lengths = list(file1_lengths)
    while True:
        count = len(blocks) + len(file1_lengths)
        map_length = 8 + 12 * count if stored_map else 0
        content_length = 8 + map_length
        if sum(length - 32 for length in file1_lengths) >= content_length:
            break
        file1_lengths.append(1024)
    file1 = [[1, sequence, length, b""] for sequence, length in enumerate(file1_lengths)]
    # File 1 starts at offset 8; its later blocks come last.
    ordered = file1[:1] + blocks + file1[1:]
    position = 8
    for block in ordered:
        block.append(position)
        position += block[2]
    chains = {}
    for block in ordered:
        chains.setdefault(block[0], []).append(block)
    entries = b"".join(struct.pack(">III", b[4], b[0], b[1]) for b in ordered)
    stored = (b"BMap" + struct.pack(">I", count) + entries) if stored_map else b""
    content = struct.pack(">iI", next_id, len(stored)) + stored
    at = 0
    for block in file1:
        block[3] = content[at:at + block[2] - 32]
        at += block[2] - 32

    double = "<d" if version == 1 else ">d"
    out = bytearray(b"VFSv" + struct.pack(">i", version))
    for block in ordered:
        owner, sequence, length, data, position = block
        following = 0
        if owner != 0:
            chain = sorted(chains[owner], key=lambda b: b[1])
            if sequence + 1 < len(chain):
                following = chain[sequence + 1][4]
        header = b"BlkS" + struct.pack(">ii", owner, sequence) + struct.pack(double, float(length)) + \
            struct.pack(double, float(following))
        body = data + bytes(length - 32 - len(data))
        out += header + body + b"BlkE"
    with open(path, "wb") as volume:
        volume.write(out)


def write_manifest(path, tree):
    lines = []

    def walk(node, prefix):
        for child in node.children:
            here = prefix + child.name
            if child.children is not None:
                lines.append(here + "/")
                walk(child, here + "/")
            else:
                created, modified = dates(child.seed)
                lines.append(f"{here}\t{child.length}\t{child.seed}\t{created!r}\t{modified!r}")

    walk(build_nodes(tree)[0], "")
    with open(path, "w", encoding="utf-8") as manifest:
        manifest.write("\n".join(lines) + "\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write_volume(os.path.join(out, "v3.qzx"), 3, [1024], False, 0, True)
    write_volume(os.path.join(out, "v2.qzx"), 2, [256, 512, 2048], True, 3, True)
    write_volume(os.path.join(out, "v1.qzx"), 1, [1024], False, 2, False)
    write_volume(os.path.join(out, "first36.qzx"), 3, [1024], False, 0, True, (36, 1024))
    write_volume(os.path.join(out, "first35.qzx"), 3, [1024], False, 0, True, (35, 1024))
    write_volume(os.path.join(out, "small.qzx"), 3, [160], True, 1, True, tree=SMALL_TREE)
    write_manifest(os.path.join(out, "tree.txt"), TREE)
    write_manifest(os.path.join(out, "small.txt"), SMALL_TREE)


if __name__ == "__main__":
    main()
