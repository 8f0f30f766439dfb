#!/usr/bin/python3
"""Loads portage-inspect's HTML pages from files in Debian's chromium, headless, offline:
  - the example zip package's page (--instances): in a screenshot the verdict banner lies across
    the top in its colour, and the first control's palette icon, at 4×, lies pixel for pixel in
    the left half below it;
  - the HostileNames fixture's page: the DOM after loading (--dump-dom) still has the page's own
    title, holds the names as text and no element they spell, so nothing of them ran.
chromium is installed by scripts/setup; where it could not be, the test is skipped (exit status
77) and says so."""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

from report_run import Inspector, add_arguments, report_problems

SKIPPED = 77
PASS_COLOUR = (0x17, 0x69, 0x2D)
WIDTH, HEIGHT = 1000, 1600


def chromium(binary, profile, *arguments):
    return subprocess.run([binary, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                           "--force-device-scale-factor=1", "--user-data-dir=" + profile,
                           "--window-size=%d,%d" % (WIDTH, HEIGHT), *arguments],
                          capture_output=True, text=True, timeout=120)


def near(a, b, tolerance=2):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def find(shot, pattern):
    """The top-left corners where pattern lies in shot, pixel for pixel (within a small tolerance).
    Candidates are where the pattern's first pixel of another colour than its corner lies."""
    pixels, wanted = shot.load(), pattern.load()
    points = [(i, j) for j in range(pattern.height) for i in range(pattern.width)]
    ax, ay = next((p for p in points if wanted[p] != wanted[0, 0]), (0, 0))
    anchor = wanted[ax, ay]
    found = []
    for y in range(ay, shot.height - pattern.height + ay + 1):
        for x in range(ax, shot.width - pattern.width + ax + 1):
            if pixels[x, y] == anchor and all(near(pixels[x - ax + i, y - ay + j], wanted[i, j])
                                              for i, j in points):
                found.append((x - ax, y - ay))
    return found


def check_example(inspector, args, scratch, binary, problems):
    icons = os.path.join(scratch, "icons")
    page = os.path.join(scratch, "example.html")
    run = inspector.run(inspector.windows(args.package), "--json", "--instances", "--icons",
                        inspector.windows(icons), "--html", inspector.windows(page))
    if run.returncode != 0:
        problems.append(f"example: exit status {run.returncode}\n{run.stderr}")
        return
    first = json.loads(run.stdout)["definitions"][0]["controls"][0]["Name"]
    shot_path = os.path.join(scratch, "example.png")
    shot_run = chromium(binary, os.path.join(scratch, "profile"), "--screenshot=" + shot_path, "file://" + page)
    if not os.path.exists(shot_path):
        problems.append(f"example: no screenshot\n{shot_run.stderr}")
        return
    shot = Image.open(shot_path).convert("RGB")
    # The banner: a band of its colour across the page near the top.
    column = [y for y in range(300) if near(shot.getpixel((WIDTH // 2, y)), PASS_COLOUR)]
    if len(column) < 40:
        problems.append(f"example: no verdict banner at the top ({len(column)} rows of its colour)")
        return
    middle = (column[0] + column[-1]) // 2
    if not all(near(shot.getpixel((x, middle)), PASS_COLOUR) for x in (40, WIDTH - 60)):
        problems.append("example: the banner does not span the page")
    icon = Image.open(os.path.join(icons, first + ".png")).convert("RGB")
    large = icon.resize((icon.width * 4, icon.height * 4), Image.NEAREST)
    places = find(shot, large)
    if not places:
        problems.append(f"example: the 4x palette icon of {first} is nowhere in the screenshot")
    elif not all(y > column[-1] and x < WIDTH // 2 for x, y in places):
        problems.append(f"example: the 4x palette icon of {first} is at {places}, not below the banner "
                        "in the left half")


def check_hostile(inspector, args, scratch, binary, problems):
    page = os.path.join(scratch, "hostile.html")
    inspector.run("--check", inspector.windows(args.hostile), "--html", inspector.windows(page))
    if not os.path.exists(page):
        problems.append("hostile: no page written")
        return
    run = chromium(binary, os.path.join(scratch, "profile"), "--dump-dom", "file://" + page)
    dom = run.stdout
    if "<title>" not in dom or "ran</title>" in dom:
        problems.append(f"hostile: the title after loading is not the page's own: {dom[:300]}")
    for text in ("&lt;script&gt;document.title='ran'&lt;/script&gt;", "&lt;iframe src=\"x\"&gt;",
                 "Go( x &lt;b&gt;As&lt;/b&gt; Integer )"):
        if text not in dom:
            problems.append(f"hostile: {text} is not in the DOM as text")
    for markup in ("<iframe", "<img src=\"x\"", "<b>As", "<script"):
        if markup in dom:
            problems.append(f"hostile: the DOM holds {markup}")


def main():
    parser = argparse.ArgumentParser()
    add_arguments(parser)
    parser.add_argument("--package", required=True, help="the example zip package")
    parser.add_argument("--hostile", required=True, help="the HostileNames fixture")
    args = parser.parse_args()
    binary = shutil.which("chromium")
    if not binary:
        print("skipped: chromium is not installed (scripts/setup could not install it)")
        return SKIPPED
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        inspector = Inspector(args, scratch)
        check_example(inspector, args, scratch, binary, problems)
        check_hostile(inspector, args, scratch, binary, problems)
    return report_problems(problems)


if __name__ == "__main__":
    sys.exit(main())
