#!/usr/bin/env python3
"""Records the replay corpus: the desktop game played by a hand under a virtual
X server (xdotool's pointer: moves, presses, drags that leave the window and
come back, taps shorter than a frame), each round written with --record-input,
then MANIFEST.tsv from the replays played back headless.

    scripts/xvfb.sh's server is started by the caller:
    . scripts/xvfb.sh; start_xvfb; tests/replays/record.py build/zariz tests/replays

Each play is a fixed script with its own random numbers, so a second recording
is similar but not the same (the window's clock is the machine's)."""
import math
import os
import random
import subprocess
import sys
import tempfile
import time

W, H = 240, 320


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def find_window(proc):
    for _ in range(100):
        if proc.poll() is not None:
            sys.exit("the program ended before its window showed")
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "ZAriz"], capture_output=True, text=True)
        if r.stdout.strip():
            return r.stdout.split()[0]
        time.sleep(0.1)
    sys.exit("no window")


class Hand:
    def __init__(self, window, seed):
        self.window = window
        self.rng = random.Random(seed)
        self.x, self.y = W // 2, H // 2
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
                                  text=True, check=True).stdout
        g = dict(line.split("=") for line in geometry.split())
        self.left, self.top = int(g["X"]), int(g["Y"])

    def move(self, x, y, seconds):
        """Moves there in small steps, as a hand does (positions may lie off the window)."""
        steps = max(1, int(seconds / 0.012))
        x0, y0 = self.x, self.y
        for i in range(1, steps + 1):
            t = i / steps
            t = t * t * (3 - 2 * t)
            px = x0 + (x - x0) * t + self.rng.uniform(-1.5, 1.5)
            py = y0 + (y - y0) * t + self.rng.uniform(-1.5, 1.5)
            xdo("mousemove", int(self.left + px), int(self.top + py))
            time.sleep(0.012)
        self.x, self.y = x, y

    def tap(self, x, y):
        """A tap shorter than a frame: press and release in one go."""
        self.move(x, y, 0.15)
        xdo("mousedown", 1, "mouseup", 1)

    def press(self):
        xdo("mousedown", 1)

    def release(self):
        xdo("mouseup", 1)

    def circle(self, seconds, radius=95):
        """Leads the balls round the field while held, so that they run into the squares."""
        end = time.time() + seconds
        a = math.atan2(self.y - H / 2, self.x - W / 2)
        while time.time() < end:
            a += self.rng.uniform(0.05, 0.12)
            r = radius + self.rng.uniform(-12, 12)
            self.move(W / 2 + r * math.cos(a), H / 2 + 1.3 * r * math.sin(a), 0.03)
            if self.rng.random() < 0.01:
                self.release()
                time.sleep(0.03)
                self.press()

    def wander(self, seconds):
        """Drags the cursor around the field while held, now and then off the window and back."""
        end = time.time() + seconds
        while time.time() < end:
            if self.rng.random() < 0.15:
                self.move(self.rng.choice([-40, W + 40]), self.rng.uniform(0, H), 0.2)
                self.move(self.rng.uniform(30, W - 30), self.rng.uniform(40, H - 30), 0.25)
            else:
                self.move(self.rng.uniform(20, W - 20), self.rng.uniform(30, H - 20), self.rng.uniform(0.15, 0.5))
            if self.rng.random() < 0.2:
                self.release()
                time.sleep(self.rng.uniform(0.02, 0.3))
                self.press()


def play(program, out, seed, script):
    home = tempfile.mkdtemp()
    proc = subprocess.Popen([program, "--scale", "1", "--no-pause", "--mute", "--record-input", out,
                             "--best-file", os.path.join(home, "best")], env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    hand = Hand(find_window(proc), seed)
    time.sleep(0.5)
    if script(hand) == "close":
        proc.terminate()
    try:
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.terminate()
        proc.wait()


def short_round_then_quit(hand):
    # Starts with a tap shorter than a frame, plays a while, lets the round be
    # lost, and on the title touches the quit button.
    hand.tap(120, 250)
    time.sleep(0.3)
    hand.press()
    hand.wander(20)
    hand.release()
    hand.move(120, 160, 0.3)
    time.sleep(8)  # the round is lost with the stylus up
    hand.tap(232, 8)


def two_rounds_then_close(hand):
    # A round led round the field, the title, another round; the window
    # closed during the play (as at a stop signal).
    for _ in range(2):
        hand.tap(120, 280)
        time.sleep(0.2)
        hand.press()
        hand.circle(25)
        hand.release()
        time.sleep(6)
    hand.tap(100, 200)
    hand.press()
    hand.wander(5)
    return "close"


def long_drags_then_quit_button(hand):
    # Longer play with drags out of the window, ended by dragging onto the
    # quit button during the round.
    hand.tap(200, 100)
    time.sleep(0.1)
    hand.press()
    hand.wander(10)
    hand.circle(30)
    hand.move(232, 8, 0.4)
    time.sleep(0.2)
    hand.release()


def main():
    program, folder = sys.argv[1], sys.argv[2]
    plays = [("short-round-then-quit", 101, short_round_then_quit),
             ("two-rounds-then-close", 202, two_rounds_then_close),
             ("long-drags-then-quit-button", 303, long_drags_then_quit_button)]
    if len(sys.argv) > 3:
        plays = [p for p in plays if p[0] in sys.argv[3:]]
    for name, seed, script in plays:
        play(program, os.path.join(folder, name + ".zrp"), seed, script)
    rows = []
    for name in sorted(f for f in os.listdir(folder) if f.endswith(".zrp")):
        out = subprocess.run([program, "--replay", os.path.join(folder, name), "--headless"], capture_output=True,
                             text=True, check=True).stdout
        v = dict(line.split(" ", 1) for line in out.splitlines() if " " in line)
        rows.append("\t".join([name, v.get("score", "-"), v["frames"], v["hash"], v["audio"]]))
    with open(os.path.join(folder, "MANIFEST.tsv"), "w") as f:
        f.write("# file\tscore\tframes\thash\taudio\n" + "\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
