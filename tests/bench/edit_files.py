"""Edits a fraction of a tree's files in place, as a developer's change would: each chosen
file gets the byte at its end flipped between a space and a newline, so its size stays and its
tags do not change. Each call picks other files. The files come from LISTING (one path a line,
as `find . -type f` prints them), made once, so that a call costs a few milliseconds and not a
walk of the tree; with fraction 0 it edits nothing and costs a yardstick the same start.

    edit_files.py LISTING FRACTION
"""

import os
import random
import sys


def main() -> None:
    listing, fraction = sys.argv[1], float(sys.argv[2])
    with open(listing, encoding="utf-8", errors="surrogateescape") as file:
        files = [line.rstrip("\n") for line in file if line.strip()]
    for path in random.Random().sample(files, int(len(files) * fraction)):
        with open(path, "r+b") as edited:
            edited.seek(-1, os.SEEK_END)
            last = edited.read(1)
            edited.seek(-1, os.SEEK_END)
            edited.write(b" " if last == b"\n" else b"\n")


if __name__ == "__main__":
    main()
