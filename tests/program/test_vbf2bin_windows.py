#!/usr/bin/env python3
"""vbf2bin.exe under Wine: file names that no ANSI code page holds whole (the files are found,
the outputs carry the names, and the messages read correctly), * and ? in file names, which
the program expands itself on Windows, and one conversion to each format from each kind of
stored data.
Usage: test_vbf2bin_windows.py EMULATOR VBF2BIN_EXE [unittest options]"""
import lzma
import os
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

import support
import vbfgen

COMMAND = None  # the emulator and the program, from the command line

BLOCKS = [(0x10, b"\x01\x02\x03")]


class ProgramTest(support.ProgramTest):
    """Runs the program in a scratch folder of its own."""
    PREFIX = "vbf2bin-windows-"
    TIMEOUT = 120
    WINDOWS_LINE_ENDS = True

    def run_program(self, *args):
        return self.run_command(COMMAND, *args)


class UnicodeNamesTest(ProgramTest):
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

    def test_a_name_that_starts_with_a_slash_is_a_file(self):
        """As MSYS and Cygwin shells pass paths: "/..." is a file's name, not an option."""
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
        (self.dir / "out").mkdir()
        status, out, err = self.run_program("-o", "out", str(self.dir / "ecu.vbf"))
        self.assertEqual((status, err), (0, ""))
        self.assertEqual((self.dir / "out" / "ecu.bin").read_bytes(), support.image_of(BLOCKS))

    def test_a_missing_file_is_named_in_the_message(self):
        status, out, err = self.run_program("нет.vbf")
        self.assertEqual((status, out), (1, ""))
        self.assertTrue(err.startswith("vbf2bin: нет.vbf: cannot open: "), err)


# A folder to expand patterns in: the files a, B, c, ab and -x (.vbf), a file of another
# kind, a folder whose name matches *.vbf, and files in subfolders.
PATTERN_FILES = ("a.vbf", "B.vbf", "c.vbf", "ab.vbf", "-x.vbf", "notes.txt", "sub/d.vbf", "sub/e.vbf",
                 "Прошивки/блок.vbf")
PATTERN_FOLDERS = ("dir.vbf", "sub", "out", "Прошивки")


def converted(*pairs):
    """The lines that report each (input, output) converted."""
    return "".join(f"{file} -> {output} (19 bytes)\n" for file, output in pairs)


class PatternsTest(ProgramTest):
    def new_folder(self):
        """A folder of its own for each case, so that no case sees another's outputs."""
        super().new_folder()
        for folder in PATTERN_FOLDERS:
            (self.dir / folder).mkdir()
        for name in PATTERN_FILES:
            (self.dir / name).write_bytes(vbfgen.vbf(BLOCKS))

    def test_each_file_that_a_pattern_matches_converts_in_name_order(self):
        for args, out in (
            # Case-insensitive order; the folder dir.vbf, and notes.txt, left out; a name that
            # would read as an option is given with its folder.
            (["*.vbf"], converted((".\\-x.vbf", "-x.bin"), ("a.vbf", "a.bin"), ("ab.vbf", "ab.bin"),
                                  ("B.vbf", "B.bin"), ("c.vbf", "c.bin"))),
            (["?.vbf"], converted(("a.vbf", "a.bin"), ("B.vbf", "B.bin"), ("c.vbf", "c.bin"))),
            # The folder as typed before each match, among files given by name.
            (["c.vbf", "sub/*.vbf"], converted(("c.vbf", "c.bin"), ("sub/d.vbf", "d.bin"), ("sub/e.vbf", "e.bin"))),
            (["sub\\e*"], converted(("sub\\e.vbf", "e.bin"))),
            (["Прошивки/*"], converted(("Прошивки/блок.vbf", "блок.bin"))),
            # Options' values are not files, the files after them are.
            (["-o", "out", "?.vbf"], converted(("a.vbf", "out\\a.bin"), ("B.vbf", "out\\B.bin"),
                                               ("c.vbf", "out\\c.bin"))),
            (["-O", "one.bin", "a?.vbf"], converted(("ab.vbf", "one.bin"))),
            (["--no-verify", "--", "?b.vbf"], converted(("ab.vbf", "ab.bin"))),
        ):
            with self.subTest(args=args):
                self.new_folder()
                status, got, err = self.run_program(*args)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(got, out)

    def test_a_pattern_that_names_no_file_fails_and_the_other_files_convert(self):
        for args, complaint, out in (
            (["*.hex", "a.vbf"], "*.hex: no file matches this pattern", converted(("a.vbf", "a.bin"))),
            # Only folders match, "." and ".." among them.
            (["a.vbf", "dir.vbf/*"], "dir.vbf/*: no file matches this pattern", converted(("a.vbf", "a.bin"))),
            # Nothing else on the command line: no usage message either.
            (["*.hex"], "*.hex: no file matches this pattern", ""),
            (["nowhere/*.vbf", "a.vbf"], "nowhere/*.vbf: cannot search its folder: ",
             converted(("a.vbf", "a.bin"))),
            (["s*/d.vbf", "a.vbf"], "s*/d.vbf: only the file name may hold * or ?, not a folder\n",
             converted(("a.vbf", "a.bin"))),
        ):
            with self.subTest(args=args):
                self.new_folder()
                status, got, err = self.run_program(*args)
                self.assertEqual((status, got), (1, out))
                self.assertTrue(err.startswith("vbf2bin: " + complaint), err)
                self.assertEqual(err.count("\n"), 1, err)

    def test_an_option_value_is_passed_as_typed(self):
        # Each value, expanded, would match nothing and be reported so; as typed, it is refused
        # for what it is.
        for args, value in (
            (["-O", "out*.bin", "a.vbf"], "out*.bin"),
            (["--output", "?.bin", "a.vbf"], "?.bin"),
            (["-o", "?ub", "a.vbf"], "?ub"),
            (["--output-dir", "o*", "a.vbf"], "o*"),
            (["-f", "i*", "a.vbf"], "i*"),
            (["--format", "?hex", "a.vbf"], "?hex"),
            (["--fill", "0x*", "a.vbf"], "0x*"),
            (["-f", "ihex", "--line-bytes", "1?", "a.vbf"], "1?"),
            (["--memory-limit", "1?", "a.vbf"], "1?"),
            (["--public-key", "k*.pem", "a.vbf"], "k*.pem"),
        ):
            with self.subTest(args=args):
                self.new_folder()
                status, got, err = self.run_program(*args)
                self.assertNotEqual(status, 0)
                self.assertNotIn("no file matches", err)
                self.assertIn(value, err)


