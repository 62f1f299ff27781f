#!/usr/bin/python3
"""FreeType, driven from Python (python3-freetype), as the tests' oracle.

font_oracle.py glyphs FONT SIZE CODE...   the face's size metrics, then each
    glyph loaded with FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT at SIZE points
    (72 dpi, so pixels) and read row by row through its pitch and pixel mode:
    face ASCENDER DESCENDER HAS_KERNING
    glyph CODE WIDTH ROWS BEARING_X BEARING_Y METRIC_W METRIC_H ADVANCE HEX
font_oracle.py kern FONT SIZE A:B...      kern A B X (FT_KERNING_DEFAULT, >> 6)
font_oracle.py stroke FONT SIZE OUTLINE CODE...   each glyph's outside border
    stroked OUTLINE pixels wide (round caps and joins) and rendered with
    FT_Glyph_To_Bitmap: border CODE WIDTH ROWS LEFT TOP HEX
font_oracle.py outlined FONT SIZE OUTLINE OUT TEXT EFFECT CODE...  one line
    drawn as the outline program does over black: each glyph's border in the
    effect colour where the glyph does not cover, then the glyphs in the text
    colour (colours as R,G,B,A in 0..255), blended "source alpha over"; the
    line OUTLINE pixels taller on both sides and the glyphs that much lower:
    OUT gets "W H" and a line feed, then W x H x 3 bytes, top row first
font_oracle.py line FONT SIZE OUT [extra=N] CODE... one line of text as coverage, the pen
    moved by each advance and the default kerning, glyph tops at the ascender
    less the bearing, overlaps blended as "over": OUT gets "W H" and a line
    feed, then W x H bytes, top row first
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
    elif what == 'stroke':
        from ctypes import byref
        outline = float(sys.argv[4])
        stroker = freetype.Stroker()
        stroker.set(int(outline * 64), freetype.FT_STROKER_LINECAP_ROUND, freetype.FT_STROKER_LINEJOIN_ROUND, 0)
        for code in map(int, sys.argv[5:]):
            face.load_char(code, freetype.FT_LOAD_NO_BITMAP)
            glyph = face.glyph.get_glyph()
            err = freetype.raw.FT_Glyph_StrokeBorder(byref(glyph._FT_Glyph), stroker._FT_Stroker, 0, 1)
            if err:
                raise SystemExit('stroke failed %d' % err)
            bm = glyph.to_bitmap(freetype.FT_RENDER_MODE_NORMAL, freetype.Vector(0, 0), True)
            cov = coverage(bm.bitmap)
            print('border', code, bm.bitmap.width, bm.bitmap.rows, bm.left, bm.top, cov.hex() or '-')
    elif what == 'outlined':
        from ctypes import byref
        o, out = float(sys.argv[4]), sys.argv[5]
        text = [int(v) / 255.0 for v in sys.argv[6].split(',')]
        effect = [int(v) / 255.0 for v in sys.argv[7].split(',')]
        codes = [int(c) for c in sys.argv[8:]]
        stroker = freetype.Stroker()
        stroker.set(int(o * 64), freetype.FT_STROKER_LINECAP_ROUND, freetype.FT_STROKER_LINEJOIN_ROUND, 0)
        m = face.size
        asc, desc = m.ascender >> 6, m.descender >> 6
        oi = int(o)
        glyphs, borders, pen, prev = [], [], 0, None
        for code in codes:
            if prev is not None and face.has_kerning:
                pen += face.get_kerning(prev, code, freetype.FT_KERNING_DEFAULT).x >> 6
            face.load_char(code, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_AUTOHINT)
            g = face.glyph
            gl = (pen + (g.metrics.horiBearingX >> 6), asc + oi - (g.metrics.horiBearingY >> 6),
                  g.bitmap.width, g.bitmap.rows, coverage(g.bitmap))
            face.load_char(code, freetype.FT_LOAD_NO_BITMAP)
            sg = face.glyph.get_glyph()
            freetype.raw.FT_Glyph_StrokeBorder(byref(sg._FT_Glyph), stroker._FT_Stroker, 0, 1)
            bm = sg.to_bitmap(freetype.FT_RENDER_MODE_NORMAL, freetype.Vector(0, 0), True)
            bd = (pen + bm.left, asc + oi - bm.top, bm.bitmap.width, bm.bitmap.rows, coverage(bm.bitmap))
            glyphs.append(gl)
            borders.append(bd)
            pen += g.metrics.horiAdvance >> 6
            prev = code
        w, h = pen + 4 + 2 * oi, asc - desc + 2 * oi
        def layer(item):
            x0, y0, gw, gh, cov = item
            a = {}
            for y in range(gh):
                for x in range(gw):
                    v = cov[y * gw + x]
                    if v:
                        a[(x0 + x, y0 + y)] = v / 255.0
            return a
        canvas = [[0.0, 0.0, 0.0] for _ in range(w * h)]
        def over(px, colour, alpha):
            x, y = px
            if 0 <= x < w and 0 <= y < h:
                c = canvas[y * w + x]
                for i in range(3):
                    c[i] = colour[i] * alpha + c[i] * (1 - alpha)
        fonts = [layer(g) for g in glyphs]
        for fa, b in zip(fonts, borders):
            for px, oa in layer(b).items():
                over(px, effect, effect[3] * oa * (1 - fa.get(px, 0.0)))
        for fa in fonts:
            for px, a in fa.items():
                over(px, text, text[3] * a)
        with open(out, 'wb') as f:
            f.write(b'%d %d\n' % (w, h))
            f.write(bytes(min(255, int(round(v * 255))) for c in canvas for v in c))
    elif what == 'line':
        out, rest = sys.argv[4], sys.argv[5:]
        extra = 0
        if rest and rest[0].startswith('extra='):
            extra = int(rest[0][6:])
            rest = rest[1:]
        codes = [int(c) for c in rest]
        m = face.size
        asc, desc = m.ascender >> 6, m.descender >> 6
        placed, pen, prev = [], 0, None
        for code in codes:
            if prev is not None and face.has_kerning:
                pen += face.get_kerning(prev, code, freetype.FT_KERNING_DEFAULT).x >> 6
            face.load_char(code, freetype.FT_LOAD_RENDER | freetype.FT_LOAD_NO_AUTOHINT)
            g = face.glyph
            placed.append((pen + (g.metrics.horiBearingX >> 6), asc - (g.metrics.horiBearingY >> 6),
                           g.bitmap.width, g.bitmap.rows, coverage(g.bitmap)))
            pen += (g.metrics.horiAdvance >> 6) + extra
            prev = code
        w, h = pen + 4, asc - desc
        canvas = [0.0] * (w * h)
        for x0, y0, gw, gh, cov in placed:
            for y in range(gh):
                for x in range(gw):
                    cx, cy = x0 + x, y0 + y
                    if 0 <= cx < w and 0 <= cy < h:
                        a = cov[y * gw + x] / 255.0
                        canvas[cy * w + cx] = a + canvas[cy * w + cx] * (1 - a)
        with open(out, 'wb') as f:
            f.write(b'%d %d\n' % (w, h))
            f.write(bytes(min(255, int(round(v * 255))) for v in canvas))


if __name__ == '__main__':
    main()
