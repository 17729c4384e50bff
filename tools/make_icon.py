#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""make_icon.py: draws the game's icon and writes it in every form the project uses.

The picture: a red snake of round segments winding in a zig-zag over black, a green apple at
the upper right and a yellow bonus apple at the right, in the 16 colours of the classic
palette, fully opaque. It is drawn from shapes, so it can be rendered at any size:

  resources/sphere_snake.ico      icon resource 101: 32 x 32, 4 bits per pixel
  resources/icon_pixels.inc       the same 32 x 32 picture as RGBA bytes, for the Linux stand-in
  resources/icons/NxN/sphere-snake.png   PNGs for the desktop: the 32 x 32 picture scaled
                                         without smoothing to 16, 32, 48, 64, 128 and 256
                                         pixels, so that it stays pixel art

Run it from anywhere: python3 tools/make_icon.py
"""

import os
import struct
import zlib

# The classic 16-colour palette (index: R, G, B).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_RED, DARK_GREEN, OLIVE = 0, 1, 2, 3
RED, GREEN, YELLOW, WHITE = 9, 10, 11, 15

# The picture on a 32-unit canvas: (centre x, centre y, radius) of the snake's segments,
# tail first and head last, winding right, back left and right again up the icon.
SNAKE = [(4, 28), (9, 28), (14, 28), (19, 28), (23.5, 24.5), (19, 21), (14, 21), (9, 21),
         (5, 17), (9, 13), (14, 13), (19, 13)]
SEGMENT_RADIUS = 2.6
APPLE = (26.5, 5.5, 3.4)
BONUS = (27.5, 19.5, 2.8)

# The desktop icons' sizes in pixels.
ICON_SIZES = (16, 32, 48, 64, 128, 256)


def shade_disc(cx, cy, r, x, y, light, base, dark):
    """Colour of point (x, y) inside a lit disc, or None outside it."""
    dx, dy = x - cx, y - cy
    d2 = dx * dx + dy * dy
    if d2 > r * r:
        return None
    # Light from the upper left: a highlight there, a darker rim at the lower right.
    hx, hy = dx + r * 0.35, dy + r * 0.35
    if hx * hx + hy * hy < (r * 0.32) ** 2:
        return light
    if d2 > (r * 0.78) ** 2 and dx + dy > 0:
        return dark
    return base


def pixel(x, y):
    """Palette index of canvas point (x, y), on the 32-unit canvas."""
    colour = shade_disc(APPLE[0], APPLE[1], APPLE[2], x, y, WHITE, GREEN, DARK_GREEN)
    if colour is not None:
        return colour
    # The apple's stalk.
    if abs(x - (APPLE[0] + 0.6)) < 0.6 and APPLE[1] - APPLE[2] - 1.6 < y < APPLE[1] - APPLE[2] + 0.4:
        return OLIVE
    colour = shade_disc(BONUS[0], BONUS[1], BONUS[2], x, y, WHITE, YELLOW, OLIVE)
    if colour is not None:
        return colour
    # Later segments lie on top of earlier ones: the head is drawn last.
    for cx, cy in reversed(SNAKE):
        colour = shade_disc(cx, cy, SEGMENT_RADIUS, x, y, WHITE, RED, DARK_RED)
        if colour is not None:
            return colour
    return BLACK


def render(size):
    """Rows of palette indices, top row first, sampling each pixel's centre."""
    scale = 32.0 / size
    return [[pixel((col + 0.5) * scale, (row + 0.5) * scale) for col in range(size)]
            for row in range(size)]


def scale_nearest(rows, size):
    """The rows scaled to size x size, each pixel taking the colour of the source pixel it falls in."""
    source = len(rows)
    return [[rows[row * source // size][col * source // size] for col in range(size)]
            for row in range(size)]


def ico_bytes(rows):
    """A one-image .ico: 32 x 32, 4 bits per pixel, all-opaque mask."""
    size = len(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in PALETTE)
    xor = bytearray()
    for row in reversed(rows):  # bottom-up
        for i in range(0, size, 2):
            xor.append((row[i] << 4) | row[i + 1])
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    image = header + palette + bytes(xor) + mask
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def png_bytes(rows):
    """An RGBA PNG of the rows."""
    size = len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for index in row:
            raw.extend(PALETTE[index] + (255,))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def rgba_include(rows):
    """The rows as a C array body of RGBA bytes, top row first."""
    lines = ['// SPDX-License-Identifier: MIT',
             '// Generated by tools/make_icon.py: the window icon, 32 x 32 RGBA, top row first.']
    for row in rows:
        values = []
        for index in row:
            values.extend(PALETTE[index] + (255,))
        lines.append(', '.join(str(v) for v in values) + ',')
    return '\n'.join(lines) + '\n'


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = 'w' if isinstance(data, str) else 'wb'
    with open(path, mode) as f:
        f.write(data)


def main():
    resources = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    icon = render(32)
    write(os.path.join(resources, 'sphere_snake.ico'), ico_bytes(icon))
    write(os.path.join(resources, 'icon_pixels.inc'), rgba_include(icon))
    for size in ICON_SIZES:
        write(os.path.join(resources, 'icons', '%dx%d' % (size, size), 'sphere-snake.png'),
              png_bytes(scale_nearest(icon, size)))


if __name__ == '__main__':
    main()
