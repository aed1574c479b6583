#!/usr/bin/env python3
"""Every include names its folder from the project root, so a header of any layer could be
reached from any other: this check keeps the arrows of the layers pointing one way, the
programs of cli/ apart, and the units of every layer free of cycles. It lists each include
of a layer's sources that reaches a folder the layer may not use, or another program's, and
each cycle of units that include each other, and fails when there is one.
Usage: check_layers.py [PROJECT_ROOT]"""
import re
import sys
from pathlib import Path

# The folders whose headers each layer's sources may include, its own among them.
ALLOWED = {
    "vbf": ("vbf/",),
    "cli": ("cli/", "vbf/"),
    "convert": ("convert/", "vbf/", "toolkit/"),
    "toolkit": ("toolkit/",),
    "app": ("app/", "convert/", "vbf/", "toolkit/"),
}
# The toolkit's core knows no backend; each backend knows the core and itself.
BACKENDS = ("toolkit/console/", "toolkit/win32/")
# Inside vbf/: the other folders whose headers each folder's sources may include ("vbf" is the
# root's files, the words that the folders share). A folder always uses its own headers; one
# not listed here uses nothing else, and nothing uses it.
VBF_FOLDERS = {
    "vbf": (),
    "vbf/platform": ("vbf",),
    "vbf/codecs": ("vbf",),
    "vbf/format": ("vbf", "vbf/codecs", "vbf/platform"),
    "vbf/check": ("vbf", "vbf/codecs", "vbf/format", "vbf/platform"),
    "vbf/readers": (),
    "vbf/writers": ("vbf", "vbf/format", "vbf/platform"),
    "vbf/handlers": ("vbf", "vbf/format", "vbf/platform", "vbf/writers"),
}

# Within cli/, each program keeps to its own folder and the common one: a program's sources
# include of cli/ only their own headers and cli/common/'s, which include no program's.
CLI_COMMON = "cli/common/"

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def sources(root):
    """Each source of the layers: its layer, its path from the root, and the headers it includes."""
    for layer in ALLOWED:
        for source in sorted((root / layer).rglob("*")):
            if source.suffix in (".h", ".cpp"):
                yield layer, source.relative_to(root).as_posix(), INCLUDE.findall(source.read_text(encoding="utf-8"))


def wrong_includes(found):
    for layer, own, headers in found:
        own_backend = next((b for b in BACKENDS if own.startswith(b)), None)
        for header in headers:
            if not header.startswith(ALLOWED[layer]):
                yield f"{own}: {header} is outside what {layer}/ may use"
            elif layer in ("toolkit", "convert") and header.startswith(BACKENDS) and \
                    not (own_backend and header.startswith(own_backend)):
                yield f"{own}: {header} is a backend, which only the backend itself and app/ use"


def wrong_vbf_includes(found):
    for layer, own, headers in found:
        if layer != "vbf":
            continue
        folder = own.rsplit("/", 1)[0]
        name = "vbf/'s root" if folder == "vbf" else folder + "/"
        for header in headers:
            used = header.rsplit("/", 1)[0]
            if header.startswith("vbf/") and used != folder and used not in VBF_FOLDERS.get(folder, ()):
                yield f"{own}: {header} is outside what {name} may use"


def cli_folder(path):
    """The folder of cli/ that a source is in (cli/vbf2bin/), or None for one outside them."""
    parts = path.split("/")
    return "/".join(parts[:2]) + "/" if parts[0] == "cli" and len(parts) > 2 else None


def crossed_programs(found):
    for _, own, headers in found:
        folder = cli_folder(own)
        for header in headers:
            if folder is None or not header.startswith("cli/") or header.startswith((folder, CLI_COMMON)):
                continue
            if folder == CLI_COMMON:
                yield f"{own}: {header} is a program's own, which {CLI_COMMON} may not use"
            else:
                yield f"{own}: {header} is another program's, which {folder} may not use ({CLI_COMMON} it may)"


def unit_of(path):
    """The unit a source belongs to: a header and the .cpp of its name beside it (cli/Messages)."""
    return path.rsplit(".", 1)[0]


def unit_cycles(found):
    """A unit depends on another when its header or its .cpp includes the other's header. Each
    include that leads back to a unit still on the path being followed closes a cycle, so that
    every group of units that depend on each other shows at least one."""
    headers = {own for _, own, _ in found if own.endswith(".h")}
    depends = {}  # unit: {unit it depends on: the first include that makes it}
    for _, own, included in found:
        for header in included:
            if header in headers and unit_of(header) != unit_of(own):
                depends.setdefault(unit_of(own), {}).setdefault(unit_of(header), f"{own} includes {header}")

    path, steps, done = [], [], set()

    def follow(unit):
        path.append(unit)
        for other, step in depends.get(unit, {}).items():
            steps.append(step)
            if other in path:
                start = path.index(other)
                yield f"{' -> '.join(path[start:] + [other])}: a cycle of units ({'; '.join(steps[start:])})"
            elif other not in done:
                yield from follow(other)
            steps.pop()
        path.pop()
        done.add(unit)

    for unit in sorted(depends):
        if unit not in done:
            yield from follow(unit)


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[1])
    found = list(sources(root))
    problems = list(wrong_includes(found)) + list(wrong_vbf_includes(found)) + list(unit_cycles(found))
    problems += crossed_programs(found)
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
