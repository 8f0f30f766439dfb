#!/usr/bin/python3
"""Makes the seed corpus of every fuzz target from the test fixtures.

Usage: make_seeds.py OUTPUT_FOLDER [LIBRARY_FOLDER]
The zip, bitmap and volume seeds are the fixtures the tests use, made by the same scripts (zipfile,
Info-ZIP, ImageMagick, PIL, the independent volume writer) and the example package's bitmaps; the
text seeds are the edge cases of the tests, the Japanese ones and the texts of the conversion and
string-operation scripts encoded by Python's codecs; the data file seeds are scripts of reads over
a few contents; the saved report seeds are the inspector's expected reports, and the scan cache
seeds caches holding them; the command line seeds are the README's command lines of the tools and
those of the command-line tests, the first byte naming the tool. The library seeds are the fixture DLLs of a Windows build, in
LIBRARY_FOLDER when it is given. Seeds larger than 64 KiB (128 KiB for libraries) are left out.
"""
import ast
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
LARGEST_SEED = 65536

ESCAPE_TEXTS = [
    b"a,b=c", b"\t\"\\", b"\x1b\x7f", b"\xc3\xa9", b"\\xC3\\xA9", b"\\x4a", b"\\xG0", b"\\q", b"end\\",
    b"\\x4", b"\\a\\b\\t\\n\\v\\f\\r\\\"\\'\\?\\\\", b"",
]
DECLARATIONS = [
    b"GetClass( index as integer ) as PluginClass", b"Foo2( x as Integer )", b"2Foo", b"Foo()",
    b"Foo(a as Integer, b() as String) as Boolean", b"Foo(a as Integer", b"Foo(x As Integer) As String",
    b"a as Integer,b as String", b"Bar(m(,) as Double, ByRef y as Ptr) As Variant",
    b"Value(key As Variant, assigns value As Variant)",
]
JAPANESE = ["\u3042\u3044\u3046", "\uff71\uff72abc\r\n\u6f22\u5b57", "ASCII only", "\u3000\uff01\u30fc"]
# The Python codecs of the tags FuzzInput.Tag lists, in its order.
TAG_CODECS = ["utf-8", "utf-16-le", "utf-16-be", "utf-16-le", "utf-32-le", "utf-32-be", "utf-32-le", "cp1252",
              "mac_roman", "shift_jis", "euc_jp", "iso2022_jp", "ascii", "cp1252", "latin-1", "cp1252"]
TEXTS = ["h\u00e9llo W\u00f6rld", "\u65e5\u672c\u8a9e abc", "a,b,,c,", "STRA\u00dfE \u03c3\u03a3", "\U0001F600x"]
ENTRY_NAMES = [b"readme.html", b"Help Index.htm", b"", b".", b"..", b"a\\b", b"a/b", b"C:", b"dot.", b"space ",
               b"CON", b"nul.txt", b"COM1", b"lpt9.txt", b"COM\xc2\xb9", b"images"]


def encoded(text, tag):
    return text.encode(TAG_CODECS[tag], "replace")


def text_conversion_seeds():
    pairs = [(f, t) for f in range(len(TAG_CODECS)) for t in (0, 1, 9, 13) if f != t]
    return [bytes([f, t, 0, 0]) + encoded(TEXTS[(f + t) % len(TEXTS)], f) for f, t in pairs]


def string_operation_seeds():
    seeds = []
    for tag in range(len(TAG_CODECS)):
        find, other = encoded("WORLD", tag), encoded(",", tag)
        text = encoded(TEXTS[tag % len(TEXTS)] + ", h\u00e9llo world", tag)
        script = b"".join(bytes([start, op]) for op in range(14) for start in (1, 3))
        seeds.append(bytes([tag, 0, len(find)]) + find + bytes([len(other)]) + other +
                     len(text).to_bytes(2, "little") + text + script)
    return seeds


def data_file_seeds():
    # Read 5, seek to 3, a 32-bit value, a double, position and end, the handle kinds, read 4096, copy.
    script = [(0, 5), (1, 3), (2, 0), (3, 0), (4, 0), (5, 1), (0, 4096), (4, 0), (1, 2), (6, 0)]
    steps = b"".join(bytes([op]) + arg.to_bytes(2, "little") for op, arg in script)
    contents = [b"", b"hello world, this is a data file", bytes(range(256)) * 4, b"\x00\x00\xf8\x7f" * 3]
    return [bytes([flags, len(script)]) + steps + content for flags in (0, 0x10, 0x30, 0x04)
            for content in contents]


