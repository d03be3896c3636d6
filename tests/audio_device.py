#!/usr/bin/env python3
"""What a window's run sends to the speakers is the run's sound, in order:
the program runs the demo in a window with SDL's disk audio driver, which
writes what it plays to a file, and with --audio-out; the two must hold the
same samples in the same order once silence is left out of both (the
speakers add silence where they ran dry, and ahead of the first sound),
nothing repeated, nothing skipped. Muted, they get silence. And without an audio device the run
says so in one line and plays on.

    audio_device.py PROGRAM WORKDIR [SUPPRESSIONS]
SUPPRESSIONS: LeakSanitizer's for a window's run (in a sanitizer build a
window meets the one block libdbus keeps for SDL, which it sees only with the
slow unwinder).
Without a display (and unless ZARIZ_REQUIRE_DISPLAY=1) it says "no display:
skipped".
"""
import os
import struct
import subprocess
import sys
import wave


def frames_without_silence(data):
    values = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 4 * 4])
    return [values[i:i + 2] for i in range(0, len(values), 2) if values[i] or values[i + 1]]


def main():
    program, work = sys.argv[1], sys.argv[2]
    required = os.environ.get("ZARIZ_REQUIRE_DISPLAY") == "1"
    if not os.environ.get("DISPLAY") and not required:
        print("no display: skipped")
        return 0
    os.makedirs(work, exist_ok=True)
    played, written = os.path.join(work, "played.raw"), os.path.join(work, "written.wav")
    for path in (played, written):
        if os.path.exists(path):
            os.remove(path)
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=played, XDG_DATA_HOME=work)
    if len(sys.argv) > 3:
        for var, option in (("ASAN_OPTIONS", "fast_unwind_on_malloc=0"), ("LSAN_OPTIONS", "print_suppressions=0:suppressions=" + sys.argv[3])):
            env[var] = (env[var] + ":" if env.get(var) else "") + option
    run = subprocess.run([program, "--demo", "--seed", "3", "--frames", "160", "--no-pause", "--scale", "1",
                          "--audio-out", written], env=env, capture_output=True, text=True, timeout=60)
    if "cannot open a window" in run.stderr and not required:
        print("no display: skipped (%s)" % run.stderr.strip())
        return 0
    if run.returncode != 0:
        print("the run failed (%d): %s" % (run.returncode, run.stderr))
        return 1
    with wave.open(written) as w:
        mixed = frames_without_silence(w.readframes(w.getnframes()))
    with open(played, "rb") as f:
        heard = frames_without_silence(f.read())
    print("mixed: %d frames of sound; the speakers: %d" % (len(mixed), len(heard)))
    if not mixed:
        print("the run made no sound to compare")
        return 1
    if heard != mixed:
        first = next((i for i, (a, b) in enumerate(zip(heard, mixed)) if a != b), min(len(heard), len(mixed)))
        print("the speakers' sound differs from the run's from frame %d of sound on" % first)
        return 1

    # Muted, the speakers get silence (the device is not even opened: it opens
    # at the first sound), while the run's sound is written as before.
    os.remove(played)
    run = subprocess.run([program, "--demo", "--seed", "3", "--frames", "160", "--no-pause", "--scale", "1",
                          "--mute", "--audio-out", written], env=env, capture_output=True, text=True, timeout=60)
    with wave.open(written) as w:
        if frames_without_silence(w.readframes(w.getnframes())) != mixed:
            print("muted, the run's sound changed")
            return 1
    if os.path.exists(played) and frames_without_silence(open(played, "rb").read()):
        print("muted, the speakers still played sound")
        return 1

    # No audio device is no error: one line says so, and the run plays on.
    env["SDL_AUDIODRIVER"] = "no-such-driver"
    run = subprocess.run([program, "--demo", "--seed", "3", "--frames", "60", "--no-pause", "--scale", "1"],
                         env=env, capture_output=True, text=True, timeout=60)
    lines = run.stderr.splitlines()
    if run.returncode != 0 or len(lines) != 1 or "no sound" not in lines[0] or "runs silent" not in lines[0]:
        print("without an audio device: exit %d, stderr %r" % (run.returncode, run.stderr))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
