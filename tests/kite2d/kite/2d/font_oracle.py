#!/usr/bin/python3
"""FreeType, driven from Python (python3-freetype), as the tests' oracle.

font_oracle.py glyphs FONT SIZE CODE...   the face's size metrics, then each
    glyph loaded with FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT at SIZE points
    (72 dpi, so pixels) and read row by row through its pitch and pixel mode:
    face ASCENDER DESCENDER HAS_KERNING
    glyph CODE WIDTH ROWS BEARING_X BEARING_Y METRIC_W METRIC_H ADVANCE HEX
font_oracle.py kern FONT SIZE A:B...      kern A B X (FT_KERNING_DEFAULT, >> 6)
Codes are decimal, in the charmap used (Unicode, else the first one with an
encoding). HEX is the coverage, WIDTH bytes a row, top row first.
"""
import sys

import freetype


def coverage(bitmap):
    width, rows, pitch = bitmap.width, bitmap.rows, bitmap.pitch
    buf = bitmap._FT_Bitmap.buffer
    mode = bitmap.pixel_mode
    out = bytearray()
    for y in range(rows):
        row = y if pitch >= 0 else rows - 1 - y
        base = row * abs(pitch)
        for x in range(width):
            if mode == freetype.FT_PIXEL_MODE_MONO:
                out.append(255 if buf[base + x // 8] & (0x80 >> (x % 8)) else 0)
            elif mode == freetype.FT_PIXEL_MODE_GRAY:
                out.append(buf[base + x])
            else:
                raise SystemExit('pixel mode %d not handled by the oracle' % mode)
    return out


def main():
    what, path, size = sys.argv[1], sys.argv[2], float(sys.argv[3])
    face = freetype.Face(path)
    try:
        has_unicode = face.charmap.encoding == freetype.FT_ENCODING_UNICODE
    except ValueError:  # no charmap selected
        has_unicode = False
    if not has_unicode:
        # As the client does: Unicode, else the first charmap with an encoding.
        for cm in face.charmaps:
            if cm.encoding != freetype.FT_ENCODING_NONE:
                face.set_charmap(cm)
                break
    w = int(size * 64)
    face.set_char_size(w, w, 72, 72)
    if what == 'glyphs':
        m = face.size
        print('face', m.ascender >> 6, m.descender >> 6, 1 if face.has_kerning else 0)
        for code in map(int, sys.argv[4:]):
            face.load_char(code, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_AUTOHINT)
            g = face.glyph
            mt = g.metrics
            cov = coverage(g.bitmap)
            print('glyph', code, g.bitmap.width, g.bitmap.rows, mt.horiBearingX >> 6, mt.horiBearingY >> 6,
                  mt.width >> 6, mt.height >> 6, mt.horiAdvance >> 6, cov.hex() or '-')
    elif what == 'kern':
        for pair in sys.argv[4:]:
            a, b = (int(v) for v in pair.split(':'))
            # get_kerning looks the glyph indices of the two characters up itself.
            k = face.get_kerning(a, b, freetype.FT_KERNING_DEFAULT)
            print('kern', a, b, k.x >> 6)


if __name__ == '__main__':
    main()
