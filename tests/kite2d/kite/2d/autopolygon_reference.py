"""Test fixtures and oracle for the AutoPolygon tests.

draw OUT SHAPE MODE W H   writes a PNG (or JPEG for MODE jpeg) of SHAPE
                          (disc, ell, star, opaque, none) in Pillow MODE.
check PNG TRIS EPS        reads triangles (x y a line, three lines a
                          triangle, points with y up) and prints
                          "sum union overlap uncovered expected valid".
delaunay OUTLINE TRIS     reads the outline (x y a line, the polygon's ring)
                          and its triangles, and prints "triangles vertices
                          steiner symdiff overlap violations", then the
                          first violations: whether the triangles are the
                          outline's constrained Delaunay triangulation (no
                          new vertices, the polygon covered once, and no
                          outline vertex visible from inside a triangle
                          strictly inside its circumcircle).
"""
import sys

from PIL import Image, ImageDraw
from shapely.geometry import LineString, Polygon, box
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


def read_points(path):
    nums = [float(v) for v in open(path).read().split()]
    return [(nums[i], nums[i + 1]) for i in range(0, len(nums) - 1, 2)]


def circumcircle(a, b, c):
    ax, ay = a
    bx, by = b[0] - ax, b[1] - ay
    cx, cy = c[0] - ax, c[1] - ay
    d = 2.0 * (bx * cy - by * cx)
    ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d
    uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d
    return (ax + ux, ay + uy), ux * ux + uy * uy


def delaunay(outline_path, tris_path):
    ring = read_points(outline_path)
    verts = []
    for p in ring:
        if p not in verts:
            verts.append(p)
    poly = Polygon(verts)
    pts = read_points(tris_path)
    tris = [pts[i:i + 3] for i in range(0, len(pts) - 2, 3)]
    steiner = sum(1 for p in pts if min(abs(p[0] - v[0]) + abs(p[1] - v[1]) for v in verts) > 1e-4)
    shapes = [Polygon(t) for t in tris]
    union = unary_union(shapes)
    overlap = sum(t.area for t in shapes) - union.area
    symdiff = union.symmetric_difference(poly).area
    # Seen from a triangle's inside: a segment from a point inside it to the
    # vertex that stays in the polygon (closed, a hair wider for rounding).
    room = poly.buffer(1e-6)
    violations = []
    for t in tris:
        centre, r2 = circumcircle(*t)
        cx = sum(p[0] for p in t) / 3.0
        cy = sum(p[1] for p in t) / 3.0
        # The centroid and points near each corner and each edge's middle.
        inside = [(cx, cy)]
        for i in range(3):
            a, b = t[i], t[(i + 1) % 3]
            inside.append((0.8 * a[0] + 0.2 * cx, 0.8 * a[1] + 0.2 * cy))
            m = ((a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0)
            inside.append((0.9 * m[0] + 0.1 * cx, 0.9 * m[1] + 0.1 * cy))
        for v in verts:
            if min(abs(v[0] - p[0]) + abs(v[1] - p[1]) for p in t) <= 1e-4:
                continue
            d2 = (v[0] - centre[0]) ** 2 + (v[1] - centre[1]) ** 2
            if d2 >= r2 * (1.0 - 1e-6):
                continue
            if any(room.covers(LineString([p, v])) for p in inside):
                violations.append("vertex (%g, %g) inside the circle of (%g, %g) (%g, %g) (%g, %g)" %
                                  (v[0], v[1], t[0][0], t[0][1], t[1][0], t[1][1], t[2][0], t[2][1]))
    print("%d %d %d %f %f %d" % (len(tris), len(verts), steiner, symdiff, overlap, len(violations)))
    for line in violations[:5]:
        print(line)


if __name__ == "__main__":
    if sys.argv[1] == "draw":
        draw(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), int(sys.argv[6]))
    elif sys.argv[1] == "delaunay":
        delaunay(sys.argv[2], sys.argv[3])
    else:
        check(sys.argv[2], sys.argv[3], float(sys.argv[4]))
