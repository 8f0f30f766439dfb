#!/usr/bin/python3
"""The tools' command lines as a person types them, through scripts/qzx and scripts/toolshed
(scripts/inspect's are in check_inspect_command_lines.py, which takes its helpers from here): options before and after the paths give the same result, relative paths and
"--option=PATH" reach the tool in Windows form, -h/--help/--version answer on standard output with
status 0, an unknown option or command, a bad value or a missing argument exits with status 2 and
names itself, and no output carries a CR.

    check_command_lines.py --scripts DIR --version X.Y.Z
(TARN_BUILD_DIR names the build the scripts run.)"""
import argparse
import os
import subprocess
import sys
import tempfile

problems = []


def expect(what, actual, wanted):
    if actual != wanted:
        problems.append(f"{what}: {actual!r} instead of {wanted!r}")


class Script:
    def __init__(self, path):
        self.path, self.name = path, os.path.basename(path)

    def __call__(self, *arguments, status=0, stdin=b"", cwd=None, data_out=False, env=None):
        """Runs the script; data_out: standard output is data given back, CRs included; env: variables
        set for it."""
        run = subprocess.run([self.path, *arguments], input=stdin, capture_output=True, cwd=cwd, timeout=600,
                             env={**os.environ, **(env or {})})
        label = " ".join([self.name, *arguments])
        expect(f"{label}: exit status ({run.stderr.decode(errors='replace').strip()})", run.returncode, status)
        for stream, data in (("standard output", run.stdout), ("standard error", run.stderr)):
            if b"\r" in data and not (data_out and data is run.stdout):
                problems.append(f"{label}: a CR on {stream}")
        return run


def check_answers(script, command_lines, version):
    """--help, -h and --version: status 0, the answer on standard output, nothing on standard error."""
    for arguments in command_lines:
        run = script(*arguments)
        expect(f"{script.name} {' '.join(arguments)}: standard error", run.stderr, b"")
        if not run.stdout.strip():
            problems.append(f"{script.name} {' '.join(arguments)}: no answer on standard output")
    expect(f"{script.name} --version", script("--version").stdout.decode(), f"{script.name} {version}\n")


def check_help_lines(script, arguments, options):
    """Every option of the help has its line with what it does; valued options give their default."""
    lines = script(*arguments).stdout.decode().splitlines()
    for option, default in options:
        line = next((line for line in lines if line.split()[:1] == [option]), None)
        if line is None or len(line.split()) < 3:
            problems.append(f"{script.name} {' '.join(arguments)}: no line saying what {option} does")
        elif default and f"(default {default})" not in line:
            problems.append(f"{script.name} {' '.join(arguments)}: {option} without its default: {line!r}")


def check_refusals(script, cases):
    """Bad command lines: status 2 and every given word of the fault on standard error."""
    for arguments, named in cases:
        run = script(*arguments, status=2)
        message = run.stderr.decode(errors="replace")
        for word in named:
            if word not in message:
                problems.append(f"{script.name} {' '.join(arguments)}: {word!r} not named in {message!r}")


