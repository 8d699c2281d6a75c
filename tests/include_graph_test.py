#!/usr/bin/env python3
"""The folders' include graph, as doc/layout.md describes it: no cycle,
no include of a folder that the layout lists after the including one
(the folders are listed lower ones first), and requests/ including
nothing of the program's but the instant and day counts of timescale/.

  tests/include_graph_test.py SOURCE_DIR
"""
import os
import re
import sys

# Folders beside the sources, not libraries of the program.
BESIDE = {"tests", "bench", "doc", "tools"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_/.]+)"')


def folders_of(root):
    """The libraries' folders: a CMakeLists.txt and sources of their own, at
    the top or one level down ("classic/orbit")."""
    found = []
    for top in sorted(os.listdir(root)):
        if top in BESIDE or top.startswith(".") or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder in [top] + [f"{top}/{d}" for d in sorted(os.listdir(os.path.join(root, top)))]:
            path = os.path.join(root, folder)
            if os.path.isfile(os.path.join(path, "CMakeLists.txt")) and any(
                    n.endswith((".h", ".cpp")) for n in os.listdir(path)):
                found.append(folder)
    return found


def folder_of(include, folders):
    """The folder an include path ("classic/orbit/orbit_types.h") names, or None."""
    parts = include.split("/")
    for length in (2, 1):
        if len(parts) > length and "/".join(parts[:length]) in folders:
            return "/".join(parts[:length])
    return None


def include_graph(root, folders):
    """Folder -> {included folder: a file and line that includes it}."""
    graph = {f: {} for f in folders}
    for folder in folders:
        for path, subfolders, names in os.walk(os.path.join(root, folder)):
            # A folder below that is a library of its own is read as itself.
            subfolders[:] = sorted(d for d in subfolders
                                   if os.path.relpath(os.path.join(path, d), root) not in graph)
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.join(path, name)
                with open(file, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        m = INCLUDE.match(line)
                        other = folder_of(m.group(1), graph) if m else None
                        if other and other != folder:
                            graph[folder].setdefault(other, f"{os.path.relpath(file, root)}:{number}")
    return graph


def layout_order(root, folders):
    """The folders in the order doc/layout.md's list of folders names them."""
    with open(os.path.join(root, "doc", "layout.md"), encoding="utf-8") as text:
        doc = text.read()
    start = doc.index("## The folders")
    section = doc[start:doc.index("\n## ", start + 1)]
    order = []
    for name in re.findall(r"`([A-Za-z0-9_/]+)/`", section):
        if name in folders and name not in order:
            order.append(name)
    return order


def cycle_in(graph):
    """A cycle of folders as a list (its first folder again at its end), or None."""
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for below in sorted(graph[folder]):
            if state.get(below) == "open":
                return path[path.index(below):] + [below]
            if below not in state:
                found = visit(below, path + [below])
                if found:
                    return found
        state[folder] = "done"
        return None

    for folder in sorted(graph):
        if folder not in state:
            found = visit(folder, [folder])
            if found:
                return found
    return None


def problems(root):
    folders = folders_of(root)
    graph = include_graph(root, folders)
    found = []
    cycle = cycle_in(graph)
    if cycle:
        found.append("a cycle of includes: " + " -> ".join(cycle))
    order = layout_order(root, folders)
    for folder in folders:
        if folder not in order:
            found.append(f"doc/layout.md does not list {folder}/")
    position = {f: i for i, f in enumerate(order)}
    for folder, below in sorted(graph.items()):
        for other, where in sorted(below.items()):
            if folder in position and other in position and position[other] > position[folder]:
                found.append(f"{where}: {folder}/ includes {other}/, which doc/layout.md lists after it")
    for other, where in sorted(graph.get("requests", {}).items()):
        if other != "timescale":
            found.append(f"{where}: requests/ includes {other}/ (its settings are plain data alone)")
    return found


def self_test():
    """The checks find what they are for, on a graph made up here."""
    assert cycle_in({"a": {"b": ""}, "b": {"c": ""}, "c": {"a": ""}}) == ["a", "b", "c", "a"]
    assert cycle_in({"a": {"b": ""}, "b": {}, "c": {"a": "", "b": ""}}) is None


if __name__ == "__main__":
    self_test()
    found = problems(sys.argv[1])
    for line in found:
        print(line)
    sys.exit(1 if found else 0)
