#!/usr/bin/env python3
"""Checks that every include points down the layers and that every file is built.

The layer of a source file is the library whose list in src/**/CMakeLists.txt names it:
    vantro_domain < vantro_core < vantro_data < vantro_logic < vantro_ui < vantro_app (and main.cpp).
A file may include files of its own layer and of the layers below it. Besides:
  - every .h/.cpp under src/ is listed exactly once, and every listed file exists;
  - each top folder holds only its layers (core/ never the composition root, domain/ only the domain);
  - the domain and the base see no JSON or SQLite library, nothing below the widgets sees QtWidgets;
  - every .cpp under tests/ and bench/ is named by a CMakeLists.txt there.
Prints one line per fault ("path:line: ...") and exits 1 when there is any.
Usage: check_layers.py [--root <checkout>]
"""

import argparse
import re
import sys
from pathlib import Path

LAYERS = ["domain", "core", "data", "logic", "ui", "app"]
TARGET_LAYER = {f"vantro_{name}": name for name in LAYERS}
TARGET_LAYER["vantro"] = "app"

FOLDER_LAYERS = {
    "domain": {"domain"},
    "core": {"core", "logic", "ui"},
    "data": {"data"},
    "presentation": {"logic", "ui"},
    "app": {"app"},
}

# Libraries a layer may not reach even through a system include path, by include prefix.
FORBIDDEN_SYSTEM = [
    ({"domain", "core"}, ("nlohmann/", "SQLiteCpp/", "qrcodegen")),
    ({"domain", "core", "data"}, ("qrcodegen",)),
    ({"domain", "core", "data", "logic"}, ("QtWidgets/", "QtPrintSupport/", "QtSvg/", "QtSvgWidgets/")),
]

SOURCES_RE = re.compile(r"target_sources\(\s*(\w+)\s+(?:PRIVATE|PUBLIC|INTERFACE)([^)]*)\)", re.S)
EXECUTABLE_RE = re.compile(r"add_executable\(\s*(\w+)([^)]*)\)", re.S)
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def listed_sources(src: Path, faults: list) -> dict:
    """Maps each listed file (relative to src/) to its layer."""
    layers = {}
    for cmake in sorted(src.rglob("CMakeLists.txt")):
        text = cmake.read_text(encoding="utf-8")
        blocks = [(m.group(1), m.group(2), m.start()) for m in SOURCES_RE.finditer(text)]
        blocks += [(m.group(1), m.group(2), m.start()) for m in EXECUTABLE_RE.finditer(text)]
        for target, body, offset in blocks:
            line = text.count("\n", 0, offset) + 1
            where = f"{cmake.relative_to(src.parent)}:{line}"
            if target not in TARGET_LAYER:
                faults.append(f"{where}: {target} is not a layer library")
                continue
            for token in body.split():
                if not token.endswith((".h", ".cpp")):
                    continue
                path = (cmake.parent / token).resolve()
                try:
                    relative = path.relative_to(src.resolve()).as_posix()
                except ValueError:
                    faults.append(f"{where}: {token} lies outside src/")
                    continue
                if not path.is_file():
                    faults.append(f"{where}: {token} does not exist")
                if relative in layers:
                    faults.append(f"{where}: {relative} is listed twice")
                layers[relative] = TARGET_LAYER[target]
    return layers


def check_folders(src: Path, layers: dict, faults: list) -> None:
    on_disk = {p.relative_to(src).as_posix() for p in src.rglob("*") if p.suffix in (".h", ".cpp")}
    for path in sorted(on_disk - layers.keys()):
        faults.append(f"src/{path}: not listed in any CMakeLists.txt, so it is never built")
    for path, layer in sorted(layers.items()):
        allowed = FOLDER_LAYERS.get(path.split("/")[0])
        if allowed is None:
            faults.append(f"src/{path}: folder holds no layer")
        elif layer not in allowed:
            faults.append(f"src/{path}: a {layer} file in a folder that holds {', '.join(sorted(allowed))}")


def check_includes(src: Path, layers: dict, faults: list) -> None:
    rank = {name: index for index, name in enumerate(LAYERS)}
    for path, layer in sorted(layers.items()):
        file = src / path
        if not file.is_file():
            continue
        for number, text in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE_RE.match(text)
            if not match:
                continue
            kind, name = match.groups()
            where = f"src/{path}:{number}"
            if kind == "<":
                for layers_below, prefixes in FORBIDDEN_SYSTEM:
                    if layer in layers_below and name.startswith(prefixes):
                        faults.append(f"{where}: a {layer} file may not include <{name}>: {text.strip()}")
                continue
            target = (src / name) if (src / name).is_file() else (file.parent / name)
            if not target.is_file():
                continue
            included = target.resolve().relative_to(src.resolve()).as_posix()
            other = layers.get(included)
            if other is None:
                continue
            if rank[other] > rank[layer]:
                faults.append(f"{where}: a {layer} file includes a {other} file: {text.strip()}")


def check_named_by_cmake(folder: Path, root: Path, faults: list) -> None:
    if not folder.is_dir():
        return
    named = " ".join(c.read_text(encoding="utf-8") for c in folder.rglob("CMakeLists.txt"))
    for source in sorted(folder.rglob("*.cpp")):
        if not re.search(r"(^|[\s/}])" + re.escape(source.name) + r"(\s|\)|$)", named):
            faults.append(f"{source.relative_to(root)}: not named by any CMakeLists.txt, so it is never built")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent)
    args = parser.parse_args()
    src = args.root / "src"
    faults: list = []
    layers = listed_sources(src, faults)
    check_folders(src, layers, faults)
    check_includes(src, layers, faults)
    for folder in ("tests", "bench"):
        check_named_by_cmake(args.root / folder, args.root, faults)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layers: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print(f"check_layers: {len(layers)} files in {len(LAYERS)} layers, every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
