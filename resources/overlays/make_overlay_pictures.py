#!/usr/bin/python3
"""Draws the pictures of the game overlays (HUD backgrounds and arrows, the
challenge grey-out, the controller debug view, the signal bars and the
avatar's round background) into a resource folder, with Pillow.

usage: make_overlay_pictures.py <resource folder>

The pictures are plain shapes of fixed sizes; the overlays place and scale
themselves from these sizes, so changing one moves its overlay.
"""

import os
import sys

from PIL import Image, ImageDraw

# Drawn at this many times the size and scaled down, for smooth edges.
SUPERSAMPLE = 4


def canvas(width, height):
    return Image.new("RGBA", (width * SUPERSAMPLE, height * SUPERSAMPLE), (0, 0, 0, 0))


def finish(image, width, height):
    return image.resize((width, height), Image.LANCZOS)


def s(*values):
    return [v * SUPERSAMPLE for v in values]


def hud_background(width, height, fill, edge):
    image = canvas(width, height)
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle(s(2, 2, width - 3, height - 3), radius=18 * SUPERSAMPLE, fill=fill, outline=edge,
                           width=3 * SUPERSAMPLE)
    return finish(image, width, height)


def arrow(size, colour, up):
    image = canvas(size, size)
    draw = ImageDraw.Draw(image)
    m = size * 0.12
    if up:
        head = [(size / 2, m), (size - m, size * 0.5), (m, size * 0.5)]
        shaft = (size * 0.35, size * 0.5, size * 0.65, size - m)
    else:
        head = [(size / 2, size - m), (size - m, size * 0.5), (m, size * 0.5)]
        shaft = (size * 0.35, m, size * 0.65, size * 0.5)
    draw.polygon([(x * SUPERSAMPLE, y * SUPERSAMPLE) for x, y in head], fill=colour)
    draw.rectangle(s(*shaft), fill=colour)
    return finish(image, size, size)


def controller_backing():
    # 300 x 200: the marker points of the debug view lie on these shapes.
    width, height = 300, 200
    image = canvas(width, height)
    draw = ImageDraw.Draw(image)
    body = (70, 74, 84, 255)
    dark = (40, 42, 48, 255)
    light = (150, 154, 164, 255)
    draw.rounded_rectangle(s(16, 28, 284, 150), radius=50 * SUPERSAMPLE, fill=body)
    draw.ellipse(s(20, 90, 110, 196), fill=body)
    draw.ellipse(s(190, 90, 280, 196), fill=body)
    # Shoulders and triggers.
    draw.rounded_rectangle(s(40, 0, 96, 14), radius=6 * SUPERSAMPLE, fill=light)
    draw.rounded_rectangle(s(204, 0, 260, 14), radius=6 * SUPERSAMPLE, fill=light)
    draw.rounded_rectangle(s(16, 2, 40, 22), radius=6 * SUPERSAMPLE, fill=dark)
    draw.rounded_rectangle(s(264, 2, 288, 22), radius=6 * SUPERSAMPLE, fill=dark)
    # Sticks.
    for cx, cy in ((67, 64), (191, 112)):
        draw.ellipse(s(cx - 22, cy - 22, cx + 22, cy + 22), fill=dark)
        draw.ellipse(s(cx - 14, cy - 14, cx + 14, cy + 14), fill=light)
    # D-pad.
    draw.rectangle(s(100, 86, 120, 134), fill=dark)
    draw.rectangle(s(86, 100, 134, 120), fill=dark)
    # Face buttons, start and back.
    for cx, cy in ((235, 83), (257, 60), (213, 60), (235, 38)):
        draw.ellipse(s(cx - 10, cy - 10, cx + 10, cy + 10), fill=dark)
    for cx, cy in ((181, 61), (120, 61)):
        draw.rounded_rectangle(s(cx - 10, cy - 5, cx + 10, cy + 5), radius=4 * SUPERSAMPLE, fill=dark)
    return finish(image, width, height)


def marker(size, colour):
    image = canvas(size, size)
    ImageDraw.Draw(image).ellipse(s(0, 0, size - 1, size - 1), fill=colour)
    return finish(image, size, size)


def signal(level, width=64, height=48):
    image = canvas(width, height)
    draw = ImageDraw.Draw(image)
    lit = [(220, 60, 60, 255), (240, 170, 40, 255), (240, 220, 60, 255), (120, 210, 80, 255), (60, 200, 90, 255)][level]
    unlit = (110, 110, 110, 160)
    bar_width, gap = 12, 4
    for i in range(4):
        bar_height = 12 + 12 * i
        x0 = 2 + i * (bar_width + gap)
        draw.rectangle(s(x0, height - bar_height, x0 + bar_width - 1, height - 1), fill=lit if i < level else unlit)
    if level == 0:
        # A cross over empty bars: no usable connection.
        draw.line(s(4, 4, 24, 24), fill=lit, width=4 * SUPERSAMPLE)
        draw.line(s(24, 4, 4, 24), fill=lit, width=4 * SUPERSAMPLE)
    return finish(image, width, height)


def avatar_background(size=128):
    image = canvas(size, size)
    draw = ImageDraw.Draw(image)
    draw.ellipse(s(0, 0, size - 1, size - 1), fill=(28, 152, 234, 255))
    draw.ellipse(s(6, 6, size - 7, size - 7), fill=(20, 24, 32, 255))
    return finish(image, size, size)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    root = argv[1]
    pictures = {
        "hud_overlay/background.png": hud_background(480, 120, (10, 14, 24, 190), (255, 255, 255, 200)),
        "hud_overlay/tournament_hud/tournamentHUDBackground.png": hud_background(360, 120, (10, 14, 24, 190),
                                                                                  (28, 152, 234, 255)),
        "hud_overlay/tournament_hud/GoingUp.png": arrow(56, (60, 200, 90, 255), True),
        "hud_overlay/tournament_hud/GoingDown.png": arrow(56, (220, 60, 60, 255), False),
        "challenge/greyoutsquare.png": Image.new("RGBA", (16, 16), (40, 40, 40, 170)),
        "debugControllerBacking.png": controller_backing(),
        "debugController.png": marker(14, (255, 210, 40, 255)),
        "avatarBackground.png": avatar_background(),
    }
    for level in range(5):
        pictures["signal0%d.png" % level] = signal(level)
    for name, image in pictures.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        image.save(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
