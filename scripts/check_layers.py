#!/usr/bin/env python3
"""Holds every include in the tree to the order of layers in layers.txt.

Fails, printing each offending include, when a file includes a header of a
folder that its own folder may not use (directly or through the folders it
uses): against the order, or closing a circle when the other folder may use
this one. Also fails on a header under another folder's internal/, on a
circle in layers.txt itself, and on two headers of the same name in
different folders. Run from anywhere: check_layers.py [TREE]
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def read_layers(tree):
    uses = {}
    order = []
    with open(os.path.join(tree, "layers.txt"), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, sep, rest = line.partition(":")
            if not sep:
                sys.exit(f"layers.txt:{number}: expected 'folder: folders it uses'")
            folder = folder.strip()
            if folder in uses:
                sys.exit(f"layers.txt:{number}: {folder} is listed twice")
            uses[folder] = rest.split()
            order.append(folder)
    problems = []
    for folder, used in uses.items():
        if not os.path.isdir(os.path.join(tree, folder)):
            problems.append(f"layers.txt: {folder} is not a folder of the tree")
        for u in used:
            if u not in uses:
                problems.append(f"layers.txt: {folder} uses {u}, which is not listed")
            elif order.index(u) >= order.index(folder):
                problems.append(f"layers.txt: {folder} uses {u}, which is not listed below it")
    return uses, order, problems


def closure(uses):
    reach = {}

    def visit(folder):
        if folder not in reach:
            reach[folder] = set()
            for u in uses.get(folder, []):
                reach[folder] |= {u} | visit(u)
        return reach[folder]

    for folder in uses:
        visit(folder)
    return reach


def folder_of(path, folders):
    best = None
    for folder in folders:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def main():
    tree = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    uses, order, problems = read_layers(tree)
    reach = closure(uses)
    # Headers are spelled from the top of the tree, from a folder that groups
    # others (module/ spells "support/tokens.h"), from a folder's include/,
    # from a folder itself (the host's codecs and tool), or beside the file.
    groups = sorted({os.path.dirname(f) for f in order if os.path.dirname(f)})
    roots = [""] + groups + [f for f in order] + [f + "/include" for f in order if os.path.isdir(os.path.join(tree, f, "include"))]

    files = []
    for folder in order:
        for base, dirs, names in os.walk(os.path.join(tree, folder)):
            dirs[:] = [d for d in dirs if d not in ("corpus", "data", "build")]
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    rel = os.path.relpath(os.path.join(base, name), tree)
                    if folder_of(rel, order) == folder:
                        files.append(rel)

    by_name = {}
    for rel in files:
        if rel.endswith((".h", ".hpp")):
            by_name.setdefault(os.path.basename(rel), []).append(rel)
    for name, paths in sorted(by_name.items()):
        owners = sorted({folder_of(p, order) for p in paths})
        if len(owners) > 1:
            problems.append(f"{name}: the same header name in {', '.join(paths)}")

    for rel in sorted(files):
        source = folder_of(rel, order)
        with open(os.path.join(tree, rel), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quoted, spelled = match.group(1) == '"', match.group(2)
            candidates = [os.path.normpath(os.path.join(os.path.dirname(rel), spelled))] if quoted else []
            candidates += [os.path.normpath(os.path.join(r, spelled)) for r in roots]
            found = [c for c in dict.fromkeys(candidates) if os.path.isfile(os.path.join(tree, c))]
            if not found:
                continue  # a system or library header
            target = found[0]
            owner = folder_of(target, order)
            if owner is None or owner == source:
                continue
            where = f"{rel}:{number}: {line.strip()}"
            inner = target[len(owner) + 1:]
            if inner.startswith("internal/") or "/internal/" in inner:
                problems.append(f"{where}: {target} is internal to {owner}")
            elif owner in reach[source]:
                continue
            elif source in reach[owner]:
                problems.append(f"{where}: closes a circle: {owner} may use {source}, so {source} may not use {owner}")
            else:
                problems.append(f"{where}: runs against the order: {source} may not use {owner} (layers.txt)")

    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    print(f"check_layers: {len(files)} files in {len(order)} folders follow layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
