#!/usr/bin/env python3
"""Packs square PNG pictures (16 to 256 pixels a side) into one Windows icon
file, each kept as PNG (as Windows reads them since Vista):
    png-ico.py OUT.ico A.png [B.png ...]
zariz_add_game runs it for a Windows build given PNG icons but no .ico."""
import struct
import sys


def main(out, pngs):
    images = []
    for path in pngs:
        data = open(path, 'rb').read()
        if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
            sys.exit(f'png-ico: {path} is not a PNG file')
        w, h = struct.unpack('>II', data[16:24])
        if w != h or not 16 <= w <= 256:
            sys.exit(f'png-ico: {path} is {w} x {h}: square, 16 to 256, is needed')
        images.append((w, data))
    if not images:
        sys.exit('png-ico: no picture')
    images.sort()
    offset = 6 + 16 * len(images)
    head = struct.pack('<HHH', 0, 1, len(images))
    for w, data in images:
        # A side of 256 is written 0; 32 bits a pixel, one plane.
        head += struct.pack('<BBBBHHII', w % 256, w % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, 'wb') as f:
        f.write(head + b''.join(data for _, data in images))


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit('usage: png-ico.py OUT.ico A.png [B.png ...]')
    main(sys.argv[1], sys.argv[2:])
