#!/usr/bin/python3
"""Reference pictures of the draw-node shapes, drawn by cairo with its own
antialiasing: the oracle the GL read-backs are compared with.

Usage: draw_reference.py <shapes.json> <out.png>

The JSON holds {"width": W, "height": H, "background": [r, g, b, a],
"antialias": true, "shapes": [...]} ("antialias" false: whole pixels, for
hairlines and aliased fills). Coordinates are GL window pixels (origin bottom left);
colours are straight-alpha floats 0..1, painted in list order with cairo's
OVER operator, which is the (ONE, ONE_MINUS_SRC_ALPHA) blend of
premultiplied colours. Shapes:
  {"dot": [x, y], "radius": r, "color": c}
  {"segment": [[x0, y0], [x1, y1]], "radius": r, "color": c}
      a line 2r wide with round caps
  {"polygon": [[x, y], ...], "color": c}
      filled (non-zero winding)
  {"polygon": [...], "color": c, "border": w, "border_color": c2}
      filled, then stroked 2w wide along its edges with mitred corners
  {"polyline": [[x, y], ...], "closed": false, "color": c}
      a line 1 pixel wide through the points
  {"curve": [[x0, y0], [c1x, c1y], [c2x, c2y], [x1, y1]], "color": c}
      cairo's own cubic Bezier curve, 1 pixel wide
The picture is written as 8-bit RGBA, top row first.
"""
import json
import sys

import cairo


def main():
    scene = json.load(open(sys.argv[1]))
    width, height = scene["width"], scene["height"]
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_GRAY if scene.get("antialias", True) else cairo.ANTIALIAS_NONE)
    ctx.set_source_rgba(*scene["background"])
    ctx.paint()

    def move(path, closed=True):
        ctx.new_path()
        for i, (x, y) in enumerate(path):
            (ctx.move_to if i == 0 else ctx.line_to)(x, height - y)
        if closed:
            ctx.close_path()

    for shape in scene["shapes"]:
        ctx.set_source_rgba(*shape["color"])
        if "dot" in shape:
            x, y = shape["dot"]
            ctx.new_path()
            ctx.arc(x, height - y, shape["radius"], 0, 6.283185307179586)
            ctx.fill()
        elif "segment" in shape:
            (x0, y0), (x1, y1) = shape["segment"]
            ctx.new_path()
            ctx.move_to(x0, height - y0)
            ctx.line_to(x1, height - y1)
            ctx.set_line_width(2 * shape["radius"])
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            ctx.stroke()
        elif "polygon" in shape:
            move(shape["polygon"])
            ctx.fill()
            if shape.get("border", 0) > 0:
                move(shape["polygon"])
                ctx.set_source_rgba(*shape["border_color"])
                ctx.set_line_width(2 * shape["border"])
                ctx.set_line_join(cairo.LINE_JOIN_MITER)
                ctx.set_miter_limit(1000)
                ctx.stroke()
        elif "polyline" in shape:
            move(shape["polyline"], shape.get("closed", False))
            ctx.set_line_width(1)
            ctx.stroke()
        elif "curve" in shape:
            (x0, y0), (x1, y1), (x2, y2), (x3, y3) = shape["curve"]
            ctx.new_path()
            ctx.move_to(x0, height - y0)
            ctx.curve_to(x1, height - y1, x2, height - y2, x3, height - y3)
            ctx.set_line_width(1)
            ctx.stroke()
        else:
            sys.exit("unknown shape: %r" % shape)

    # cairo keeps premultiplied BGRA words; write straight RGBA rows.
    surface.flush()
    data = surface.get_data()
    stride = surface.get_stride()
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            b, g, r, a = data[y * stride + 4 * x: y * stride + 4 * x + 4]
            if a:
                r, g, b = (min(255, (c * 255 + a // 2) // a) for c in (r, g, b))
            rows += bytes((r, g, b, a))
    from PIL import Image
    Image.frombytes("RGBA", (width, height), bytes(rows)).save(sys.argv[2])


if __name__ == "__main__":
    main()
