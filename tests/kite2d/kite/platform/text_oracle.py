#!/usr/bin/python3
"""Independent text oracle for the device text tests. Glyphs are placed the
way the platform's text system places them (each glyph's unhinted advance
plus the font's kerning, each glyph at the nearest whole pixel, halves rounded up), computed
here with python's freetype binding, and drawn one by one with Pillow's
renderer; lines sit the font's sized line height apart.

  metrics FONT SIZE                -> "ascender lineheight" in pixels
  length FONT SIZE TEXT            -> the width of TEXT in pixels (trailing
                                      blanks left out)
  wrap FONT SIZE WIDTH TEXT        -> greedy word wrap, one line per output line
  render FONT SIZE W H OUT LINES   -> 8-bit coverage, W*H bytes, rows top down;
                                      LINES is a JSON list of [text, x, baseline]
  png W H RAW OUT                  -> the coverage as a grey PNG, for a look
"""
import json
import math
import sys

import freetype
from PIL import Image, ImageDraw, ImageFont


def font(path, size):
    return ImageFont.truetype(path, int(size), layout_engine=ImageFont.Layout.BASIC)


def face(path, size):
    f = freetype.Face(path)
    f.set_pixel_sizes(0, int(size))
    return f


def advances(f, text):
    """(character, pen position before it) in pixels, and the width."""
    pen, out, previous = 0.0, [], None
    for c in text:
        if previous is not None:
            pen += f.get_kerning(previous, c).x / 64.0
        out.append((c, pen))
        f.load_char(c, freetype.FT_LOAD_DEFAULT)
        pen += round(f.glyph.linearHoriAdvance / 1024.0) / 64.0
        previous = c
    return out, pen


def length(f, text):
    return advances(f, text.rstrip(" "))[1]


def main(argv):
    cmd = argv[1]
    if cmd == "metrics":
        f = face(argv[2], argv[3])
        print(f.size.ascender / 64.0, f.size.height / 64.0)
    elif cmd == "length":
        print(length(face(argv[2], argv[3]), argv[4]))
    elif cmd == "wrap":
        f = face(argv[2], argv[3])
        width = float(argv[4])
        lines, current = [], ""
        for word in argv[5].split(" "):
            candidate = word if not current else current + " " + word
            if length(f, candidate) <= width or not current:
                current = candidate
            else:
                lines.append(current)
                current = word
        lines.append(current)
        print("\n".join(lines))
    elif cmd == "render":
        f, ft = font(argv[2], argv[3]), face(argv[2], argv[3])
        w, h = int(argv[4]), int(argv[5])
        mask = Image.new("L", (w, h), 0)
        draw = ImageDraw.Draw(mask)
        for text, x, baseline in json.loads(argv[7]):
            for c, pen in advances(ft, text)[0]:
                if c != " ":
                    draw.text((math.floor(x + pen + 0.5), baseline), c, fill=255, font=f, anchor="ls")
        with open(argv[6], "wb") as out:
            out.write(mask.tobytes())
    elif cmd == "png":
        w, h = int(argv[2]), int(argv[3])
        with open(argv[4], "rb") as raw:
            Image.frombytes("L", (w, h), raw.read()).save(argv[5])
    else:
        raise SystemExit("unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
