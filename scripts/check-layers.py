#!/usr/bin/env python3
"""Fails when an #include points from a lower layer to a higher one, or when layers include
each other in a cycle.

Layers from the bottom: platform/core < platform/db < platform/ui < common < data < app.
A quoted include names a file from the source root ("common/uCommLogger.h") or beside the
including file; anything else (Qt, system and generated headers) belongs to no layer.
Usage: scripts/check-layers.py [source root]   (default: the folder above this script)
"""

import pathlib
import re
import sys

LAYERS = ["platform/core", "platform/db", "platform/ui", "common", "data", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def layer_of(relative):
    for index, layer in enumerate(LAYERS):
        if relative == layer or relative.startswith(layer + "/"):
            return index
    return None


def included_path(root, source, name):
    """The included file relative to the root, or None when it is not one of the tree's files."""
    if layer_of(name) is not None:
        return name
    beside = source.parent / name
    if beside.is_file():
        return beside.resolve().relative_to(root).as_posix()
    return None


def layer_edges(root):
    """(from layer, to layer) -> the first include that makes the edge, and the upward includes."""
    edges, upward = {}, []
    for layer in LAYERS:
        for source in sorted((root / layer).rglob("*")):
            if source.suffix not in (".h", ".cpp") or not source.is_file():
                continue
            relative = source.relative_to(root).as_posix()
            low = layer_of(relative)
            for name in INCLUDE.findall(source.read_text(encoding="utf-8", errors="replace")):
                target = included_path(root, source, name)
                high = layer_of(target) if target else None
                if high is None or high == low:
                    continue
                edges.setdefault((low, high), f"{relative} includes {target}")
                if high > low:
                    upward.append(f"{relative} ({LAYERS[low]}) includes {target} ({LAYERS[high]})")
    return edges, upward


def find_cycle(edges):
    """One cycle of layers as a list of layer indexes, or None."""
    graph = {}
    for low, high in edges:
        graph.setdefault(low, []).append(high)
    state = {}

    def visit(node, path):
        state[node] = "open"
        path.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt, path)
                if cycle:
                    return cycle
        path.pop()
        state[node] = "done"
        return None

    for node in graph:
        if node not in state:
            cycle = visit(node, [])
            if cycle:
                return cycle
    return None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent).resolve()
    edges, upward = layer_edges(root)
    failed = False
    for line in upward:
        print(f"layer check: upward include: {line}", file=sys.stderr)
        failed = True
    cycle = find_cycle(edges)
    if cycle:
        steps = [edges[(a, b)] for a, b in zip(cycle, cycle[1:])]
        print("layer check: cycle " + " -> ".join(LAYERS[i] for i in cycle) + ": " + "; ".join(steps),
              file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
