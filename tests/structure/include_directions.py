#!/usr/bin/env python3
"""Checks that every project include points down the layers: a file may include its own layer
and the layers below it, never one above, and a controller folder never includes a sibling
one. The table below is the one place the layers and their order are written down; the
build's libraries follow it, a folder a layer.

Usage: include_directions.py [--root DIR]   exit 0 when every include is allowed, 1 otherwise,
printing one line per fault as FILE:LINE: what."""

import argparse
import os
import re
import sys

# (layer, the files it holds as path prefixes, the layers directly below it). A file belongs to
# the layer with the longest matching prefix; what a layer may include is itself and everything
# reachable down its "below" lists.
LAYERS = [
    ("random", ["platform/random/"], []),
    ("platform core", ["platform/core/"], []),
    ("tween", ["platform/tween/"], ["platform core"]),
    ("ui", ["platform/ui/"], ["tween", "platform core"]),
    ("store", ["platform/store/"], ["platform core"]),
    ("api model", ["api/"], []),
    ("backend interface", ["platform/backend/"], ["api model"]),
    ("http client", ["platform/http/"], ["backend interface", "platform core"]),
    ("ads client", ["platform/ads/"], ["platform core"]),
    ("sdl", ["platform/sdl/"], ["ui", "platform core"]),
    ("headless", ["platform/headless/"], ["ui", "platform core"]),
    ("web", ["platform/web/"], ["sdl", "http client", "store"]),
    # The rules engine: the standard library and random numbers only; it reports outcomes and
    # logs nothing, so the server and the browser replay it as the game plays it.
    ("rules", ["board/rules/"], ["random"]),
    ("content", ["content/"], ["rules", "platform core"]),
    ("localisation", ["localisation/"], ["content", "ui", "platform core"]),
    ("save data", ["savedata/"], ["store", "platform core"]),
    ("shell kit", ["kit/"], ["ui", "localisation", "save data"]),
    # What the scene hands every controller: services, content, layers, shell controls, saved
    # state, the hub's face toward the controllers and the interfaces they call one another by.
    ("context", ["context/"], ["shell kit", "content", "rules", "ui", "store", "random", "api model"]),
    # The controller folders, siblings on one level: each includes the context and what lies
    # below it, never another controller folder (SIBLING_CONTROLLERS).
    ("board", ["board/"], ["context"]),
    ("book", ["book/"], ["context"]),
    ("pet", ["pet/"], ["context"]),
    ("online", ["online/"], ["context", "backend interface"]),
    ("ads", ["ads/"], ["context", "ads client"]),
    ("shell", ["shell/"], ["context"]),
    # The hub that wires the controllers, the scene that owns them, the loop and the shared start-up.
    ("game", ["game/"], ["board", "book", "pet", "online", "ads", "shell"]),
    # The online service: a folder a layer, each one library; the two database engines are
    # libraries of their own within storage, so the game links SQLite's alone.
    ("server core", ["server/core/"], ["api model", "content", "platform core"]),
    ("storage", ["server/storage/"], ["server core", "platform core"]),
    ("sqlite storage", ["server/storage/sqlite/"], ["storage"]),
    ("postgres storage", ["server/storage/postgres/"], ["storage"]),
    ("service", ["server/service/"], ["storage", "rules", "api model"]),
    ("web root", ["server/web/"], ["server core", "content"]),
    ("front end", ["server/http/"], ["service", "web root"]),
    # What only the standalone server links: its binary and the opener that knows PostgreSQL.
    ("server binary", ["server/"], ["front end", "sqlite storage", "postgres storage"]),
    ("desktop game binary", ["app/"],
     ["game", "sdl", "headless", "http client", "store", "front end", "sqlite storage"]),
    ("web game binary", ["app/web_main.cpp"], ["game", "web"]),
    ("art generator", ["tools/artgen/"], ["content"]),
    ("sound generator", ["tools/soundgen/"], []),
    ("simulator", ["tools/sim/"], ["rules"]),
    # The tests' online service and dummy-driver window, with which the benchmarks drive the game too.
    ("test doubles", ["tests/fixtures/fake_backend.h", "tests/fixtures/sdl_test_window."], ["backend interface", "sdl"]),
    ("benchmarks", ["bench/"], ["server binary", "desktop game binary", "art generator", "simulator", "test doubles"]),
    ("tests", ["tests/"], ["benchmarks", "web game binary", "sound generator"]),
]

# Controller folders stand side by side; one that needs another calls an interface of the
# context layer that the other implements.
SIBLING_CONTROLLERS = {"board", "book", "pet", "online", "ads", "shell"}

SOURCE_SUFFIXES = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    best = None
    for name, prefixes, _ in LAYERS:
        for prefix in prefixes:
            if path.startswith(prefix) and (best is None or len(prefix) > len(best[1])):
                best = (name, prefix)
    return best[0] if best else None


def reachable():
    below = {name: set(lower) for name, _, lower in LAYERS}
    allowed = {}
    for name in below:
        seen, todo = {name}, list(below[name])
        while todo:
            layer = todo.pop()
            if layer not in seen:
                seen.add(layer)
                todo.extend(below[layer])
        allowed[name] = seen
    return allowed


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        subfolders[:] = sorted(d for d in subfolders
                               if not d.startswith(".") and not (relative == "." and d.startswith("build")))
        for file in sorted(files):
            if file.endswith(SOURCE_SUFFIXES):
                yield os.path.normpath(os.path.join(relative, file)).replace(os.sep, "/")


def faults(root):
    allowed = reachable()
    files = set(source_files(root))
    found = []
    for path in sorted(files):
        layer = layer_of(path)
        if layer is None:
            found.append(f"{path}:1: the file is in no layer of the table in {os.path.basename(__file__)}")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if "/" not in target:
                    target = os.path.normpath(os.path.join(os.path.dirname(path), target)).replace(os.sep, "/")
                if target not in files:
                    found.append(f"{path}:{number}: includes \"{match.group(1)}\", which is not in the tree")
                    continue
                target_layer = layer_of(target)
                if layer in SIBLING_CONTROLLERS and target_layer in SIBLING_CONTROLLERS and target_layer != layer:
                    found.append(f"{path}:{number}: controller folder {layer} may not include its sibling {target}")
                elif target_layer not in allowed[layer]:
                    found.append(f"{path}:{number}: {layer} may not include {target} ({target_layer})")
    return found, len(files)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    root = os.path.abspath(parser.parse_args().root)
    found, count = faults(root)
    for fault in found:
        print(fault)
    print(f"include directions: {count} files, {len(found)} faults")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
