"""Test fixtures and oracle for the AutoPolygon tests.

draw OUT SHAPE MODE W H   writes a PNG (or JPEG for MODE jpeg) of SHAPE
                          (disc, ell, star, opaque, none) in Pillow MODE.
check PNG TRIS EPS        reads triangles (x y a line, three lines a
                          triangle, points with y up) and prints
                          "sum union overlap uncovered expected valid".
"""
import sys

from PIL import Image, ImageDraw
from shapely.geometry import Polygon, box
from shapely.ops import unary_union


def shape_mask(shape, w, h):
    img = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(img)
    if shape == "disc":
        d.ellipse((w // 2 - 15, h // 2 - 15, w // 2 + 15, h // 2 + 15), fill=255)
    elif shape == "ell":
        d.polygon([(6, 6), (20, 6), (20, 30), (50, 30), (50, 40), (6, 40)], fill=255)
    elif shape == "star":
        d.polygon([(32, 4), (38, 18), (56, 18), (42, 28), (48, 44), (32, 34), (16, 44), (22, 28), (8, 18), (26, 18)],
                  fill=255)
    elif shape == "opaque":
        d.rectangle((0, 0, w, h), fill=255)
    return img


def draw(out, shape, mode, w, h):
    alpha = shape_mask(shape, w, h)
    rgba = Image.new("RGBA", (w, h), (200, 60, 30, 0))
    rgba.putalpha(alpha)
    if mode == "RGBA":
        rgba.save(out)
    elif mode == "LA":
        rgba.convert("LA").save(out)
    elif mode == "RGB":
        rgba.convert("RGB").save(out)
    elif mode == "L":
        rgba.convert("L").save(out)
    elif mode == "jpeg":
        rgba.convert("RGB").save(out, "JPEG")
    else:
        raise SystemExit("unknown mode " + mode)


def check(png, tris, eps):
    img = Image.open(png)
    w, h = img.size
    alpha = img.convert("RGBA").getchannel("A").load()
    # The outline walk sees pixels up to width - 2 and height - 2.
    cells = [box(x, h - y - 1, x + 1, h - y) for y in range(h - 1) for x in range(w - 1) if alpha[x, y] > 0]
    mask = unary_union(cells)
    nums = [float(v) for v in open(tris).read().split()]
    pts = [(nums[i], nums[i + 1]) for i in range(0, len(nums), 2)]
    triangles = [Polygon(pts[i:i + 3]) for i in range(0, len(pts) - 2, 3)]
    total = sum(t.area for t in triangles)
    union = unary_union(triangles)
    overlap = total - union.area
    uncovered = mask.difference(union).area
    expected = mask.buffer(eps, join_style=2, mitre_limit=2.0).intersection(box(0, 0, w, h)).area
    print("%f %f %f %f %f %d" % (total, union.area, overlap, uncovered, expected, int(union.is_valid)))


if __name__ == "__main__":
    if sys.argv[1] == "draw":
        draw(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), int(sys.argv[6]))
    else:
        check(sys.argv[2], sys.argv[3], float(sys.argv[4]))
