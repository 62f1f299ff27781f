#!/usr/bin/python3
"""Reference conversions between the engine's uncompressed pixel formats, in numpy.

usage: pixel_oracle.py SOURCE TARGET IN OUT

Reads whole SOURCE pixels from IN and writes them in TARGET to OUT, following
the engine's conversion table: channels truncated by shifting, the intensity
Y = (299 R + 587 G + 114 B + 500) // 1000, 16-bit formats as little-endian
words. Exits 2 for a pair the table does not list.
"""
import sys

import numpy as np

CHANNELS = {"I8": 1, "A8": 1, "AI88": 2, "RGB888": 3, "RGBA8888": 4}


def channels(source, raw):
    """The source pixels as int32 arrays r, g, b, a (intensity copied to r, g, b)."""
    n = CHANNELS[source]
    px = np.frombuffer(raw[: len(raw) // n * n], dtype=np.uint8).reshape(-1, n).astype(np.int32)
    full = np.full(px.shape[0], 255, dtype=np.int32)
    if source == "I8":
        return px[:, 0], px[:, 0], px[:, 0], full
    if source == "AI88":
        return px[:, 0], px[:, 0], px[:, 0], px[:, 1]
    if source == "RGB888":
        return px[:, 0], px[:, 1], px[:, 2], full
    return px[:, 0], px[:, 1], px[:, 2], px[:, 3]


def intensity(source, r, g, b):
    # Grey sources keep their intensity; colour sources are weighted.
    if source in ("I8", "AI88"):
        return r
    return (299 * r + 587 * g + 114 * b + 500) // 1000


def words(values):
    return values.astype("<u2").tobytes()


def convert(source, target, raw):
    r, g, b, a = channels(source, raw)
    y = intensity(source, r, g, b)
    # Grey sources write their intensity into the colour channels of the packed formats.
    if target == "RGBA8888":
        return np.stack([r, g, b, a], axis=1).astype(np.uint8).tobytes()
    if target == "RGB888":
        return np.stack([r, g, b], axis=1).astype(np.uint8).tobytes()
    if target == "RGB565":
        return words(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
    if target == "RGBA4444":
        return words(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4))
    if target == "RGB5A1":
        return words(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7))
    if target == "A8":
        # RGB888 has no alpha: its intensity becomes the alpha.
        return (y if source == "RGB888" else a).astype(np.uint8).tobytes()
    if target == "I8":
        return y.astype(np.uint8).tobytes()
    if target == "AI88":
        return np.stack([y, a], axis=1).astype(np.uint8).tobytes()
    raise KeyError(target)


PAIRS = {
    "I8": ["RGBA8888", "RGB888", "RGB565", "AI88", "RGBA4444", "RGB5A1"],
    "AI88": ["RGBA8888", "RGB888", "RGB565", "A8", "I8", "RGBA4444", "RGB5A1"],
    "RGB888": ["RGBA8888", "RGB565", "A8", "I8", "AI88", "RGBA4444", "RGB5A1"],
    "RGBA8888": ["RGB888", "RGB565", "A8", "I8", "AI88", "RGBA4444", "RGB5A1"],
}


def main():
    source, target, src_path, out_path = sys.argv[1:5]
    if target not in PAIRS.get(source, []):
        sys.exit(2)
    with open(src_path, "rb") as f:
        raw = f.read()
    with open(out_path, "wb") as f:
        f.write(convert(source, target, raw))


if __name__ == "__main__":
    main()
