"""Test fixtures and oracle for the AutoPolygon tests.

draw OUT SHAPE MODE W H   writes a PNG (or JPEG for MODE jpeg) of SHAPE
                          (disc, ell, star, opaque, none) in Pillow MODE.
check PNG TRIS EPS        reads triangles (x y a line, three lines a
                          triangle, points with y up) and prints
                          "sum union overlap uncovered expected valid".
delaunay OUTLINE TRIS     reads the outline (x y a line, the polygon's ring)
                          and its triangles, and prints "triangles expected
                          vertices steiner symdiff overlap violations
                          repaired", then the first violations: whether the
                          triangles are the outline's constrained Delaunay
                          triangulation (no new vertices, the polygon covered
                          once, edge to edge, and every edge inside the
                          polygon locally Delaunay, in exact arithmetic). A
                          ring that is not simple is checked against its
                          valid form (shapely's make_valid), whose vertices
                          include the points where the ring crosses itself.
"""
import sys
from fractions import Fraction

from PIL import Image, ImageDraw
from shapely.geometry import Polygon, box
from shapely.ops import unary_union
from shapely.validation import make_valid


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
    elif shape == "pinch":
        # Two parts that meet only at the corner between pixels (27, 28) and
        # (28, 27), the taller on the lower left: the walk starts on it and
        # goes round both, through that corner twice.
        d.rectangle((8, 4, 20, 44), fill=255)
        d.polygon([(8, 28), (27, 28), (36, 44), (8, 44)], fill=255)
        d.polygon([(28, 27), (28, 12), (44, 6), (58, 16), (54, 27)], fill=255)
        for x, y, v in ((27, 27, 0), (28, 28, 0), (27, 28, 255), (28, 27, 255)):
            d.point((x, y), fill=v)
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


def read_exact(path):
    """The points of a file, each number exactly as written."""
    nums = [Fraction(v) for v in open(path).read().split()]
    return [(nums[i], nums[i + 1]) for i in range(0, len(nums) - 1, 2)]


def polygons(geom):
    if geom.geom_type == "Polygon":
        return [geom] if not geom.is_empty else []
    if geom.geom_type in ("MultiPolygon", "GeometryCollection"):
        return [p for g in geom.geoms for p in polygons(g)]
    return []


def in_circle(a, b, c, d):
    """Above 0 when d lies strictly inside the circle through a, b, c."""
    rows = [(p[0] - d[0], p[1] - d[1]) for p in (a, b, c)]
    rows = [(x, y, x * x + y * y) for x, y in rows]
    det = (rows[0][0] * (rows[1][1] * rows[2][2] - rows[2][1] * rows[1][2]) -
           rows[0][1] * (rows[1][0] * rows[2][2] - rows[2][0] * rows[1][2]) +
           rows[0][2] * (rows[1][0] * rows[2][1] - rows[2][0] * rows[1][1]))
    turn = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    return det if turn > 0 else -det


def delaunay(outline_path, tris_path):
    ring = read_exact(outline_path)
    # Repeats next to each other and the closing point go; a vertex the ring
    # passes twice (where it touches itself) stays twice.
    shell = []
    for p in ring:
        if not shell or p != shell[-1]:
            shell.append(p)
    while len(shell) > 1 and shell[0] == shell[-1]:
        shell.pop()
    poly = Polygon([(float(x), float(y)) for x, y in shell])
    repaired = not poly.is_valid
    parts = polygons(make_valid(poly)) if repaired else [poly]
    poly = unary_union(parts)

    # The valid form's vertices and outline edges; the engine's corners are
    # floats, so a crossing point GEOS adds is matched within a hair.
    verts = []
    segments = set()
    expected = 0

    def vertex_id(p):
        for i, v in enumerate(verts):
            if abs(float(p[0]) - v[0]) + abs(float(p[1]) - v[1]) <= 1e-4:
                return i
        return None

    for part in parts:
        rings = [part.exterior] + list(part.interiors)
        # n vertices and h holes: n + 2h - 2 triangles without new vertices.
        expected += 2 * (len(rings) - 1) - 2
        for r in rings:
            coords = list(r.coords)[:-1]
            expected += len(coords)
            ids = []
            for p in coords:
                i = vertex_id(p)
                if i is None:
                    verts.append(p)
                    i = len(verts) - 1
                ids.append(i)
            for k in range(len(ids)):
                segments.add(frozenset((ids[k], ids[(k + 1) % len(ids)])))

    pts = read_exact(tris_path)
    tris = [pts[i:i + 3] for i in range(0, len(pts) - 2, 3)]
    ids = [[vertex_id(p) for p in t] for t in tris]
    steiner = sum(1 for t in ids for i in t if i is None)
    shapes = [Polygon([(float(x), float(y)) for x, y in t]) for t in tris]
    union = unary_union(shapes)
    overlap = sum(t.area for t in shapes) - union.area
    symdiff = union.symmetric_difference(poly).area

    # A triangulation of the polygon, edge to edge, whose every inner edge is
    # locally Delaunay (the fourth corner not strictly inside the circle of
    # the triangle across the edge) is its constrained Delaunay
    # triangulation: then no vertex visible from inside a triangle lies
    # strictly inside its circle.
    def where(t):
        return " ".join("(%g, %g)" % (float(p[0]), float(p[1])) for p in t)

    violations = []
    edges = {}
    for k, t in enumerate(ids):
        if None in t:
            continue
        for i in range(3):
            edges.setdefault(frozenset((t[i], t[(i + 1) % 3])), []).append((k, (i + 2) % 3))
    for edge, users in edges.items():
        if len(users) > 2:
            violations.append("an edge of %d triangles, one of them %s" % (len(users), where(tris[users[0][0]])))
        elif len(users) == 1 and edge not in segments:
            violations.append("an edge inside the polygon of one triangle only: %s" % where(tris[users[0][0]]))
        elif len(users) == 2 and edge not in segments:
            (k1, c1), (k2, c2) = users
            if in_circle(*tris[k1], tris[k2][c2]) > 0 or in_circle(*tris[k2], tris[k1][c1]) > 0:
                violations.append("not locally Delaunay: %s and %s" % (where(tris[k1]), where(tris[k2])))
    for segment in segments:
        if segment not in edges:
            a, b = sorted(segment)
            violations.append("the outline edge (%g, %g) (%g, %g) is no triangle's edge" %
                              (verts[a][0], verts[a][1], verts[b][0], verts[b][1]))
    print("%d %d %d %d %f %f %d %d" % (len(tris), expected, len(verts), steiner, symdiff, overlap, len(violations),
                                       int(repaired)))
    for line in violations[:5]:
        print(line)


if __name__ == "__main__":
    if sys.argv[1] == "draw":
        draw(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), int(sys.argv[6]))
    elif sys.argv[1] == "delaunay":
        delaunay(sys.argv[2], sys.argv[3])
    else:
        check(sys.argv[2], sys.argv[3], float(sys.argv[4]))
