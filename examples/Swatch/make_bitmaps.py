#!/usr/bin/python3
"""Writes the Swatch palette bitmaps with PIL: the Swatch control's icon (24-bit) and mask (1-bit)
under the newer names in "Controls Palette/Windows", the SwatchStrip control's icon (8-bit with a
colour table) and mask under the older names in "Controls Palette" itself."""
import os
from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
palette = os.path.join(here, "package", "IDE Resources", "Controls Palette")


def swatch_icon():
    image = Image.new("RGB", (16, 16), (255, 255, 255))
    for y in range(2, 14):
        for x in range(2, 14):
            image.putpixel((x, y), (30 + x * 12, 90, 200 - y * 8))
    return image


def square_mask(width, height, inset):
    # Palette masks are read by their bits alone: a set bit is black (opaque), whatever colour
    # the file's table gives it, so the bits are set over the square.
    mask = Image.new("1", (width, height), 0)
    for y in range(inset, height - inset):
        for x in range(inset, width - inset):
            mask.putpixel((x, y), 1)
    return mask


def strip_icon():
    image = Image.new("RGB", (20, 16), (255, 255, 255))
    colours = [(220, 40, 40), (240, 200, 30), (40, 160, 70), (40, 90, 210)]
    for i, colour in enumerate(colours):
        for y in range(4, 12):
            for x in range(1 + i * 5, 4 + i * 5):
                image.putpixel((x, y), colour)
    return image.convert("P", palette=Image.ADAPTIVE, colors=16)


swatch_icon().save(os.path.join(palette, "Windows", "128-small.bmp"))
square_mask(16, 16, 2).save(os.path.join(palette, "Windows", "128-smallmask.bmp"))
strip_icon().save(os.path.join(palette, "130.bmp"))
square_mask(20, 16, 4).save(os.path.join(palette, "130mask.bmp"))
