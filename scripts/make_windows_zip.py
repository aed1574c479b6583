#!/usr/bin/env python3
"""Makes the Windows zip: a folder tessarin-<version>/ of the three programs, stripped, and
README.txt and LICENSE.txt with Windows line ends, so that Notepad shows them as written.
usage: make_windows_zip.py --version V --programs BUILD_DIR --readme FILE --licence FILE --output ZIP"""
import argparse
import subprocess
import tempfile
import zipfile
from pathlib import Path

PROGRAMS = ("tessarin.exe", "vbf2bin.exe", "vbfpack.exe")
STRIP = "i686-w64-mingw32-strip"


def text_for_windows(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--version", "--programs", "--readme", "--licence", "--output"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    folder = f"tessarin-{args.version}"
    output = Path(args.output)
    partial = output.with_name(output.name + ".part")
    try:
        with tempfile.TemporaryDirectory() as scratch, zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as archive:
            for program in PROGRAMS:
                stripped = Path(scratch) / program
                subprocess.run([STRIP, "-o", stripped, Path(args.programs) / program], check=True)
                archive.write(stripped, f"{folder}/{program}")
            readme = Path(args.readme).read_text(encoding="utf-8").replace("@VERSION@", args.version)
            archive.writestr(f"{folder}/README.txt", text_for_windows(readme))
            archive.writestr(f"{folder}/LICENSE.txt", text_for_windows(Path(args.licence).read_text(encoding="utf-8")))
        partial.replace(output)
    finally:
        partial.unlink(missing_ok=True)


if __name__ == "__main__":
    main()
