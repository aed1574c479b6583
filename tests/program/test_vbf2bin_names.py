#!/usr/bin/env python3
"""vbf2bin.exe under Wine with file names that no ANSI code page holds whole: the files are
found, the outputs carry the names, and the messages read correctly.
Usage: test_vbf2bin_names.py EMULATOR VBF2BIN_EXE [unittest options]"""
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import support
import vbfgen

COMMAND = None  # the emulator and the program, from the command line

BLOCKS = [(0x10, b"\x01\x02\x03")]


class UnicodeNamesTest(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="vbf2bin-names-")
        self.addCleanup(scratch.cleanup)
        self.dir = Path(scratch.name)

    def run_program(self, *args):
        done = subprocess.run([*COMMAND, *args], cwd=self.dir, capture_output=True, timeout=120)
        return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")

    def test_cyrillic_and_accented_names(self):
        for folder, name in (("Прошивки", "блок управления.vbf"), ("données", "café crème.vbf")):
            with self.subTest(name=name):
                (self.dir / folder).mkdir()
                (self.dir / folder / name).write_bytes(vbfgen.vbf(BLOCKS))
                stem = name[:-len(".vbf")]
                status, out, err = self.run_program("-o", folder, f"{folder}/{name}")
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(out.strip(), f"{folder}/{name} -> {folder}\\{stem}.bin (19 bytes)")
                self.assertEqual((self.dir / folder / f"{stem}.bin").read_bytes(), support.image_of(BLOCKS))

    def test_a_missing_file_is_named_in_the_message(self):
        status, out, err = self.run_program("нет.vbf")
        self.assertEqual((status, out), (1, ""))
        self.assertTrue(err.startswith("vbf2bin: нет.vbf: cannot open: "), err)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    COMMAND = [os.path.abspath(sys.argv.pop(1)), os.path.abspath(sys.argv.pop(1))]
    unittest.main()
