#!/usr/bin/env python3
"""Shows that scripts/check-layers.py can fail: it is run on small scratch trees (in a temporary
folder, removed afterwards), a sound one that must pass and broken ones that must each fail
with the error that names the fault.
"""

import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(__file__).resolve().parent / "check-layers.py"
LAYERS = ["platform/core", "platform/db", "platform/ui", "common", "data", "app"]

SOUND = {
    "platform/core/Strings.h": "#pragma once\n#include <QString>\n",
    "platform/ui/Canvas.h": '#include "Canvas.h"\n#include "platform/core/Strings.h"\n',
    "common/uCommLogger.cpp": "#include <platform/core/Strings.h>\n",
    "data/uCommDB.cpp": '#include "../common/uCommLogger.cpp"\n#include "ui_form.h"\n',
    "app/main.cpp": '#include "data/uCommDB.cpp"\n  #  include <app/main.cpp>\n',
}

# Name, files added to (or None: layer removed from) the sound tree, text the error must hold.
CASES = [
    ("upward quoted include", {"common/Bad.cpp": '#include "data/uCommDB.cpp"\n'},
     "upward include: common/Bad.cpp (common) includes data/uCommDB.cpp (data)"),
    ("upward angled include", {"platform/db/Bad.h": "#include <app/main.cpp>\n"},
     "upward include: platform/db/Bad.h (platform/db) includes app/main.cpp (app)"),
    ("upward include beside the file", {"data/Bad.h": '#include "../app/main.cpp"\n'},
     "upward include: data/Bad.h (data) includes app/main.cpp (app)"),
    ("missing layer", {"platform/db": None}, "missing layer folder:"),
]


def make_tree(root, changes):
    for layer in LAYERS:
        (root / layer).mkdir(parents=True)
    for name, text in {**SOUND, **changes}.items():
        path = root / name
        if text is None:
            path.rmdir()
        else:
            path.write_text(text, encoding="utf-8")


def run_check(changes):
    with tempfile.TemporaryDirectory(prefix="check-layers-") as folder:
        make_tree(pathlib.Path(folder), changes)
        return subprocess.run([sys.executable, str(CHECK), folder], capture_output=True, text=True)


def main():
    failures = []
    sound = run_check({})
    if sound.returncode != 0:
        failures.append(f"sound tree: exit {sound.returncode}: {sound.stderr.strip()}")
    for name, changes, expected in CASES:
        result = run_check(changes)
        if result.returncode != 1 or expected not in result.stderr:
            failures.append(f"{name}: exit {result.returncode}, wanted 1 with '{expected}': {result.stderr.strip()}")
    for failure in failures:
        print(f"layer check self-test: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
