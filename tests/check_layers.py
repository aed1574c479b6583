#!/usr/bin/env python3
"""Every include names its folder from the project root, so a header of any layer could be
reached from any other: this check keeps the arrows of the layers pointing one way. It lists
each include of a layer's sources that reaches a folder the layer may not use, and fails
when there is one. Usage: check_layers.py [PROJECT_ROOT]"""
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

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def wrong_includes(root):
    for layer, allowed in ALLOWED.items():
        for source in sorted((root / layer).rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            own = source.relative_to(root).as_posix()
            own_backend = next((b for b in BACKENDS if own.startswith(b)), None)
            for header in INCLUDE.findall(source.read_text(encoding="utf-8")):
                if not header.startswith(allowed):
                    yield f"{own}: {header} is outside what {layer}/ may use"
                elif layer in ("toolkit", "convert") and header.startswith(BACKENDS) and \
                        not (own_backend and header.startswith(own_backend)):
                    yield f"{own}: {header} is a backend, which only the backend itself and app/ use"


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[1])
    found = list(wrong_includes(root))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
