#!/usr/bin/env python3
"""Reference meshes of the grids, in float32 numpy, for GridTest.cpp.

Usage: grid_reference.py <3d|tiled> cols rows rx ry rw rh pixels_wide pixels_high content_h flipped
Prints three lines: the vertices, the texture coordinates and the indices,
each a space-separated list (floats as repr of float32).
"""
import sys

import numpy as np

kind = sys.argv[1]
cols, rows = int(sys.argv[2]), int(sys.argv[3])
rx, ry, rw, rh = (np.float32(v) for v in sys.argv[4:8])
pw, ph = np.float32(sys.argv[8]), np.float32(sys.argv[9])
content_h = np.float32(sys.argv[10])
flipped = sys.argv[11] == "1"
step_x = np.float32(rw / np.float32(cols))
step_y = np.float32(rh / np.float32(rows))

def tex(x, y):
    ty = (content_h - y) if flipped else y
    return np.float32(x / pw), np.float32(ty / ph)

if kind == "3d":
    i, j = np.meshgrid(np.arange(cols + 1), np.arange(rows + 1), indexing="ij")
    x = (np.float32(rx) + i.astype(np.float32) * step_x).astype(np.float32)
    y = (np.float32(ry) + j.astype(np.float32) * step_y).astype(np.float32)
    # A shared vertex keeps the value of the last cell that writes it: its
    # own cell (as that cell's bottom-left corner) inside the grid, the cell
    # before it (x1 + step) on the far edges.
    xs = np.where(i < cols, x, (np.float32(rx) + (i - 1).astype(np.float32) * step_x) + step_x).astype(np.float32)
    ys = np.where(j < rows, y, (np.float32(ry) + (j - 1).astype(np.float32) * step_y) + step_y).astype(np.float32)
    verts = np.stack([xs, ys, np.zeros_like(xs)], axis=-1).reshape(-1, 3)
    tx, ty = tex(verts[:, 0], verts[:, 1])
    texc = np.stack([tx, ty], axis=-1).astype(np.float32)
    idx = []
    for cy in range(rows):
        for cx in range(cols):
            a = cx * (rows + 1) + cy
            b = (cx + 1) * (rows + 1) + cy
            c = (cx + 1) * (rows + 1) + cy + 1
            d = cx * (rows + 1) + cy + 1
            idx.append((cy * cols + cx, [a, b, d, b, c, d]))
    idx = [v for _, vs in sorted(idx) for v in vs]
else:
    verts, texc, idx = [], [], []
    for cx in range(cols):
        for cy in range(rows):
            x1 = np.float32(np.float32(cx) * step_x + rx)
            x2 = np.float32(x1 + step_x)
            y1 = np.float32(np.float32(cy) * step_y + ry)
            y2 = np.float32(y1 + step_y)
            for (vx, vy) in ((x1, y1), (x2, y1), (x1, y2), (x2, y2)):
                verts.append((vx, vy, 0.0))
                texc.append(tex(vx, vy))
    for t in range(cols * rows):
        idx += [4 * t, 4 * t + 1, 4 * t + 2, 4 * t + 1, 4 * t + 2, 4 * t + 3]
    verts = np.array(verts, dtype=np.float32)
    texc = np.array(texc, dtype=np.float32)

print(" ".join(repr(float(v)) for v in np.asarray(verts, dtype=np.float32).ravel()))
print(" ".join(repr(float(v)) for v in np.asarray(texc, dtype=np.float32).ravel()))
print(" ".join(str(int(v)) for v in idx))
