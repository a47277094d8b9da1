#!/usr/bin/env python3
"""Prints the folder include graph of the program's own sources and fails on a cycle.

Every `#include "folder/..."` line of a non-test source (tests/, bench/ and
fuzz/ are left out) is an edge from the source's folder to the included
folder. The graph is printed one folder a line with the folders it includes,
bottom layers first; a cycle is printed and ends the script with status 1.

Each folder also has a place in the layer order below; an include of a
folder in a higher layer fails too (folders of one layer may use each other
as long as no cycle forms). A folder the order does not name fails, so that
a new folder takes its place here.
"""
import os
import re
import sys

SKIP = {"tests", "bench", "fuzz", "build", "cmake", "scripts", "docs", "qrbskin"}
LAYERS = [
    ["platform", "hook"],
    ["pixlane"],
    ["ui", "playlist", "config"],
    ["core"],
    ["media"],
    ["pages", "input", "display", "scenes", "mpris", "trigger"],
    ["console"],
    ["app"],
]
LEVEL = {name: level for level, names in enumerate(LAYERS) for name in names}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_][a-z0-9_]*)/')


def folder_graph(root):
    graph = {}
    for entry in sorted(os.listdir(root)):
        top = os.path.join(root, entry)
        if not os.path.isdir(top) or entry in SKIP or entry.startswith((".", "build")):
            continue
        for base, _, files in os.walk(top):
            for name in files:
                if not name.endswith((".cpp", ".h", ".c")):
                    continue
                with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if m and m.group(1) != entry and os.path.isdir(os.path.join(root, m.group(1))):
                            graph.setdefault(entry, set()).add(m.group(1))
                graph.setdefault(entry, set())
    return graph


def find_cycle(graph):
    state = {}
    path = []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        path.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def layers(graph):
    """Folders in bottom-up order: each after every folder it includes."""
    order, placed = [], set()
    while len(placed) < len(graph):
        ready = sorted(n for n in graph if n not in placed and graph[n] <= placed)
        if not ready:
            break
        order.append(ready)
        placed.update(ready)
    return order


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    graph = folder_graph(os.path.abspath(root))
    cycle = find_cycle(graph)
    if cycle:
        print("include cycle: " + " -> ".join(cycle))
        return 1
    wrong = []
    for name in sorted(graph):
        if name not in LEVEL:
            wrong.append(f"{name}/ has no place in the layer order of scripts/include_graph.py")
            continue
        for used in sorted(graph[name]):
            if LEVEL.get(used, len(LAYERS)) > LEVEL[name]:
                wrong.append(f"{name}/ includes {used}/, a higher layer")
    if wrong:
        print("\n".join(wrong))
        return 1
    for level, names in enumerate(layers(graph)):
        for name in names:
            uses = ", ".join(sorted(graph[name])) or "-"
            print(f"{level}  {name:<10} includes {uses}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
