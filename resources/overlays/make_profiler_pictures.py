#!/usr/bin/env python3
"""Draws the profiler overlay's pictures into the folder given as the first
argument, then touches the stamp file given as the second.

Rows are 32 points high and bars 512 wide (a 192-point name column, then
the 320-column graph); toolbar buttons are 32 x 32 icons; the scrubber is a
2 x 128 line that the overlay stretches to the rows' height; the legacy
key is one swatch per step colour of the stacked bars. "vrt.png" is the
nine-slice background of the scene's debug edit boxes (a "controlEdit"
session's input-map and swap-interval boxes): a dark panel with a light
edge, its middle stretched to the box.
"""
import os
import sys

from PIL import Image, ImageDraw

TITLE = (27, 38, 60, 235)
GROUP = (40, 70, 110, 230)
ENTRY = (24, 24, 28, 200)
EDGE = (120, 150, 200, 255)
ICON_BG = (50, 60, 80, 235)
ICON = (235, 235, 235, 255)

# The legacy bars' colours by step (stored as 0xAABBGGRR).
LEGACY = [0xc0ff00ff, 0xc0c0c000, 0xc0ff0000, 0xc000ff00, 0xc0ff00ff, 0xc000c000, 0xc000ff00, 0xc00000ff,
          0xc0ffffff, 0xc00000c0, 0xc0ffff00, 0xc0c00000, 0xc000ffff, 0xc0c0c000, 0xc000ffff]


def bar(colour, edge=EDGE):
    img = Image.new("RGBA", (512, 32), colour)
    d = ImageDraw.Draw(img)
    d.line([(0, 31), (511, 31)], fill=edge)
    return img


def icon(draw_fn):
    img = Image.new("RGBA", (32, 32), ICON_BG)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 31, 31], outline=EDGE)
    draw_fn(d)
    return img


def main(out):
    os.makedirs(out, exist_ok=True)
    pictures = {
        "profilerTitleBar.png": bar(TITLE),
        "profilerGroupBar.png": bar(GROUP),
        "profilerEntryBar.png": bar(ENTRY, (60, 60, 70, 220)),
        # Shown while recording runs: the pause symbol.
        "profilerPause.png": icon(lambda d: (d.rectangle([10, 8, 13, 23], fill=ICON),
                                             d.rectangle([18, 8, 21, 23], fill=ICON))),
        # Shown while paused: the play symbol.
        "profilerPlay.png": icon(lambda d: d.polygon([(11, 8), (11, 23), (23, 16)], fill=ICON)),
        "profilerMode.png": icon(lambda d: [d.rectangle([7 + 5 * i, 24 - h, 9 + 5 * i, 24], fill=ICON)
                                            for i, h in enumerate((6, 12, 9, 15))]),
        "profilerLeft.png": icon(lambda d: d.polygon([(21, 8), (21, 23), (9, 16)], fill=ICON)),
        "profilerRight.png": icon(lambda d: d.polygon([(11, 8), (11, 23), (23, 16)], fill=ICON)),
        "profilerFileSelect.png": icon(lambda d: (d.rectangle([7, 11, 24, 23], outline=ICON),
                                                  d.rectangle([7, 8, 14, 11], fill=ICON))),
        "profilerMinimised.png": icon(lambda d: (d.line([(7, 16), (24, 16)], fill=ICON, width=2),
                                                 d.polygon([(7, 16), (12, 11), (12, 21)], fill=ICON),
                                                 d.polygon([(24, 16), (19, 11), (19, 21)], fill=ICON))),
        "profilerScale.png": icon(lambda d: (d.ellipse([7, 7, 20, 20], outline=ICON, width=2),
                                             d.line([(18, 18), (25, 25)], fill=ICON, width=3))),
        "profilerClose.png": icon(lambda d: (d.line([(9, 9), (22, 22)], fill=ICON, width=3),
                                             d.line([(22, 9), (9, 22)], fill=ICON, width=3))),
    }
    scrubber = Image.new("RGBA", (2, 128), (255, 220, 0, 220))
    pictures["profilerScrubber.png"] = scrubber
    desktop = Image.new("RGBA", (64, 64), TITLE)
    d = ImageDraw.Draw(desktop)
    d.rectangle([0, 0, 63, 63], outline=EDGE, width=2)
    for i, h in enumerate((14, 30, 22, 40, 26)):
        d.rectangle([8 + 10 * i, 54 - h, 14 + 10 * i, 54], fill=(0, 200, 80, 255))
    pictures["profilerDesktop.png"] = desktop
    key = Image.new("RGBA", (512, 32), (0, 0, 0, 160))
    d = ImageDraw.Draw(key)
    for i, v in enumerate(LEGACY):
        rgba = (v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, 255)
        d.rectangle([4 + 34 * i, 8, 30 + 34 * i, 24], fill=rgba)
    pictures["graphkey.png"] = key
    panel = Image.new("RGBA", (24, 24), (16, 20, 28, 210))
    ImageDraw.Draw(panel).rectangle([0, 0, 23, 23], outline=EDGE)
    pictures["vrt.png"] = panel
    for name, img in pictures.items():
        img.save(os.path.join(out, name))


if __name__ == "__main__":
    main(sys.argv[1])
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as stamp:
            stamp.write("profiler pictures\n")
