"""toolshed render end to end: the real program and Toolshed.dll under Wine write PNG files of
window frames into an output folder of the build, which stay there; PIL reads them back and the
size and sampled pixels are checked. A backdrop bitmap made by PIL is drawn over the content.
Bad command lines exit with status 2, an unreadable backdrop with status 1."""
import argparse
import os
import subprocess
import sys

from PIL import Image

from report_run import wine_run

parser = argparse.ArgumentParser()
parser.add_argument("--tool", required=True)
parser.add_argument("--wine-env", required=True)
parser.add_argument("--out", required=True)
args = parser.parse_args()
os.makedirs(args.out, exist_ok=True)
problems = []


def wine(*command):
    return subprocess.run(["bash", "-c", '. "$0"; exec "$@"', args.wine_env, *command],
                          capture_output=True, text=True, encoding="utf-8")


def windows(path):
    return wine("winepath", "-w", path).stdout.strip()


def render(name, *options):
    png = os.path.join(args.out, name + ".png")
    if os.path.exists(png):
        os.remove(png)
    run = wine(wine_run(args.wine_env), args.tool, "render", "--out", windows(png), *options)
    return run, png


def expect(what, got, wanted):
    if got != wanted:
        problems.append(f"{what}: {got!r}, wanted {wanted!r}")


WIDTH, HEIGHT = 240, 120

run, png = render("frame", "--width", str(WIDTH), "--height", str(HEIGHT), "--title", "Untitled",
                  "--minimize", "--maximize", "--close", "--background", "336699")
expect("render status", run.returncode, 0)
if run.returncode == 0:
    image = Image.open(png).convert("RGB")
    w, h = image.size
    expect("reported size", run.stdout.strip().endswith(f"{w} x {h}"), True)
    border = (w - WIDTH) // 2
    expect("frame wider than the content by two equal borders", w - WIDTH > 0 and (w - WIDTH) % 2 == 0, True)
    expect("frame taller than the content", h - HEIGHT > 2 * border, True)
    bottom = h - 1 - border
    for point in [(w // 2, bottom - HEIGHT // 2), (border, bottom), (w - 1 - border, bottom),
                  (border, bottom - HEIGHT + 1)]:
        expect(f"content pixel {point}", image.getpixel(point), (0x33, 0x66, 0x99))
    expect("caption above the content", image.getpixel((w // 2, 2)) != (0x33, 0x66, 0x99), True)

backdrop = os.path.join(args.out, "backdrop.bmp")
Image.new("RGB", (40, 30), (0, 200, 0)).save(backdrop)
run, png = render("backdrop", "--width", "100", "--height", "60", "--backdrop", windows(backdrop))
expect("backdrop render status", run.returncode, 0)
if run.returncode == 0:
    image = Image.open(png).convert("RGB")
    w, h = image.size
    border = (w - 100) // 2
    expect("backdrop over the content", image.getpixel((w // 2, h - 1 - border - 30)), (0, 200, 0))

for options, status in [(["--width", "0"], 2), (["--background", "red"], 2), (["--frobnicate"], 2),
                        (["--backdrop", windows(os.path.join(args.out, "missing.bmp"))], 1)]:
    run, png = render("refused", *options)
    expect(f"status for {options}", run.returncode, status)
    expect(f"no file for {options}", os.path.exists(png), False)
run = wine(wine_run(args.wine_env), args.tool, "render")
expect("status without --out", run.returncode, 2)

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
