#!/usr/bin/python3
"""Makes the bitmap fixtures with ImageMagick and PIL, and the pixels each tool decodes from them.

For every case NAME it writes NAME.bmp and NAME.rgb (red, green, blue per pixel, top row first).
Usage: make_bitmaps.py OUTPUT_FOLDER
"""
import os
import shutil
import struct
import subprocess
import sys

from PIL import Image

CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else shutil.which("convert")

# name, maker, width, height, expected header size, expected bits per pixel
CASES = [
    ("core_1bit_9x5", "im:BMP2:bilevel", 9, 5, 12, 1),
    ("info_1bit_13x7", "im:BMP3:bilevel", 13, 7, 40, 1),
    ("core_4bit_5x3", "im:BMP2:16", 5, 3, 12, 4),
    ("info_4bit_16x16", "im:BMP3:16", 16, 16, 40, 4),
    ("core_8bit_13x7", "im:BMP2:200", 13, 7, 12, 8),
    ("info_8bit_7x3", "im:BMP3:200", 7, 3, 40, 8),
    ("core_24bit_5x3", "im:BMP2:truecolor", 5, 3, 12, 24),
    ("info_24bit_5x4", "im:BMP3:truecolor", 5, 4, 40, 24),
    ("pil_info_32bit_13x7", "pil:RGBA", 13, 7, 40, 32),
    ("pil_info_8bit_6x5", "pil:P", 6, 5, 40, 8),
    ("pil_info_1bit_11x3", "pil:1", 11, 3, 40, 1),
    ("rle_info_8bit_7x3", "im:BMP3:200:RLE", 7, 3, 40, 8),
]


def run(*args):
    subprocess.run(args, check=True)


def header(path):
    data = open(path, "rb").read()
    size = struct.unpack_from("<I", data, 14)[0]
    bits = struct.unpack_from("<H", data, 24 if size == 12 else 28)[0]
    return size, bits


def one_bit_pixels(path):
    """Set bits are black and clear bits white, so take the indices PIL reads, not its colours."""
    image = Image.open(path)
    out = bytearray()
    for y in range(image.height):
        for x in range(image.width):
            index = image.getpixel((x, y))
            out += b"\0\0\0" if index else b"\xff\xff\xff"
    return bytes(out)


def make(folder, name, maker, width, height):
    bmp = os.path.join(folder, name + ".bmp")
    noise = os.path.join(folder, name + ".src.png")
    run(CONVERT, "-seed", str(width * 31 + height), "-size", f"{width}x{height}", "xc:",
        "+noise", "Random", noise)
    tool, *options = maker.split(":")
    if tool == "im":
        fmt, kind, compression = (options + ["None"])[:3]
        if kind == "bilevel":
            convert_args = ["-type", "bilevel"]
        elif kind == "truecolor":
            convert_args = ["-type", "truecolor"]
        else:
            convert_args = ["-colors", kind, "-type", "palette"]
        run(CONVERT, noise, *convert_args, "-compress", compression, f"{fmt}:{bmp}")
    else:
        image = Image.open(noise).convert("RGB")
        image.convert(options[0]).save(bmp)
    os.remove(noise)

    if header(bmp)[1] == 1:
        pixels = one_bit_pixels(bmp)
    elif tool == "im":
        pixels = subprocess.run([CONVERT, bmp, "-depth", "8", "rgb:-"], check=True,
                                capture_output=True).stdout
    else:
        pixels = Image.open(bmp).convert("RGB").tobytes()
    assert len(pixels) == width * height * 3, name
    with open(os.path.join(folder, name + ".rgb"), "wb") as f:
        f.write(pixels)
    return bmp


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, maker, width, height, header_size, bits in CASES:
        bmp = make(folder, name, maker, width, height)
        if header(bmp) != (header_size, bits):
            sys.exit(f"{name}: the tool wrote header {header(bmp)}, not {(header_size, bits)}")


if __name__ == "__main__":
    main()
