#!/usr/bin/env python3
"""Fails when an #include points from a lower layer to a higher one, or when a layer folder is
missing (a renamed layer would otherwise drop out of the check unseen).

Layers from the bottom: platform/core < platform/db < platform/ui < common < data < app.
Both include forms are read: the source root is on the include path, so "common/uCommLogger.h"
and <common/uCommLogger.h> name the same file; a quoted name is first looked up beside the
including file. Anything else (Qt, system and generated headers) belongs to no layer.

Layers form one line, so every cycle between them needs an upward include, which is reported
already: there is no separate cycle search.

Usage: scripts/check-layers.py [source root]   (default: the folder above this script)
"""

import pathlib
import re
import sys

LAYERS = ["platform/core", "platform/db", "platform/ui", "common", "data", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.MULTILINE)


def layer_of(relative):
    for index, layer in enumerate(LAYERS):
        if relative == layer or relative.startswith(layer + "/"):
            return index
    return None


def included_path(root, source, quoted, angled):
    """The included file relative to the root, or None when it is not one of the tree's files."""
    if quoted:
        beside = (source.parent / quoted).resolve()
        if beside.is_file() and beside.is_relative_to(root):
            return beside.relative_to(root).as_posix()
    name = quoted or angled
    return name if layer_of(name) is not None else None


def upward_includes(root):
    """Every include that points from a lower layer to a higher one, as a line of text."""
    upward = []
    for layer in LAYERS:
        for source in sorted((root / layer).rglob("*")):
            if source.suffix not in (".h", ".cpp") or not source.is_file():
                continue
            relative = source.relative_to(root).as_posix()
            low = layer_of(relative)
            for quoted, angled in INCLUDE.findall(source.read_text(encoding="utf-8", errors="replace")):
                target = included_path(root, source, quoted, angled)
                high = layer_of(target) if target else None
                if high is not None and high > low:
                    upward.append(f"{relative} ({LAYERS[low]}) includes {target} ({LAYERS[high]})")
    return upward


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent).resolve()
    missing = [layer for layer in LAYERS if not (root / layer).is_dir()]
    for layer in missing:
        print(f"layer check: missing layer folder: {root / layer}", file=sys.stderr)
    upward = upward_includes(root)
    for line in upward:
        print(f"layer check: upward include: {line}", file=sys.stderr)
    return 1 if missing or upward else 0


if __name__ == "__main__":
    sys.exit(main())
