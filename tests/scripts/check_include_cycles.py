#!/usr/bin/python3
"""No two source files, and no two folders, depend on each other in a circle.

A unit is a header with the source files of the same name beside it (TULEstring.h and
TULEstring.cpp are one unit); a unit depends on every unit whose file one of its files includes
with #include "...". A folder depends on another when a unit in it depends on a unit in the other.
Every circle among units, and every circle among folders, is printed and fails the check.

An include is looked up beside the including file first, then in the include folders the build
gives (found from the CMake files as every folder of the tree named by target_include_directories,
plus the tree's top folders); one that names no file of the tree (a system or library header) is
not followed.

    check_include_cycles.py --top DIR [FOLDER...]    (folders relative to DIR)"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
INCLUDE_DIRECTORIES = re.compile(r"target_include_directories\s*\(([^)]*)\)", re.DOTALL)
QUOTED_PATH = re.compile(r'"\$\{(CMAKE_SOURCE_DIR|PROJECT_SOURCE_DIR|CMAKE_CURRENT_SOURCE_DIR)\}([^"]*)"')


def source_files(top, folders):
    for folder in folders:
        for root, _, names in os.walk(os.path.join(top, folder)):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(root, name), top)


def include_folders(top):
    """Every folder of the tree that a CMake file adds to a target's include path."""
    found = {""}
    for root, folders, names in os.walk(top):
        folders[:] = [f for f in folders if f not in ("build", ".git")]
        if "CMakeLists.txt" not in names:
            continue
        with open(os.path.join(root, "CMakeLists.txt")) as f:
            text = f.read()
        for call in INCLUDE_DIRECTORIES.findall(text):
            for variable, rest in QUOTED_PATH.findall(call):
                base = root if variable == "CMAKE_CURRENT_SOURCE_DIR" else top
                folder = os.path.relpath(os.path.normpath(os.path.join(base, rest.lstrip("/"))), top)
                found.add("" if folder == "." else folder)
    return sorted(f for f in found if not f.startswith(".."))


def unit_of(path):
    return os.path.splitext(path)[0]


def dependencies(top, files, folders):
    known = set(files)
    edges = {unit_of(f): set() for f in files}
    for path in files:
        with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            candidates = [os.path.normpath(os.path.join(os.path.dirname(path), name))]
            candidates += [os.path.normpath(os.path.join(folder, name)) for folder in folders]
            target = next((c for c in candidates if c in known), None)
            if target and unit_of(target) != unit_of(path):
                edges[unit_of(path)].add(unit_of(target))
    return edges


def circles(edges):
    """The strongly connected components of more than one node (Tarjan), each as sorted nodes."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for after in sorted(edges.get(node, ())):
            if after not in index:
                visit(after)
                low[node] = min(low[node], low[after])
            elif after in on_stack:
                low[node] = min(low[node], index[after])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def one_circle(edges, members):
    """A shortest way round from the first member back to itself, inside the component."""
    inside = set(members)
    start = members[0]
    paths = {start: [start]}
    queue = [start]
    while queue:
        node = queue.pop(0)
        for after in sorted(edges.get(node, ())):
            if after == start:
                return paths[node] + [start]
            if after in inside and after not in paths:
                paths[after] = paths[node] + [after]
                queue.append(after)
    return members


def folder_edges(edges):
    folders = {}
    for unit, afters in edges.items():
        folders.setdefault(os.path.dirname(unit), set())
        for after in afters:
            if os.path.dirname(after) != os.path.dirname(unit):
                folders[os.path.dirname(unit)].add(os.path.dirname(after))
    return folders


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", required=True)
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    top = os.path.abspath(args.top)
    files = sorted(source_files(top, args.folders))
    units = dependencies(top, files, include_folders(top))
    failed = False
    for kind, graph in (("files", units), ("folders", folder_edges(units))):
        for members in circles(graph):
            failed = True
            print(f"circle between {kind}: " + " -> ".join(one_circle(graph, members)))
            if len(members) > 2:
                print("  all of: " + ", ".join(members))
    print(f"{len(units)} units in {len(folder_edges(units))} folders: " + ("circles found" if failed else "no circle"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
