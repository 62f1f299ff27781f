#!/usr/bin/env python3
"""Writes the profiler fuzzer's seeds into the folder given: a session file
as the overlay saves it (321 rows, the latest row 5; columns of step
durations and engine statistics, time stamps 16 ms apart) and a file name
of ours."""
import os
import struct
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rows = 321
history = bytearray()
for r in range(rows):
    row = [0] * 33
    if 1 <= r <= 5:
        row[1:5] = [2, 1, 3, 9]
        row[7:17] = [1, 1, 2, 4, 3, 1, 2, 1, 1, 6]
        row[17], row[18], row[20], row[27] = 1, 60, 98, 59
    history += struct.pack("<33I", *row)
stamps = b"".join(struct.pack("<I", 16 * r if r <= 5 else 0) for r in range(rows))
with open(os.path.join(out, "saved_321_rows"), "wb") as f:
    f.write(struct.pack("<4I", 0x564F5254, 1, len(history), len(stamps)) + history + stamps)
with open(os.path.join(out, "file_name"), "w") as f:
    f.write("S_05_03_2024_64.profile.bin")
