#!/usr/bin/python3
"""No two object files of the build use each other's symbols in a circle.

An object file uses another when it leaves undefined (nm "U") a symbol the other defines in its
code or data (nm "T", "D", "B" or "R"). Every circle among the objects given is printed, with the
symbols of each step, and fails the check. Each argument is one library's objects, separated by
";" as CMake's $<TARGET_OBJECTS:...> gives them; with --nm-text the files hold nm's output already.

    check_object_cycles.py (--nm NM | --nm-text) OBJECTS..."""
import argparse
import os
import subprocess
import sys

from check_include_cycles import circles, one_circle

DEFINED = ("T", "D", "B", "R")


def symbols(text):
    """The symbols an object defines and those it leaves undefined, from nm's output."""
    defined, undefined = set(), set()
    for line in text.splitlines():
        fields = line.split()
        if len(fields) == 2 and fields[0] == "U":
            undefined.add(fields[1])
        elif len(fields) == 3 and fields[1] in DEFINED:
            defined.add(fields[2])
    return defined, undefined


def nm_output(path, nm):
    if nm is None:
        with open(path, encoding="utf-8") as file:
            return file.read()
    return subprocess.run([nm, path], check=True, capture_output=True, text=True).stdout


def main():
    parser = argparse.ArgumentParser()
    way = parser.add_mutually_exclusive_group(required=True)
    way.add_argument("--nm")
    way.add_argument("--nm-text", action="store_true")
    parser.add_argument("libraries", nargs="+")
    args = parser.parse_args()
    objects = sorted({path for library in args.libraries for path in library.split(";") if path})
    table = {path: symbols(nm_output(path, args.nm)) for path in objects}
    name = {path: os.path.relpath(path, os.path.commonpath(objects)) if len(objects) > 1 else path for path in objects}
    uses, why = {}, {}
    for path, (_, undefined) in table.items():
        uses[name[path]] = set()
        for other, (defined, _) in table.items():
            shared = undefined & defined
            if other != path and shared:
                uses[name[path]].add(name[other])
                why[(name[path], name[other])] = sorted(shared)
    found = circles(uses)
    for members in found:
        way_round = one_circle(uses, members)
        print("circle between object files: " + " -> ".join(way_round))
        for before, after in zip(way_round, way_round[1:]):
            print(f"  {before} uses {after}: " + ", ".join(why[(before, after)][:3]))
        if len(members) > 2:
            print("  all of: " + ", ".join(members))
    print(f"{len(objects)} object files: " + ("circles found" if found else "no circle"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
