#!/usr/bin/python3
"""Draws the pictures of the on-screen touch buttons and the virtual keyboard
into a resource folder (run by the build; Pillow and DejaVu Sans):

  onscreen_touch_buttons/Button.png   fire button, white so its tint shows
  start.png, back.png                 menu buttons
  keyboard/Keyboard_icon.png          keyboard toggle, and its in-use form
  keyboard/Keyboard_active_icon.png
  keyboard/Keyboard_base.png          the keyboard, 1322 x 571
  keyboard/active_n_i/<stem>.png      a key, normal
  keyboard/active_n_p/<stem>.png      normal, pressed
  keyboard/active_s_i/<stem>.png      shifted
  keyboard/active_s_p/<stem>.png      shifted, pressed
  keyboard/outline_blue/<shape>.png   the highlight outline of a key shape

Every key view has its own face colour, so a read-back tells them apart.
Usage: make_touch_pictures.py <output folder> <stamp file>
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# Key shapes: pixel size of each shape's pictures.
SHAPES = {
    "1": (80, 80), "f1": (76, 56), "backspace": (140, 80), "tab": (120, 80), "Return": (96, 176),
    "capslock": (136, 80), "shift_L": (96, 80), "shift_R": (216, 80), "ctrl_L": (144, 80),
    "space": (520, 80), "up": (80, 40),
}

# (stem, shifted stem, shape) of every key of the keyboard.
def keys():
    out = [("esc", "esc", "f1")]
    out += [("f%d" % i, "f%d" % i, "f1") for i in range(1, 13)]
    out += [("prt_sc", "prt_sc", "f1"), ("del", "del", "f1")]
    out += [("backquote", "backquote", "1")] + [(d, d, "1") for d in "1234567890"]
    out += [("minus", "underline", "1"), ("equals", "plus", "1"), ("backspace", "backspace", "backspace")]
    out += [("tab", "tab", "tab")] + [(c, c.upper(), "1") for c in "qwertyuiop"]
    out += [("open_square", "open_squiggle", "1"), ("close_square", "close_squiggle", "1"),
            ("return", "return", "Return")]
    out += [("capslock", "capslock", "capslock")] + [(c, c.upper(), "1") for c in "asdfghjkl"]
    out += [("semi_colon", "colon", "1"), ("apostrophe", "at", "1"), ("backslash", "I", "1")]
    out += [("shift_L", "shift_L", "shift_L"), ("backquote", "tilde", "1")]
    out += [(c, c.upper(), "1") for c in "zxcvbnm"]
    out += [("comma", "comma", "1"), ("period", "period", "1"), ("slash", "question_mark", "1"),
            ("shift_R", "shift_R", "shift_R")]
    out += [("ctrl_L", "ctrl_L", "ctrl_L"), ("alt_L", "alt_L", "1"), ("windows", "windows", "1"),
            ("space", "space", "space"), ("alt_R", "alt_R", "1"), ("ctrl_R", "ctrl_R", "1")]
    out += [(a, a, "up") for a in ("up", "left", "down", "right")]
    return out

GLYPHS = {
    "esc": "Esc", "prt_sc": "Prt", "del": "Del", "backquote": "`", "tilde": "~", "minus": "-",
    "underline": "_", "equals": "=", "plus": "+", "backspace": "Bksp", "tab": "Tab",
    "open_square": "[", "close_square": "]", "open_squiggle": "{", "close_squiggle": "}",
    "return": "Enter", "capslock": "Caps", "semi_colon": ";", "colon": ":", "apostrophe": "'",
    "at": "@", "backslash": "\\", "shift_L": "Shift", "shift_R": "Shift", "comma": ",", "period": ".",
    "slash": "/", "question_mark": "?", "ctrl_L": "Ctrl", "ctrl_R": "Ctrl", "alt_L": "Alt",
    "alt_R": "Alt", "windows": "Win", "space": "", "up": "^", "left": "<", "down": "v", "right": ">",
}

# Face and label colours of the four views.
VIEWS = {
    "active_n_i": ((230, 230, 230), (20, 20, 20)),
    "active_n_p": ((120, 200, 120), (0, 60, 0)),
    "active_s_i": ((230, 200, 120), (60, 30, 0)),
    "active_s_p": ((200, 110, 200), (50, 0, 50)),
}


def font(size):
    return ImageFont.truetype(FONT, size)


def centred_text(draw, box, text, colour, size):
    if not text:
        return
    f = font(size)
    l, t, r, b = draw.textbbox((0, 0), text, font=f)
    x = box[0] + (box[2] - box[0] - (r - l)) / 2 - l
    y = box[1] + (box[3] - box[1] - (b - t)) / 2 - t
    draw.text((x, y), text, fill=colour, font=f)


def key_picture(path, size, face, ink, text):
    w, h = size
    im = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((1, 1, w - 2, h - 2), radius=8, fill=face + (255,), outline=(60, 60, 60, 255), width=2)
    centred_text(d, (0, 0, w, h), text, ink + (255,), 26 if h > 50 else 18)
    im.save(path)


def outline_picture(path, size):
    w, h = size
    im = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=9, outline=(0, 120, 255, 255), width=5)
    im.save(path)


def main():
    out, stamp = sys.argv[1], sys.argv[2]
    for sub in ["onscreen_touch_buttons", "keyboard/outline_blue"] + ["keyboard/" + v for v in VIEWS]:
        os.makedirs(os.path.join(out, sub), exist_ok=True)

    # Fire button: a white disc with a soft rim; the button tints it.
    im = Image.new("RGBA", (128, 128), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.ellipse((2, 2, 125, 125), fill=(255, 255, 255, 255), outline=(200, 200, 200, 255), width=6)
    im.save(os.path.join(out, "onscreen_touch_buttons/Button.png"))

    # The menu row's pictures share one size: the row steps by each
    # button's own width. START carries its title as a label; the picture
    # is its plate.
    im = Image.new("RGBA", (96, 64), (0, 0, 0, 0))
    ImageDraw.Draw(im).rounded_rectangle((1, 1, 94, 62), radius=14, fill=(40, 40, 40, 220),
                                         outline=(255, 255, 255, 255), width=3)
    im.save(os.path.join(out, "start.png"))

    im = Image.new("RGBA", (96, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.rounded_rectangle((1, 1, 94, 62), radius=14, fill=(40, 40, 40, 220), outline=(255, 255, 255, 255), width=3)
    d.polygon([(32, 32), (58, 14), (58, 50)], fill=(255, 255, 255, 255))
    im.save(os.path.join(out, "back.png"))

    for name, body in (("Keyboard_icon.png", (255, 255, 255)), ("Keyboard_active_icon.png", (0, 160, 255))):
        im = Image.new("RGBA", (96, 64), (0, 0, 0, 0))
        d = ImageDraw.Draw(im)
        d.rounded_rectangle((1, 1, 94, 62), radius=12, fill=(40, 40, 40, 220), outline=body + (255,), width=3)
        for row in range(3):
            for col in range(6 - (row == 2) * 4):
                x = 14 + col * 12 + (row == 2) * 24
                w = 8 if row < 2 else 40
                d.rectangle((x, 14 + row * 13, x + w, 22 + row * 13), fill=body + (255,))
        im.save(os.path.join(out, "keyboard", name))

    im = Image.new("RGBA", (1322, 571), (0, 0, 0, 0))
    ImageDraw.Draw(im).rounded_rectangle((0, 0, 1321, 570), radius=24, fill=(40, 44, 52, 240),
                                         outline=(90, 90, 100, 255), width=4)
    im.save(os.path.join(out, "keyboard/Keyboard_base.png"))

    for stem, shifted, shape in keys():
        size = SHAPES[shape]
        for view, (face, ink) in VIEWS.items():
            s = shifted if view.startswith("active_s") else stem
            text = GLYPHS.get(s, s.upper() if view.startswith("active_s") else s)
            key_picture(os.path.join(out, "keyboard", view, s + ".png"), size, face, ink, text)
    for shape, size in SHAPES.items():
        outline_picture(os.path.join(out, "keyboard/outline_blue", shape + ".png"), size)

    with open(stamp, "w") as f:
        f.write("done\n")


if __name__ == "__main__":
    main()
