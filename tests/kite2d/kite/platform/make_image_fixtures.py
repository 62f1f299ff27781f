#!/usr/bin/python3
"""Makes the image tests' fixtures at test time with Pillow, numpy and
ImageMagick, and writes what the engine should decode from each one.

  make_image_fixtures.py png <case> <out.png> <expected.raw>
      A PNG of the named case and the pixels the loader should give, in its
      format (RGBA premultiplied as c * (a + 1) >> 8; 16-bit samples cut to
      their high byte).
  make_image_fixtures.py jpeg <case> <out.jpg>
      A JPEG of the named case (the test compares with djpeg).
  make_image_fixtures.py ktz <in> <out>
      The file wrapped in a plain "KTZ!" container (zlib's compress).
"""

import struct
import subprocess
import sys
import zlib

import numpy as np
from PIL import Image

CONVERT = "/usr/bin/convert"  # the real ImageMagick
rng = np.random.default_rng(26)


def premultiplied(rgba):
    alpha = rgba[..., 3:4].astype(np.uint32)
    colour = (rgba[..., :3].astype(np.uint32) * (alpha + 1)) >> 8
    return np.concatenate([colour.astype(np.uint8), rgba[..., 3:4]], axis=-1)


def noise(h, w, channels=None, high=256, dtype=np.uint8):
    shape = (h, w) if channels is None else (h, w, channels)
    return rng.integers(0, high, shape, dtype=dtype)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_grey2(out, levels):
    h, w = levels.shape
    rows = b""
    for row in levels:
        padded = list(row) + [0] * (-len(row) % 4)
        packed = bytes((padded[i] << 6) | (padded[i + 1] << 4) | (padded[i + 2] << 2) | padded[i + 3]
                       for i in range(0, len(padded), 4))
        rows += b"\x00" + packed
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 2, 0, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def png(case, out, expected):
    if case == "palette_trns":
        # Palette with a tRNS chunk: some entries clear, some half, some opaque.
        im = Image.fromarray(noise(23, 31, high=16), "P")
        im.putpalette(noise(1, 48).flatten().tolist())
        im.save(out, transparency=bytes([0, 128, 255, 7, 60, 255, 1, 254, 90, 255, 30, 200, 255, 0, 77, 140]))
        data = premultiplied(np.array(Image.open(out).convert("RGBA")))
    elif case == "rgb":
        Image.fromarray(noise(17, 29, 3), "RGB").save(out)
        data = np.array(Image.open(out).convert("RGB"))
    elif case == "rgba":
        Image.fromarray(noise(9, 14, 4), "RGBA").save(out)
        data = premultiplied(np.array(Image.open(out)))
    elif case == "premultiply_one":
        Image.fromarray(np.array([[[255, 128, 0, 128]]], dtype=np.uint8), "RGBA").save(out)
        data = np.array([128, 64, 0, 128], dtype=np.uint8)
    elif case == "grey16":
        samples = noise(19, 37, high=65536, dtype=np.uint16)
        Image.fromarray(samples, "I;16").save(out)
        read = np.array(Image.open(out)).astype(np.uint16)
        assert (read == samples).all()
        data = (read >> 8).astype(np.uint8)
    elif case == "grey2":
        # 2-bit greyscale, written chunk by chunk; libpng widens 0-3 to 0, 85, 170, 255.
        levels = noise(11, 21, high=4)
        write_grey2(out, levels)
        data = np.array(Image.open(out).convert("L"))
        assert (data == levels * 85).all()
    elif case == "grey_trns":
        grey = noise(8, 12)
        grey[0, :] = 77
        Image.fromarray(grey, "L").save(out, transparency=77)
        alpha = np.where(grey == 77, 0, 255).astype(np.uint8)
        data = np.stack([grey, alpha], axis=-1)
    elif case == "grey_alpha":
        Image.fromarray(noise(10, 6, 2), "LA").save(out)
        data = np.array(Image.open(out))
    elif case == "interlaced":
        # Adam7, written by ImageMagick from a noise picture.
        Image.fromarray(noise(33, 45, 3), "RGB").save(out + ".src.png")
        subprocess.run([CONVERT, out + ".src.png", "-interlace", "PNG", "PNG24:" + out], check=True)
        data = np.array(Image.open(out).convert("RGB"))
        assert Image.open(out).info.get("interlace") == 1
    elif case == "rgba16":
        samples = noise(11, 13, 4, high=65536, dtype=np.uint16)
        with open(out + ".raw16", "wb") as f:
            f.write(samples.astype(">u2").tobytes())
        subprocess.run([CONVERT, "-size", "13x11", "-depth", "16", "-endian", "MSB", "rgba:" + out + ".raw16",
                        "PNG64:" + out], check=True)
        data = premultiplied((samples >> 8).astype(np.uint8))
    elif case == "tall":
        # More rows than a 16-bit count holds.
        grey = (np.arange(70000, dtype=np.uint32) % 251).astype(np.uint8).reshape(70000, 1)
        Image.fromarray(grey, "L").save(out)
        data = grey
    else:
        sys.exit("unknown png case " + case)
    with open(expected, "wb") as f:
        f.write(np.ascontiguousarray(data).tobytes())


def jpeg(case, out):
    y, x = np.mgrid[0:40, 0:56]
    smooth = np.stack([x * 4, y * 6, (x + y) * 2], axis=-1).astype(np.uint8)
    if case == "colour":
        Image.fromarray(smooth, "RGB").save(out, quality=90)
    elif case == "progressive":
        Image.fromarray(smooth, "RGB").save(out + ".src.png")
        subprocess.run([CONVERT, out + ".src.png", "-interlace", "JPEG", "-quality", "85", out], check=True)
    elif case == "grey":
        Image.fromarray(smooth[..., 1], "L").save(out, quality=90)
    elif case == "subsampled":
        Image.fromarray(noise(21, 35, 3), "RGB").save(out, quality=75, subsampling=2)
    else:
        sys.exit("unknown jpeg case " + case)


def ktz(source, out):
    with open(source, "rb") as f:
        data = f.read()
    header = b"KTZ!" + struct.pack(">HHII", 0, 2, 0, len(data))
    with open(out, "wb") as f:
        f.write(header + zlib.compress(data))


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "png":
        png(*sys.argv[2:5])
    elif kind == "jpeg":
        jpeg(*sys.argv[2:4])
    elif kind == "ktz":
        ktz(*sys.argv[2:4])
    else:
        sys.exit("unknown kind " + kind)