def read_back(path, kind, low):
    """The data of an Intel HEX (`kind` -intel) or S-record (-motorola) file from address `low`
    on, as srec_cat reads it."""
    back = path.with_name(path.name + ".back")
    subprocess.run(["srec_cat", str(path), kind, "-offset", f"-{low:#x}", "-o", str(back), "-binary"],
                   check=True, capture_output=True)
    return back.read_bytes()


class ConversionsTest(ProgramTest):
    """Each output format from each kind of stored data, as the Windows program writes them."""
    LOW = 0x08000000
    BLOCKS = [(0x08000400, b"Calibration " * 40 + bytes(range(256))), (0x08000000, bytes(range(256)) * 3)]
    DATA_FORMATS = {
        "stored": (0x00, lambda data: data),
        "LZSS": (0x10, support.lzss),
        "LZMA in .xz": (0x20, lambda data: lzma.compress(data, format=lzma.FORMAT_XZ)),
        "LZMA in .lzma": (0x20, lambda data: lzma.compress(data, format=lzma.FORMAT_ALONE)),
    }

    def memory(self, blocks, gap=0x00):
        """The bytes from LOW to the end of the highest block, `gap` between blocks."""
        memory = bytearray([gap]) * (max(address + len(data) for address, data in blocks) - self.LOW)
        for address, data in blocks:
            memory[address - self.LOW:address - self.LOW + len(data)] = data
        return bytes(memory)

    def read_files(self, *names):
        """The memory that files named like `ecu_08000400.bin` (the address last) hold."""
        return self.memory([(int(Path(name).stem[-8:], 16), (self.dir / name).read_bytes()) for name in names])

    def test_every_format_from_every_data_format(self):
        if not shutil.which("srec_cat"):
            self.skipTest("srec_cat (Debian's srecord) reads the formats back")
        # What each format wrote, read back as memory from LOW on, and the byte of its gaps.
        formats = {
            "image": (lambda: (self.dir / "ecu.bin").read_bytes()[self.LOW & 0xFFFFFF:], 0x00),
            "bin": (lambda: (self.dir / "ecu.bin").read_bytes(), 0xFF),
            "ihex": (lambda: read_back(self.dir / "ecu.hex", "-intel", self.LOW), 0x00),
            "srec": (lambda: read_back(self.dir / "ecu.srec", "-motorola", self.LOW), 0x00),
            "split": (lambda: self.read_files("ecu_08000000.bin", "ecu_08000400.bin"), 0x00),
            "unpack": (lambda: self.read_files("ecu/01_08000400.bin", "ecu/02_08000000.bin"), 0x00),
        }
        for data_format, (identifier, store) in self.DATA_FORMATS.items():
            for fmt, (written, gap) in formats.items():
                with self.subTest(data_format=data_format, format=fmt):
                    self.new_folder()
                    (self.dir / "ecu.vbf").write_bytes(support.compressed_vbf(self.BLOCKS, identifier, store))
                    status, out, err = self.run_program("-f", fmt, "ecu.vbf")
                    self.assertEqual((status, err), (0, ""))
                    self.assertTrue(out.startswith("ecu.vbf -> "), out)
                    self.assertTrue(written() == self.memory(self.BLOCKS, gap), f"{fmt} from {data_format} differs")

if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    COMMAND = [os.path.abspath(sys.argv.pop(1)), os.path.abspath(sys.argv.pop(1))]
    unittest.main()
