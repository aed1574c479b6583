#!/usr/bin/env python3
"""check_layers.py on small trees of its own: a cycle of units fails the check and is named
with the includes that make it, in a folder and across subfolders; includes that only meet
again (one header reached two ways, a .cpp including its own header) pass; a program of cli/
that includes another's headers, or cli/common/ one of a program's, fails it."""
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
        {"vbf/Top.h": ["vbf/x/A.h"], "vbf/x/A.h": ["vbf/y/B.h"], "vbf/y/B.cpp": ["vbf/x/C.h"],
         "vbf/y/B.h": [], "vbf/x/C.h": ["vbf/x/A.h"]},
        ["vbf/x/A -> vbf/y/B -> vbf/x/C -> vbf/x/A: a cycle of units "
         "(vbf/x/A.h includes vbf/y/B.h; vbf/y/B.cpp includes vbf/x/C.h; vbf/x/C.h includes vbf/x/A.h)"]),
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
