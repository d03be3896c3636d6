"""Where the generators write: their one option.

    python3 tools/gen_NAME.py [--out DIR]

Each generator writes its files at their paths in the repository, under the
repository root (the current folder: the generators are run from there) or,
with --out, under DIR instead, so that a run can be compared with the tree
without touching it (scripts/check-generated.sh does that).
"""
import argparse
import os

_root = None


def _out_root():
    global _root
    if _root is None:
        parser = argparse.ArgumentParser(description="Writes its files under the repository root, or under DIR.")
        parser.add_argument("--out", metavar="DIR", default=".",
                            help="write the files under DIR, at their paths in the repository")
        _root = parser.parse_args().out
    return _root


def open_output(path, mode="w"):
    """Opens PATH (relative to the repository root) for writing, under the output root."""
    full = os.path.join(_out_root(), path)
    os.makedirs(os.path.dirname(full) or ".", exist_ok=True)
    return open(full, mode)


def parse_args():
    """Reads the command line now, so that --help and a wrong option stop the
    generator before it starts its work."""
    _out_root()