def help_name_seeds():
    ebcdic = bytes([0xFF]) + (0x0C01).to_bytes(4, "little")
    return [bytes([0]) + name for name in ENTRY_NAMES] + [bytes([13]) + b"r\xe9sum\xe9.htm", ebcdic + b"KK"]


def saved_reports():
    folder = os.path.join(TOP, "tests", "tools", "expected")
    reports = []
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            with open(os.path.join(folder, name), "rb") as f:
                reports.append(f.read())
    # One report per line, the first taken, and a line that is no report before one.
    reports.append(json.dumps(json.loads(reports[0])).encode() + b"\n" + reports[-1])
    reports.append(b"not json\n" + json.dumps(json.loads(reports[0])).encode())
    return reports


def scan_cache_seeds():
    reports = [json.loads(text) for text in saved_reports()[:3]]
    results = [{"location": "C:\\packages\\P%d.dll" % i, "portageLoaded": True, "pluginLoaded": True, "error": "",
                "leaks": [], "report": report} for i, report in enumerate(reports)]
    results.append({"location": "C:\\packages\\Hung.dll", "portageLoaded": True, "pluginLoaded": False,
                    "error": "hung", "leaks": ["a handle"],
                    "report": {"location": "C:\\packages\\Hung.dll", "isolation": {"outcome": "hung", "timeLimit": 60}}})
    entries = [{"location": result["location"], "options": ["", "instances"][i % 2], "size": 1000 + i,
                "modified": 132000000000000000 + i, "sha256": "%064x" % i, "milliseconds": 10 * i, "result": result}
               for i, result in enumerate(results)]
    caches = [{"cacheVersion": 2, "entries": entries[:n]} for n in range(len(entries) + 1)]
    caches += [{"cacheVersion": 1, "entries": []}, {"cacheVersion": "2"}, {"cacheVersion": 2, "entries": {}},
               {"cacheVersion": 2, "entries": [{"location": "C:\\a", "options": ""}]}, []]
    return [json.dumps(cache).encode() for cache in caches] + [b"{\"cacheVersion\": 2, \"entries\": [", b""]


# The tools in the order the command line target's first byte picks them, by the name of their script.
TOOLS = ["qzx", "toolshed", "inspect"]
# What a command-line test passes for a path it made: a file of the kind the tool takes.
TEST_PATHS = {"qzx": "tree.qzx", "toolshed": "frame.png", "inspect": "Swatch.tarn_plugin"}


def command_line(tool, arguments):
    return bytes([TOOLS.index(tool)]) + b"\0".join(a.encode() for a in arguments)


# The inspector's ways that neither the README nor the tests spell out: the child and the worker it
# starts, the cache commands together, a shard; then UTF-16 arguments (first byte's high bit), one
# with an unpaired surrogate.
EXTRA_COMMAND_LINES = [
    command_line("inspect", ["--isolated-child", "C:\\run", "--strict", "--keep-pictures", "a.dll"]),
    command_line("inspect", ["--pool-worker", "1", "2", "3", "--instances", "--render", "C:\\r"]),
    command_line("inspect", ["--forget", "C:\\p", "--clear-cache", "--cache-info", "--cache", "c.json"]),
    command_line("inspect", ["--scan", "C:\\p", "--shard", "2/3", "--color", "always", "--jobs=4"]),
    bytes([0x82]) + "--check\0d\u00e9j\u00e0.dll\0--only=library.format".encode("utf-16-le"),
    bytes([0x80]) + "list\0v.qzx\0".encode("utf-16-le") + b"\x00\xd8",
]


def readme_command_lines():
    """The README's lines `scripts/TOOL ...`, the optional parts taken, "|" and "..." left out."""
    lines = []
    with open(os.path.join(TOP, "README.md"), encoding="utf-8") as readme:
        for line in readme:
            found = re.match(r"^\s+scripts/(qzx|toolshed|inspect)\b(.*?)(#.*)?$", line)
            if found:
                words = [w.strip("[]").removesuffix("...") for w in shlex.split(found.group(2))]
                lines.append(command_line(found.group(1), [w for w in words if w and w != "|"]))
    return lines


