#!/usr/bin/env python3
"""check_layers.py on small trees of its own: a cycle of units fails the check and is named
with the includes that make it, in a folder and across subfolders; includes that only meet
again (one header reached two ways, a .cpp including its own header) pass. Inside vbf/, an
include against the arrows of its folders fails, named; those along them pass. A program of
cli/ that includes another's headers, or cli/common/ one of a program's, fails it."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent / "check_layers.py"

# Each case: its files ({path: the headers it includes}) and the lines the check prints.
CASES = {
    "the programs of cli/ through each other's headers, and the common folder through one": (
        {"cli/vbf2bin/main.cpp": ["cli/vbf2bin/Options.h", "cli/common/Reporter.h", "cli/vbfpack/Repack.h"],
         "cli/vbf2bin/Options.h": ["vbf/Status.h"],
         "cli/vbfpack/Repack.h": ["cli/common/Reporter.h"],
         "cli/vbfpack/Repack.cpp": ["cli/vbfpack/Repack.h", "cli/vbf2bin/Options.h"],
         "cli/common/Reporter.h": [], "cli/common/Reporter.cpp": ["cli/common/Reporter.h", "cli/vbf2bin/Options.h"],
         "vbf/Status.h": []},
        ["cli/common/Reporter.cpp: cli/vbf2bin/Options.h is a program's own, which cli/common/ may not use",
         "cli/vbf2bin/main.cpp: cli/vbfpack/Repack.h is another program's, which cli/vbf2bin/ may not use "
         "(cli/common/ it may)",
         "cli/vbfpack/Repack.cpp: cli/vbf2bin/Options.h is another program's, which cli/vbfpack/ may not use "
         "(cli/common/ it may)"]),
    "two units, through a header and a .cpp": (
        {"cli/A.h": ["cli/B.h"], "cli/A.cpp": ["cli/A.h"], "cli/B.h": [], "cli/B.cpp": ["cli/B.h", "cli/A.h"]},
        ["cli/A -> cli/B -> cli/A: a cycle of units (cli/A.h includes cli/B.h; cli/B.cpp includes cli/A.h)"]),
    "three units across subfolders, behind a unit outside the cycle": (
        {"app/Top.h": ["app/x/A.h"], "app/x/A.h": ["app/y/B.h"], "app/y/B.cpp": ["app/x/C.h"],
         "app/y/B.h": [], "app/x/C.h": ["app/x/A.h"]},
        ["app/x/A -> app/y/B -> app/x/C -> app/x/A: a cycle of units "
         "(app/x/A.h includes app/y/B.h; app/y/B.cpp includes app/x/C.h; app/x/C.h includes app/x/A.h)"]),
    "vbf/'s folders, a folder and the root using what they may not": (
        {"vbf/Status.h": [], "vbf/Words.h": ["vbf/Status.h", "vbf/platform/Files.h"], "vbf/platform/Files.h": [],
         "vbf/codecs/Decoder.h": ["vbf/Status.h"], "vbf/writers/Writer.h": ["vbf/Status.h"],
         "vbf/handlers/Handler.h": ["vbf/writers/Writer.h"],
         "vbf/format/Reader.h": ["vbf/Status.h", "vbf/codecs/Decoder.h", "vbf/handlers/Handler.h"]},
        ["vbf/Words.h: vbf/platform/Files.h is outside what vbf/'s root may use",
         "vbf/format/Reader.h: vbf/handlers/Handler.h is outside what vbf/format/ may use"]),
    "a header reached two ways": (
        {"app/A.h": ["app/B.h"], "app/A.cpp": ["app/A.h", "app/B.h", "app/C.h"], "app/B.h": ["app/C.h"],
         "app/B.cpp": ["app/B.h"], "app/C.h": []},
        []),
}


class UnitCycleTest(unittest.TestCase):
    def test_cases(self):
        for name, (files, expected) in CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for path, headers in files.items():
                    (Path(root) / path).parent.mkdir(parents=True, exist_ok=True)
                    (Path(root) / path).write_text("".join(f'#include "{h}"\n' for h in headers))
                done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
                self.assertEqual((done.returncode, done.stdout.splitlines()), (1 if expected else 0, expected))


if __name__ == "__main__":
    unittest.main()
