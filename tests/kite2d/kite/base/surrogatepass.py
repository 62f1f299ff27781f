#!/usr/bin/env python3
# Test oracle: converts records of UTF-16 or UTF-32 (little-endian) text that
# may hold lone surrogates, passing each lone surrogate through as its own
# value (Python's "surrogatepass"). Input records: kind byte (2 or 4), 32-bit
# little-endian byte count, the units. Output per record: UTF-8, then UTF-32
# (for kind 2 only), each as a 32-bit byte count and the bytes.
import struct
import sys

src, dst = sys.argv[1], sys.argv[2]
data = open(src, "rb").read()
out = bytearray()
pos = 0
while pos < len(data):
    kind = data[pos]
    (n,) = struct.unpack_from("<I", data, pos + 1)
    units = data[pos + 5 : pos + 5 + n]
    pos += 5 + n
    text = units.decode("utf-16-le" if kind == 2 else "utf-32-le", "surrogatepass")
    results = [text.encode("utf-8", "surrogatepass")]
    if kind == 2:
        results.append(text.encode("utf-32-le", "surrogatepass"))
    for r in results:
        out += struct.pack("<I", len(r)) + r
open(dst, "wb").write(out)