def check_qzx(qzx, scratch, version):
    tree = os.path.join(scratch, "Tree")
    os.makedirs(os.path.join(tree, "sub"))
    with open(os.path.join(tree, "sub", "a.txt"), "wb") as f:
        f.write(b"one\r\ntwo\n")
    # Relative paths, from the folder they are relative to.
    qzx("create", "tree.qzx", "Tree", cwd=scratch)
    volume = os.path.join(scratch, "tree.qzx")
    after = qzx("list", volume, "--json").stdout
    before = qzx("list", "--json", volume).stdout
    expect("qzx list: --json before the volume as after it", before, after)
    expect("qzx list --json", b'"path": "sub/a.txt"' in after, True)
    expect("qzx list", qzx("list", volume).stdout, b"sub/\nsub/a.txt\t9\n")
    qzx("extract", "tree.qzx", os.path.join("out", "x"), cwd=scratch)
    with open(os.path.join(scratch, "out", "x", "sub", "a.txt"), "rb") as f:
        expect("qzx extract of a relative folder", f.read(), b"one\r\ntwo\n")

    check_answers(qzx, [["--help"], ["-h"], ["list", "--help"], ["add", "-h"]],
                  version)
    check_help_lines(qzx, ["--help"], [(c, None) for c in
                                       ("create", "list", "extract", "add", "mkdir", "rm", "check")])
    check_help_lines(qzx, ["list", "--help"], [("--json", None), ("VOLUME", None)])
    check_refusals(qzx, [
        ([], ["command"]),
        (["frobnicate", volume], ["frobnicate"]),
        (["list", "--frobnicate", volume], ["--frobnicate"]),
        (["list", volume, "--frobnicate"], ["--frobnicate"]),
        (["list"], ["VOLUME"]),
        (["add", volume, volume], ["PATH"]),
        (["check", volume, "extra"], ["extra"]),
    ])


def check_toolshed(toolshed, scratch, version):
    def render(name, *options, status=0):
        png = os.path.join(scratch, name + ".png")
        run = toolshed("render", *[o.replace("PNG", png) for o in options], status=status)
        data = open(png, "rb").read() if os.path.exists(png) else None
        return run, data

    _, after = render("after", "--out", "PNG", "--width", "60", "--height", "40", "--close", "--title", "T")
    _, before = render("before", "--close", "--title", "T", "--width", "60", "--out", "PNG", "--height", "40")
    _, equals = render("equals", "--title=T", "--close", "--width=60", "--height=40", "--out=PNG")
    expect("toolshed render: options in any order give the same picture", before == after and after is not None,
           True)
    expect("toolshed render: --option=VALUE gives the same picture", equals, after)
    # A leading zero is a decimal number still, not an octal one.
    _, ten = render("ten", "--out", "PNG", "--width", "10", "--height", "40")
    _, padded = render("padded", "--out", "PNG", "--width", "010", "--height", "040")
    expect("toolshed render --width 010 is --width 10", padded == ten and ten is not None, True)

    text = b"line one\r\nline two\n\x00\xff"
    escaped = toolshed("escape", stdin=text).stdout
    expect("toolshed escape gives one printable line", all(32 <= b < 127 for b in escaped), True)
    expect("toolshed unescape of escape", toolshed("unescape", stdin=escaped, data_out=True).stdout, text)

    check_answers(toolshed, [["--help"], ["-h"], ["render", "--help"], ["escape", "-h"]], version)
    check_help_lines(toolshed, ["render", "--help"], [
        ("--out", None), ("--width", "320"), ("--height", "200"), ("--title", None), ("--frame", "0"),
        ("--minimize", None), ("--maximize", None), ("--close", None), ("--background", None),
        ("--backdrop", None)])
    out = os.path.join(scratch, "refused.png")
    check_refusals(toolshed, [
        ([], ["command"]),
        (["frobnicate"], ["frobnicate"]),
        (["escape", "extra"], ["extra"]),
        (["render", "--out", out, "--frobnicate"], ["--frobnicate"]),
        (["render", "--frobnicate", "--out", out], ["--frobnicate"]),
        (["render", "--width", "0", "--out", out], ["--width", "0"]),
        (["render", "--out", out, "--height", "8193"], ["--height", "8193"]),
        (["render", "--out", out, "--width", "0x20"], ["--width", "0x20"]),
        (["render", "--out", out, "--frame", "256"], ["--frame", "256"]),
        (["render", "--out", out, "--background", "red"], ["--background", "red"]),
        (["render", "--out", out, "--width"], ["--width"]),
        (["render", "--width", "50"], ["--out"]),
    ])
    expect("no file for a refused render", os.path.exists(out), False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        check_qzx(Script(os.path.join(args.scripts, "qzx")), scratch, args.version)
        check_toolshed(Script(os.path.join(args.scripts, "toolshed")), scratch, args.version)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
