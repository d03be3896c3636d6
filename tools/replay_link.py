#!/usr/bin/env python3
"""How long a page link carrying a replay is (#replay= and the file in URL-safe
base64), and the longest start of each replay that fits a link of a given
length: the replay cut after N frames (its input re-packed as the program
packs it, zlib level 9), as a round kept at that frame would be.

    tools/replay_link.py [--address CHARS] [--limit CHARS] FILE.zrp...

--address is the length of the page's address before "#replay=" (default 32,
as "https://zariz.example.net/play/"); --limit the link's length (2000)."""
import argparse
import math
import struct
import zlib


def varint(data, at):
    value = shift = 0
    while True:
        b = data[at]
        at += 1
        value |= (b & 0x7F) << shift
        shift += 7
        if not b & 0x80:
            return value, at


def put_varint(value):
    out = bytearray()
    while True:
        b = value & 0x7F
        value >>= 7
        out.append(b | (0x80 if value else 0))
        if not value:
            return bytes(out)


def parse(path):
    data = open(path, "rb").read()
    at = 10
    for _ in range(3):
        at += 1 + data[at]
    fixed = at
    rate, = struct.unpack_from("<H", data, at + 4)
    at += 4 + 2 + 4 + 1 + 1 + 8
    _, packed = struct.unpack_from("<II", data, at)
    at += 8
    body = zlib.decompress(data[at:at + packed])
    return data, fixed, rate, body, data[at + packed:]


def records(body):
    """(start, end of the fields before the run, frames) for each record."""
    at = 0
    while at < len(body):
        start, mask = at, body[at]
        at += 1
        for bit in (1, 2):
            if mask & bit:
                _, at = varint(body, at)
        if mask & 4:
            at += 1
        if mask & 8:
            _, at = varint(body, at)
        fields_end, frames = at, 1
        if mask & 16:
            more, at = varint(body, at)
            frames += more
        yield start, fields_end, frames


def cut(path, frames):
    """The replay's file cut after `frames` frames."""
    data, fixed, _, body, trailer = parse(path)
    out, total = bytearray(), 0
    for start, fields_end, n in records(body):
        take = min(n, frames - total)
        mask = body[start] & ~16 | (16 if take > 1 else 0)
        out += bytes([mask]) + body[start + 1:fields_end] + (put_varint(take - 1) if take > 1 else b"")
        total += take
        if total == frames:
            break
    packed = zlib.compress(bytes(out), 9)
    head = bytearray(data[:fixed + 4 + 2]) + struct.pack("<IBB", total, 0, data[fixed + 11])
    head += data[fixed + 12:fixed + 20] + struct.pack("<II", len(out), len(packed))
    return bytes(head) + packed + trailer, total


def link_length(address, size):
    return address + len("#replay=") + math.ceil(size * 4 / 3)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--address", type=int, default=32)
    p.add_argument("--limit", type=int, default=2000)
    p.add_argument("files", nargs="+")
    a = p.parse_args()
    for path in a.files:
        data, _, rate, _, _ = parse(path)
        _, frames = cut(path, 1 << 30)
        whole = link_length(a.address, len(data))
        lo, hi = 1, frames
        while lo < hi:  # the most frames whose link fits
            mid = (lo + hi + 1) // 2
            if link_length(a.address, len(cut(path, mid)[0])) <= a.limit:
                lo = mid
            else:
                hi = mid - 1
        print(f"{path}: {len(data)} bytes, {frames} frames ({frames / rate:.1f} s); link {whole} characters "
              f"({whole / (frames / rate / 60):.0f} a minute); the first {lo} frames ({lo / rate:.1f} s) fit "
              f"{a.limit}")


if __name__ == "__main__":
    main()
