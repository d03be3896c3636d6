#!/usr/bin/env python3
"""The floors of the house, checked from the include lines.

From the bottom up: device/ (the handheld OS's types and calls), engine/,
display/ (the displays behind the device), and on top program/ (the process
entry and its services) with game/ beside it (the game sees only the
engine). A file may include its own folder and the floors below it, never one
above or beside it. SDL is the desktop window's alone (display/display_sdl.cpp),
emscripten's headers the browser display's.

    scripts/check-layers.py [ROOT]          exit 1 and one line per fault
    scripts/check-layers.py --graph [ROOT]  the floors and the includes between them
    scripts/check-layers.py --self-test
"""
import os
import re
import shutil
import sys
import tempfile

FLOORS = {"device": 0, "engine": 1, "display": 2, "game": 3, "program": 4}
# Beside each other: may include what is below, and each other not at all,
# except the program, which runs the game.
MAY_INCLUDE = {
    "device": {"device"},
    "engine": {"engine", "device"},
    "display": {"display", "engine", "device"},
    "game": {"game", "engine"},
    "program": {"program", "game", "display", "engine", "device"},
}
# Where an include of a bare name is looked for, after the including file's
# own folder: the include roots the build gives.
ROOTS = ["", "engine", "program/include", "game"]
SYSTEM_ONLY_IN = {
    "SDL": {"display/display_sdl.cpp"},
    "emscripten": {"display/display_browser.cpp"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def floor_of(path):
    top = path.split("/", 1)[0]
    return top if top in FLOORS else None


def resolve(root, including, name, kind='"'):
    here = os.path.dirname(including)
    for base in ([here] if kind == '"' else []) + ROOTS:
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def includes(root):
    """(file, line number, spelling, name, file it finds or None) for every include of the floors."""
    for top in FLOORS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, f), root)
                with open(os.path.join(root, path), encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, name = m.groups()
                        yield path, number, kind, name, resolve(root, path, name, kind)


def faults(root):
    found = []
    for path, number, kind, name, target in includes(root):
        where = f"{path}:{number}"
        for system, allowed in SYSTEM_ONLY_IN.items():
            if re.match(rf"{system}(2/|_|\.|/)", name) and path not in allowed:
                found.append(f"{where}: includes <{name}>: {system} is only for " + ", ".join(sorted(allowed)))
        # Ours in either spelling: <display/display.h> finds the same file
        # through the source root.
        if target is None:
            continue
        to, me = floor_of(target), floor_of(path)
        if to and to not in MAY_INCLUDE[me]:
            way = "up" if FLOORS[to] > FLOORS[me] else "beside"
            found.append(f"{where}: {me}/ includes {target}, a floor {way}")
    return found


def graph(root):
    """The house in words: each floor, and how many includes run from it to each other."""
    arrows = {}
    for path, _, _, _, target in includes(root):
        to, me = floor_of(target) if target else None, floor_of(path)
        if to and to != me:
            arrows[(me, to)] = arrows.get((me, to), 0) + 1
    lines = []
    for me in sorted(FLOORS, key=lambda f: -FLOORS[f]):
        out = ", ".join(f"{to} ({n})" for (m, to), n in sorted(arrows.items(), key=lambda a: -FLOORS[a[0][1]]) if m == me)
        lines.append(f"{me + '/':10} includes {out or 'nothing of ours'}")
    return lines


def self_test():
    """Plants includes up and beside, in both spellings, and SDL in an engine file, in a copy of the tree."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with tempfile.TemporaryDirectory() as work:
        for top in FLOORS:
            shutil.copytree(os.path.join(root, top), os.path.join(work, top))
        planted = {
            "engine/kz_math.cpp": '#include "display/display.h"\n',
            "engine/kz_text.cpp": "#include <SDL2/SDL.h>\n",
            "device/wince.cpp": '#include "ZAriz.h"\n',
            "game/balls.cpp": '#include "display/events.h"\n',
            "display/stylus.cpp": "#include <program/capture.h>\n",
        }
        for path, line in planted.items():
            with open(os.path.join(work, path), "a", encoding="utf-8") as f:
                f.write(line)
        report = faults(work)
        missed = [p for p in planted if not any(r.startswith(p + ":") for r in report)]
        for line in report:
            print("planted and found:", line)
        if missed or len(report) != len(planted):
            print("check-layers: self-test failed; not found:", missed, file=sys.stderr)
            return 1
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if sys.argv[1:2] == ["--graph"]:
        root = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        print("\n".join(graph(root)))
        return 0
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    report = faults(root)
    for line in report:
        print(line)
    return 1 if report else 0


if __name__ == "__main__":
    sys.exit(main())
