#!/usr/bin/env python3
"""Holds every include and every CMake link in the tree to the order of
layers in layers.txt, the one statement of which folder may use which.

Fails, printing each offending include, when a file includes a header of a
folder that its own folder may not use (directly or through the folders it
uses): against the order, or closing a circle when the other folder may use
this one. Also fails on a header under another folder's internal/, on a
circle in layers.txt itself, and on two headers of the same name in
different folders.

Links are held to the same order: each target belongs to the folder whose
CMakeLists.txt makes it, and every target_link_libraries and
add_dependencies edge between the tree's own targets must go to a folder
that the target's folder may use. A target made in a folder that groups
layers (platform/win32 makes libwin32.so of its parts) may link only that
group's folders, and to its users it is the group's lowest folder (the
layer's API). Every use that layers.txt declares must be real: some file of
the folder includes a header of the used folder, or some target of it links
one of the used folder's targets.

The targets come from the file CMake writes at configure time
(fx_targets.txt in a build folder, cmake/FxTargetGraph.cmake); without
--targets the tree is configured in a scratch folder first, with the tests,
benchmarks and fuzz targets on, so that every target is seen.

Run from anywhere: check_layers.py [TREE] [--targets BUILD/fx_targets.txt]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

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


def read_targets(path):
    """The targets CMake wrote: {name: (type, folder, [what it links])}. The
    dependencies of add_dependencies are left out: they order the build (a
    test runs the tool it depends on) and are no use of code."""
    targets = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5:
                sys.exit(f"{path}: expected five tab-separated fields in: {line.strip()}")
            name, kind, folder, links, depends = fields
            edges = []
            for item in links.split(";") if links else []:
                match = re.fullmatch(r"\$<LINK_ONLY:([^$<>]+)>", item)
                edges.append(match.group(1) if match else item)
            targets[name] = (kind, folder, list(dict.fromkeys(edges)))
    return targets


def configured_targets(tree):
    """Configures the tree in a scratch folder and reads the targets it made."""
    scratch = tempfile.mkdtemp(prefix="check-layers-")
    try:
        command = ["cmake", "-S", tree, "-B", scratch, "-DFX_BUILD_TESTS=ON", "-DFX_BUILD_BENCH=ON",
                   "-DFX_BUILD_FUZZ=ON"]
        if shutil.which("ninja"):
            command += ["-G", "Ninja"]  # the presets' generator, so no other build tool is needed
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            sys.exit(f"check_layers: cannot configure the tree to read its targets:\n{run.stdout}")
        return read_targets(os.path.join(scratch, "fx_targets.txt"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def check_links(targets, uses, order, reach, used):
    """Problems with the links between the tree's own targets; adds each
    (folder, used folder) pair that a link makes real to 'used'."""
    problems = []
    groups = {os.path.dirname(f) for f in order if os.path.dirname(f)} - set(order)

    def layer_of(name):
        kind, folder, _ = targets[name]
        if os.path.isabs(folder):
            return None  # made outside the tree: a library we only use
        owner = folder_of(folder, order)
        if owner is None and folder in groups:
            return folder
        return owner

    for name, (kind, folder, edges) in sorted(targets.items()):
        if os.path.isabs(folder) or kind == "UTILITY":
            continue  # made outside the tree, or a custom target, which links nothing
        source = layer_of(name)
        where = f"{folder}/CMakeLists.txt: {name} links"
        if source is None:
            problems.append(f"{folder}/CMakeLists.txt: {name} is made in {folder or 'the top folder'}, "
                            "which layers.txt does not list")
            continue
        for edge in edges:
            if edge not in targets or "$<" in edge:
                continue  # a system library, a flag or a condition
            owner = layer_of(edge)
            if owner is None or owner == source:
                continue
            if source in groups:
                if owner.startswith(source + "/"):
                    continue
                problems.append(f"{where} {edge}: {source} makes its library of its own folders, not of {owner}")
                continue
            if owner in groups:
                owner = next(f for f in order if f.startswith(owner + "/"))  # the group's lowest folder
            if owner == source:
                continue
            used.add((source, owner))
            if owner in reach[source]:
                continue
            if source in reach[owner]:
                problems.append(f"{where} {edge}: closes a circle: {owner} may use {source}, "
                                f"so {source} may not use {owner}")
            else:
                problems.append(f"{where} {edge}: runs against the order: {source} may not use {owner} (layers.txt)")
    return problems


def main():
    parser = argparse.ArgumentParser(description="Holds includes and CMake links to layers.txt.")
    parser.add_argument("tree", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--targets", help="the fx_targets.txt of a configured build (default: configure one)")
    args = parser.parse_args()
    tree = os.path.abspath(args.tree)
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

    used = set()  # (folder, folder it uses) pairs that an include or a link makes real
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
            used.add((source, owner))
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

    targets = read_targets(args.targets) if args.targets else configured_targets(tree)
    problems += check_links(targets, uses, order, reach, used)
    # A build configured without some folders' targets (the fuzz targets, a
    # Windows build's layer) cannot tell whether their links are real.
    configured = {folder_of(folder, order) for kind, folder, _ in targets.values() if not os.path.isabs(folder)}
    for folder in order:
        for u in uses[folder]:
            if (folder, u) not in used and (folder in configured or args.targets is None):
                problems.append(f"layers.txt: {folder} uses {u}, but no file of it includes {u} "
                                "and no target of it links one of its targets")

    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    ours = sum(1 for kind, folder, _ in targets.values() if not os.path.isabs(folder) and kind != "UTILITY")
    print(f"check_layers: {len(files)} files and {ours} targets in {len(order)} folders follow layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
