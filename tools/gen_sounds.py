#!/usr/bin/env python3
"""Writes the game's sound effects: game/assets/snd_*.wav, 16-bit mono PCM at
22,050 Hz (the engine converts them to its 44,100 once, when they are loaded).

Every sound is made here from the table below: notes of a waveform, each with
a pitch that slides from one frequency to another, a volume envelope (attack,
then an exponential decay to the end) and, for the bursts, a share of noise.
No recording goes into them. The bursts come in eight pitches, one step up
for each ball of a chain, so that a long chain climbs.

Run from the repository root: python3 tools/gen_sounds.py [--out DIR]
"""
import math
import struct

from outdir import open_output, parse_args

RATE = 22050

# A note: (waveform, start Hz, end Hz, milliseconds, attack ms, decay per second
# (the level falls by e^-decay over a second), noise share 0..1, level 0..1).
# Waveforms: sine, square, triangle. A sound is its notes one after the other.
def note(wave, f0, f1, ms, attack=4, decay=4.0, noise=0.0, level=0.5):
    return (wave, f0, f1, ms, attack, decay, noise, level)


SOUNDS = {
    # A round starts: a rising three-note call.
    "snd_start": [note("square", 523, 523, 70, level=0.22), note("square", 659, 659, 70, level=0.22),
                  note("square", 784, 784, 140, decay=8.0, level=0.22)],
    # A ball comes in: a soft, short drop.
    "snd_enter": [note("sine", 880, 620, 60, decay=20.0, level=0.35)],
    # A square is full-grown: a clear ping.
    "snd_grown": [note("triangle", 1568, 1568, 180, attack=2, decay=18.0, level=0.5)],
    # The round is lost: a long slide down.
    "snd_lost": [note("triangle", 440, 392, 140, level=0.55), note("triangle", 370, 92, 700, decay=2.5, level=0.55)],
    # The quit button: two notes down, short.
    "snd_quit": [note("square", 784, 784, 80, level=0.2), note("square", 523, 523, 160, decay=10.0, level=0.2)],
}
# A burst: a pop of noise over a falling tone, a step of three semitones
# higher for each ball of the chain (eight steps: the eighth and on stay there).
for step in range(8):
    f = 330 * 2 ** (3 * step / 12)
    SOUNDS[f"snd_burst{step}"] = [note("square", f * 1.5, f, 110, attack=1, decay=28.0, noise=0.45, level=0.4)]


def wave_value(wave, phase):
    """One period over phase 0..1, in -1..1."""
    if wave == "sine":
        return math.sin(2 * math.pi * phase)
    if wave == "square":
        return 1.0 if phase < 0.5 else -1.0
    if wave == "triangle":
        return 4 * phase - 1 if phase < 0.5 else 3 - 4 * phase
    raise ValueError(wave)


def render(notes):
    samples = []
    noise = 0x1234567  # a fixed generator: the same noise every time
    for wave, f0, f1, ms, attack, decay, share, level in notes:
        n = RATE * ms // 1000
        phase = 0.0
        for i in range(n):
            t = i / RATE
            f = f0 + (f1 - f0) * i / n
            phase = (phase + f / RATE) % 1.0
            noise = (noise * 1103515245 + 12345) & 0x7FFFFFFF
            white = (noise >> 15) / 32768.0 * 2 - 1
            v = (1 - share) * wave_value(wave, phase) + share * white
            envelope = min(1.0, t * 1000 / attack) * math.exp(-decay * t)
            # The last 3 ms fade to nothing, so that no note ends in a click.
            envelope *= min(1.0, (n - i) / (RATE * 3 / 1000))
            samples.append(max(-32768, min(32767, round(v * envelope * level * 32767))))
    return samples


def wav(samples):
    data = struct.pack(f"<{len(samples)}h", *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" +
            b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def main():
    parse_args()
    for name, notes in SOUNDS.items():
        with open_output(f"game/assets/{name}.wav", "wb") as f:
            f.write(wav(render(notes)))


if __name__ == "__main__":
    main()