def test_command_lines():
    """The argument lists of the command-line tests: every call of a tool's script and every list of
    arguments in them, with what the tests compute (their paths) as a path of the tool's kind."""
    lines = []
    for name, tool_of in (("check_command_lines.py", None), ("check_inspect_command_lines.py", "inspect")):
        with open(os.path.join(TOP, "tests", "tools", name), encoding="utf-8") as f:
            tree = ast.parse(f.read())
        for function in (node for node in ast.walk(tree) if isinstance(node, ast.FunctionDef)):
            tool = tool_of or {"check_qzx": "qzx", "check_toolshed": "toolshed"}.get(function.name)
            if not tool:
                continue
            for node in ast.walk(function):
                if isinstance(node, ast.Call) and isinstance(node.func, ast.Name) and node.func.id in TOOLS + ["render"]:
                    words = node.args[1:] if node.func.id == "render" else node.args
                    words = ([ast.Constant("render")] if node.func.id == "render" else []) + list(words)
                elif isinstance(node, ast.List):
                    words = node.elts
                else:
                    continue
                arguments = [w.value if isinstance(w, ast.Constant) and isinstance(w.value, str) else TEST_PATHS[tool]
                             for w in words if not isinstance(w, ast.Starred)]
                lines.append(command_line(tool, arguments))
    return sorted(set(lines))


def write_all(folder, name, items):
    os.makedirs(folder, exist_ok=True)
    for i, data in enumerate(items):
        with open(os.path.join(folder, f"{name}{i}"), "wb") as f:
            f.write(data)


def copy_small(source, folder, suffix, largest=LARGEST_SEED):
    os.makedirs(folder, exist_ok=True)
    for root, _, files in os.walk(source):
        for name in files:
            path = os.path.join(root, name)
            if name.endswith(suffix) and os.path.getsize(path) <= largest:
                shutil.copy(path, os.path.join(folder, name))


def run_maker(script, folder):
    subprocess.run([sys.executable, os.path.join(TOP, script), folder], check=True,
                   stdout=subprocess.DEVNULL)


def main():
    out = sys.argv[1]
    made = os.path.join(out, "fixtures")
    run_maker("tests/Universal/zip/make_archives.py", os.path.join(made, "zip"))
    run_maker("tests/Source/bitmaps/make_bitmaps.py", os.path.join(made, "bitmaps"))
    run_maker("tests/Universal/volumes/make_volumes.py", os.path.join(made, "volumes"))
    copy_small(os.path.join(made, "volumes"), os.path.join(out, "virtual_volume"), ".qzx")
    libraries = os.path.join(out, "library_image")
    os.makedirs(libraries, exist_ok=True)
    if len(sys.argv) > 2 and os.path.isdir(sys.argv[2]):
        copy_small(sys.argv[2], libraries, ".dll", largest=2 * LARGEST_SEED)
    copy_small(os.path.join(made, "zip"), os.path.join(out, "zip_archive"), ".zip")
    copy_small(os.path.join(made, "bitmaps"), os.path.join(out, "palette_bitmap"), ".bmp")
    copy_small(os.path.join(TOP, "examples"), os.path.join(out, "palette_bitmap"), ".bmp")
    write_all(os.path.join(out, "backslash_escape"), "text", ESCAPE_TEXTS)
    write_all(os.path.join(out, "declaration_texts"), "declaration", DECLARATIONS)
    japanese = [t.encode(codec, "replace") for t in JAPANESE for codec in ("shift_jis", "euc_jp", "iso2022_jp_ext")]
    write_all(os.path.join(out, "japanese_encodings"), "text", japanese)
    write_all(os.path.join(out, "text_conversions"), "text", text_conversion_seeds())
    write_all(os.path.join(out, "string_operations"), "script", string_operation_seeds())
    write_all(os.path.join(out, "help_names"), "name", help_name_seeds())
    write_all(os.path.join(out, "data_file"), "file", data_file_seeds())
    write_all(os.path.join(out, "saved_report"), "report", saved_reports())
    write_all(os.path.join(out, "scan_cache"), "cache", scan_cache_seeds())
    write_all(os.path.join(out, "command_lines"), "line", readme_command_lines() + test_command_lines() +
              EXTRA_COMMAND_LINES)


if __name__ == "__main__":
    main()
