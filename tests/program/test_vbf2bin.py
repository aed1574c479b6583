#!/usr/bin/env python3
"""vbf2bin as a user or a script meets it: the images it writes, what it prints, its exit
status. Usage: test_vbf2bin.py PATH_TO_VBF2BIN [unittest options]"""
import binascii
import json
import lzma
import os
import re
import shutil
import resource
import signal
import subprocess
import struct
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "examples"))
import vbfgen  # noqa: E402
from support import image_of  # noqa: E402
import support  # noqa: E402

PROGRAM = None  # the program under test, from the command line
SAMPLE = Path(__file__).resolve().parents[2] / "examples" / "sample.vbf"

USAGE = "usage: vbf2bin [-o DIR | -O PATH] [-f FORMAT]"
NO_BLOCKS = "no data block follows the header"


TWO_BLOCKS = [(0x20, b"\x44\x55"), (0x10, b"\x11\x22\x33")]
EMPTY_ON_TOP = [(0x1000, b"abc"), (0x5000, b"")]  # the image reaches the empty block
GOOD = vbfgen.vbf(TWO_BLOCKS)
GOOD_SIZE = len(image_of(TWO_BLOCKS))
HEADER = vbfgen.header(vbfgen.DEFAULT_FIELDS)  # the header of a file without file_checksum


def read_back(path, kind, low):
    """The data of an Intel HEX (`kind` -intel) or S-record (-motorola) file from address `low`
    on, as srec_cat reads it: gaps become zeros."""
    back = path.with_name(path.name + ".back")
    subprocess.run(["srec_cat", str(path), kind, "-offset", f"-{low:#x}", "-o", str(back), "-binary"],
                   check=True, capture_output=True)
    return back.read_bytes()


class ProgramTest(support.ProgramTest):
    """Runs the program in a fresh scratch folder."""
    PREFIX = "vbf2bin-"

    def write(self, name, content):
        path = self.dir / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
        return path

    def run_program(self, *args, **options):
        return self.run_command([PROGRAM], *args, **options)

    def images(self):
        return sorted(str(p.relative_to(self.dir)) for p in self.dir.rglob("*.bin") if p.is_file())


class ConvertTest(ProgramTest):
    def test_files_through_the_program(self):
        # (case, file name, content or None for no file, the image (None: not checked) or the
        # message the file is refused with, warnings)
        high_byte = [(0x80000010, b"\xAA"), (0x00000020, b"\xBB\xCC")]
        overlap = [(0x100, b"\x01\x02\x03\x04"), (0x102, b"\xEE")]
        cut_trailer = HEADER + vbfgen.block(0x10, b"\x77\x88", trailer=b"\x12")
        cases = [
            ("two blocks out of order", "ecu.vbf", GOOD, image_of(TWO_BLOCKS), ""),
            ("the bundled sample", "sample.vbf", SAMPLE.read_bytes(), None, ""),
            ("address top byte dropped", "ecu.vbf", vbfgen.vbf(high_byte), image_of(high_byte), ""),
            ("later block overwrites", "ecu.vbf", vbfgen.vbf(overlap),
             bytes(0x100) + b"\x01\x02\xEE\x04",
             "vbf2bin: ecu.vbf: warning: block 2 at 0x00000102 overlaps block 1 at 0x00000100;"
             " the later block wins\n"),
            ("last trailer cut short", "ecu.vbf", cut_trailer, bytes(0x10) + b"\x77\x88",
             "vbf2bin: ecu.vbf: warning: block 1 at 0x00000010: the file ends inside its trailer; not checked\n"),
            ("missing file", "ecu.vbf", None, "cannot open: No such file or directory", ""),
            ("empty file", "ecu.vbf", b"", "the file is empty", ""),
            ("no header in braces", "ecu.vbf", b"vbf_version = 2.6;\nsw_part_type = EXE;\n}\n",
             "not a VBF file: no header in braces (header { ... }) is found", ""),
            ("braces that never close", "ecu.vbf",
             HEADER.replace(b"erase = {", b"erase = {{") + vbfgen.block(0x10, b"\x77"),
             "not a VBF file: the header's braces never close", ""),
            ("a list over several lines, header and { apart", "ecu.vbf",
             b"vbf_version = 2.6;\r\n// Created by a packer {\r\nheader\r\n{\r\n  erase = {\r\n    { 0x10, 0x20 },\r\n"
             b"    { 0x40, 0x20 }\r\n};\r\n  sw_signature = { \"ab}\", \"cd\" };\r\n}" + vbfgen.block(0x10, b"\x77"),
             bytes(0x10) + b"\x77", ""),
            ("no signature", "ecu.vbf", HEADER.replace(b"vbf", b"VBF") + vbfgen.block(0, b"\x01"),
             'not a VBF file: the header does not hold "vbf"', ""),
            ("no data block", "ecu.vbf", HEADER + b"\x00" * 8, NO_BLOCKS, ""),
            ("block past the end", "ecu.vbf", HEADER + struct.pack(">II", 0, 100) + b"\x01\x02",
             "block 1 at 0x00000000: its data runs past the end of the file (100 bytes declared, 2 present)", ""),
            ("a header that ends the file", "ecu.vbf", HEADER, NO_BLOCKS, ""),
            ("an empty block above the data", "ecu.vbf", vbfgen.vbf(EMPTY_ON_TOP), image_of(EMPTY_ON_TOP), ""),
            ("an empty block alone", "ecu.vbf", vbfgen.vbf([(0x1000, b"")]), bytes(0x1000), ""),
            ("an empty last block with its trailer cut", "ecu.vbf",
             HEADER + vbfgen.block(0x10, b"\x77") + vbfgen.block(0x5000, b"", trailer=b"\x12"),
             image_of([(0x10, b"\x77"), (0x5000, b"")]),
             "vbf2bin: ecu.vbf: warning: block 2 at 0x00005000: the file ends inside its trailer; not checked\n"),
            ("bytes too few for a block after the last", "ecu.vbf",
             HEADER + vbfgen.block(0x10, b"\x77\x88") + b"\x00\x00\x20", bytes(0x10) + b"\x77\x88",
             "vbf2bin: ecu.vbf: warning: the file ends with 3 bytes after the last block, too few to be a block;"
             " they are ignored\n"),
        ]
        for case, name, content, expected, warnings in cases:
            with self.subTest(case):
                self.new_folder()
                if content is not None:
                    self.write(name, content)
                status, out, err = self.run_program(name)
                if isinstance(expected, str):
                    self.assertEqual((status, out, err), (1, "", f"vbf2bin: {name}: {expected}\n"))
                    self.assertEqual(self.images(), [])
                else:
                    output = Path(name).stem + ".bin"
                    written = (self.dir / output).read_bytes()
                    printed = f"{name} -> {output} ({len(written)} bytes)\n"
                    self.assertEqual((status, out, err), (0, printed, warnings))
                    if expected is not None:
                        self.assertEqual(written, expected)

    def test_a_folder_as_input_cannot_be_read(self):
        (self.dir / "ecu.vbf").mkdir()
        self.assertEqual(self.run_program("ecu.vbf"), (1, "", "vbf2bin: ecu.vbf: cannot read: Is a directory\n"))

    def test_goes_on_after_a_bad_file_in_the_middle(self):
        self.write("a.vbf", GOOD)
        self.write("b.vbf", HEADER + b"\n")
        self.write("c.vbf", vbfgen.vbf([(0x40, b"\x99")]))
        status, out, err = self.run_program("a.vbf", "b.vbf", "c.vbf")
        self.assertEqual(status, 1)
        self.assertEqual(out, f"a.vbf -> a.bin ({GOOD_SIZE} bytes)\nc.vbf -> c.bin (65 bytes)\n")
        self.assertEqual(err, f"vbf2bin: b.vbf: {NO_BLOCKS}\n")
        self.assertEqual(self.images(), ["a.bin", "c.bin"])

    def write_with_zeros_block(self, name, blocks, address, length):
        """A container of `blocks`, then one of `length` zeros at `address` that takes no room on
        the disk; returns that block's CRC."""
        crc, zeros = 0xFFFF, bytes(1 << 20)
        for _ in range(length >> 20):
            crc = binascii.crc_hqx(zeros, crc)
        with open(self.dir / name, "wb") as file:
            file.write(vbfgen.vbf(blocks, with_checksum=False) + struct.pack(">II", address, length))
            file.seek(length, os.SEEK_CUR)
            file.write(struct.pack(">H", crc))
        return crc

    def test_memory_holds_no_data_and_running_out_fails_alone(self):
        """Under 64 MB of address space, 200 MB of data out of address order converts: its data
        is set aside on the disk to be written in order. What is held is the blocks' places:
        a million blocks out of order run out of memory, and that file alone fails."""
        if reason := support.why_memory_limits_cannot_be_tested(PROGRAM):
            self.skipTest(reason)

        def limit_memory():
            resource.setrlimit(resource.RLIMIT_AS, (64 << 20, 64 << 20))

        self.write_with_zeros_block("large.vbf", [(0x10000000, b"\x01")], 0x10, 200 << 20)
        status, _, err = self.run_program("-f", "ihex", "large.vbf", preexec_fn=limit_memory)
        self.assertEqual((status, err), (0, ""))
        with open(self.dir / "large.hex", "rb") as text:
            self.assertEqual(text.readline(), b":020000040000FA\n")
            text.seek(-42, os.SEEK_END)
            self.assertEqual(text.read(), b":020000041000EA\n:0100000001FE\n:00000001FF\n")

        self.write("a.vbf", GOOD)
        count = 1_000_000
        one_byte_trailer = struct.pack(">H", vbfgen.crc16_ccitt_false(b"\x00"))
        (self.dir / "many.vbf").write_bytes(HEADER + b"".join(
            struct.pack(">II", 4 * (count - i), 1) + b"\x00" + one_byte_trailer for i in range(count)))
        self.write("c.vbf", GOOD)
        status, out, err = self.run_program("-f", "ihex", "a.vbf", "many.vbf", "c.vbf", preexec_fn=limit_memory)
        self.assertEqual((status, err), (1, "vbf2bin: many.vbf: out of memory\n"))
        self.assertRegex(out, r"^a.vbf -> a.hex \(\d+ bytes\)\nc.vbf -> c.hex \(\d+ bytes\)\n$")
        self.assertEqual(sorted(p.name for p in self.dir.glob("*.hex")), ["a.hex", "c.hex", "large.hex"])
        # The files of a split wait for each other on the disk, whatever their number.
        count = 100_000
        (self.dir / "parts").mkdir()
        (self.dir / "split.vbf").write_bytes(HEADER + b"".join(
            struct.pack(">II", 4 * i, 1) + b"\x00" + one_byte_trailer for i in range(count)))
        status, out, err = self.run_program("-f", "split", "-o", "parts", "split.vbf", preexec_fn=limit_memory)
        self.assertEqual((status, err, out.count("\n")), (0, "", count))
        self.assertEqual(len(list((self.dir / "parts").iterdir())), count)
        # A file is refused for what it is once its header has run longer than any real one.
        with open(self.dir / "large.vbf", "wb") as large:
            large.truncate(200 << 20)
        status, out, err = self.run_program("large.vbf", preexec_fn=limit_memory)
        self.assertEqual((status, out, err),
                         (1, "", "vbf2bin: large.vbf: not a VBF file: no header ends within its first 4 MiB\n"))

    def test_without_a_temporary_folder_the_input_is_held_in_memory(self):
        """Standard input that a format reads twice, blocks out of address order and the list of
        a split's files go to temporary files; where none can be made, memory holds them."""
        blocks = [(0x2000, b"\x01" * 9), (0x1000, b"\x02" * 5), (0x2000, b"\x03")]
        self.write("ecu.vbf", vbfgen.vbf(blocks))
        nowhere = dict(os.environ, TMPDIR=str(self.dir / "no such folder"), TEMP=str(self.dir / "no such folder"))
        for args in (["-f", "srec", "-O", "-", "-"], ["-f", "ihex", "-O", "-", "ecu.vbf"], ["-f", "split", "ecu.vbf"]):
            with self.subTest(args=args):
                with_folder, without = [
                    subprocess.run([PROGRAM, *args], cwd=self.dir, capture_output=True, env=env, timeout=60,
                                   input=(self.dir / "ecu.vbf").read_bytes())
                    for env in (None, nowhere)]
                self.assertEqual(with_folder.returncode, 0)
                self.assertEqual((without.returncode, without.stdout, without.stderr),
                                 (0, with_folder.stdout, with_folder.stderr))
        # Held in memory, a header is no longer than when read as it passes.
        (self.dir / "long.vbf").write_bytes(b"vbf_version = 2.6;\n//" + b"x" * (5 << 20) + b"\n" + GOOD)
        done = subprocess.run([PROGRAM, "-f", "srec", "-O", "-", "-"], cwd=self.dir, capture_output=True, env=nowhere,
                              input=(self.dir / "long.vbf").read_bytes(), timeout=60)
        status, _, err = self.run_program("-f", "srec", "long.vbf")
        self.assertEqual((done.returncode, done.stderr.decode()), (status, err.replace("long.vbf:", "-:")))
        self.assertIn("no header ends within its first 4 MiB", err)

    def test_a_block_larger_than_any_memory_limit_converts(self):
        """One block of 300 MiB, sparse on the disk: read once, verified, written in place."""
        length = 300 << 20
        crc = self.write_with_zeros_block("large.vbf", [], 0x01000010, length)
        status, out, err = self.run_program("large.vbf")
        self.assertEqual((status, out, err), (0, f"large.vbf -> large.bin ({0x10 + length} bytes)\n", ""))
        with open(self.dir / "large.bin", "rb") as image:
            image.seek(-16, os.SEEK_END)
            self.assertEqual(image.read(), bytes(16))
        (self.dir / "large.bin").unlink()
        # A trailer that does not match still refuses the file, and leaves nothing behind.
        with open(self.dir / "large.vbf", "r+b") as large:
            large.seek(-2, os.SEEK_END)
            large.write(struct.pack(">H", crc ^ 1))
        status, _, err = self.run_program("large.vbf")
        self.assertEqual(status, 1)
        self.assertIn(f"block 1 at 0x01000010: trailer 0x{crc ^ 1:04X}, computed 0x{crc:04X}", err)
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["large.vbf"])

    def test_image_fill_written_in_place_and_to_standard_output(self):
        """Blocks out of order and overlapping, in the image written in place (from a file and
        from a pipe) and the image built in memory (to standard output): the same bytes, the
        later block winning and the fill byte in the gaps."""
        self.write("ecu.vbf", vbfgen.vbf([(0x30, b"B"), (0x10, b"AAAA"), (0x12, b"CC")]))
        for fill, options in ((0x00, []), (0xEE, ["--fill", "0xEE"])):
            expected = bytes([fill]) * 0x10 + b"AACC" + bytes([fill]) * 0x1C + b"B"
            status, _, err = self.run_program(*options, "ecu.vbf")
            self.assertEqual(status, 0)
            self.assertIn("block 3 at 0x00000012 overlaps block 2 at 0x00000010", err)
            self.assertEqual((self.dir / "ecu.bin").read_bytes(), expected)
            done = subprocess.run([PROGRAM, *options, "-O", "-", "ecu.vbf"], cwd=self.dir, capture_output=True,
                                  timeout=60)
            self.assertEqual((done.returncode, done.stdout), (0, expected))
            # From a pipe, which cannot be read twice, the overlaps are still named.
            done = subprocess.run([PROGRAM, *options, "-O", "piped.bin", "-"], cwd=self.dir, capture_output=True,
                                  input=(self.dir / "ecu.vbf").read_bytes(), timeout=60)
            self.assertEqual(done.returncode, 0)
            self.assertIn(b"block 3 at 0x00000012 overlaps block 2 at 0x00000010", done.stderr)
            self.assertEqual((self.dir / "piped.bin").read_bytes(), expected)

    def test_output_folder(self):
        self.write("in/ecu.vbf", GOOD)
        (self.dir / "out").mkdir()
        for folder in ("out", "out/"):
            with self.subTest(folder=folder):
                status, out, err = self.run_program("-o", folder, "in/ecu.vbf")
                printed = f"in/ecu.vbf -> {folder.rstrip('/')}/ecu.bin ({GOOD_SIZE} bytes)\n"
                self.assertEqual((status, out, err), (0, printed, ""))
                self.assertEqual(self.images(), ["out/ecu.bin"])
                self.assertEqual((self.dir / "out/ecu.bin").read_bytes(), image_of(TWO_BLOCKS))

    def test_output_names(self):
        # The window program's rule: folders go, then the last extension.
        cases = [("ecu.old.vbf", "ecu.old.bin"), ("ecu", "ecu.bin"), ("my.data/ecu", "ecu.bin"),
                 ("ecu.", "ecu.bin"), (".vbf", ".bin"), ("sub/dir/flash.vbf", "flash.bin"),
                 # Only "/" separates folders here: two files of the same hour stay apart.
                 ("back\\slash.vbf", "back\\slash.bin"), ("ecu_10:00.vbf", "ecu_10:00.bin")]
        for name, output in cases:
            with self.subTest(name):
                self.new_folder()
                self.write(name, GOOD)
                printed = f"{name} -> {output} ({GOOD_SIZE} bytes)\n"
                self.assertEqual(self.run_program(name), (0, printed, ""))
                self.assertEqual(self.images(), [output])

    def test_output_that_cannot_be_written(self):
        self.write("ecu.vbf", GOOD)
        (self.dir / "taken/ecu.bin").mkdir(parents=True)
        for folder, reason in (("missing", "No such file or directory"), ("taken", "Is a directory")):
            with self.subTest(folder):
                self.assertEqual(self.run_program("-o", folder, "ecu.vbf"),
                                 (1, "", f"vbf2bin: ecu.vbf: cannot write {folder}/ecu.bin: {reason}\n"))
                self.assertEqual(self.images(), [])


class SafeOutputTest(ProgramTest):
    def test_an_image_replaces_the_old_one_whole_or_not_at_all(self):
        blocks = [(0, bytes(range(256)) * 512)]  # larger than the file size limit
        content = vbfgen.vbf(blocks)
        old_image = b"the image of an earlier run"
        shown = {"written": (0, f"ecu.vbf -> ecu.bin ({len(image_of(blocks))} bytes)\n", ""),
                 "refused": (1, "", "vbf2bin: ecu.vbf: cannot write ecu.bin: File too large\n"),
                 "killed": (-signal.SIGXFSZ, "", "")}
        for old in (None, old_image):
            for outcome in support.OUTCOMES:
                with self.subTest(old=old, outcome=outcome):
                    self.new_folder()
                    self.write("ecu.vbf", content)
                    if old:
                        self.write("ecu.bin", old)
                    self.assertEqual(self.run_program("ecu.vbf", preexec_fn=support.staging(outcome)),
                                     shown[outcome])
                    support.check_folder(self, self.dir, "ecu.bin", outcome, image_of(blocks), old)
                    self.assertEqual((self.dir / "ecu.vbf").read_bytes(), content)

    def test_an_input_is_never_its_own_output(self):
        # (file to convert, -o folder or None, how the output's name leads to the input)
        cases = [("x.bin", None, None), ("x.bin", "sub/..", None), ("sub/../x.bin", ".", None),
                 ("ecu.vbf", None, "symlink"), ("ecu.vbf", None, "hardlink")]
        for name, folder, link in cases:
            with self.subTest(name=name, folder=folder, link=link):
                self.new_folder()
                (self.dir / "sub").mkdir()
                source = self.write("x.bin" if link is None else "ecu.vbf", GOOD)
                if link == "symlink":
                    (self.dir / "ecu.bin").symlink_to("ecu.vbf")
                elif link == "hardlink":
                    os.link(source, self.dir / "ecu.bin")
                before = sorted(p.name for p in self.dir.iterdir())
                options = ["-o", folder] if folder else []
                output = (folder + "/" if folder else "") + ("x.bin" if link is None else "ecu.bin")
                self.assertEqual(self.run_program(*options, name), (
                    1, "", f"vbf2bin: {name}: the output {output} is the input file; choose another folder with -o\n"))
                self.assertEqual(sorted(p.name for p in self.dir.iterdir()), before)
                self.assertEqual(source.read_bytes(), GOOD)

    def test_two_inputs_with_one_output_name(self):
        """The second file is read and checked before its output is refused, as every format
        does it: its warnings come first."""
        other = vbfgen.vbf([(0x40, b"\x99")])
        self.write("a/ecu.vbf", GOOD)
        self.write("b/ecu.vbf", vbfgen.vbf([(0x40, b"\x99\x98"), (0x41, b"\x97")]))
        self.write("c.vbf", other)
        (self.dir / "out").mkdir()
        status, out, err = self.run_program("-o", "out", "a/ecu.vbf", "b/ecu.vbf", "c.vbf")
        self.assertEqual(status, 1)
        self.assertEqual(out, f"a/ecu.vbf -> out/ecu.bin ({GOOD_SIZE} bytes)\nc.vbf -> out/c.bin (65 bytes)\n")
        self.assertEqual(err, "vbf2bin: b/ecu.vbf: warning: block 2 at 0x00000041 overlaps block 1 at 0x00000040;"
                              " the later block wins\n"
                              "vbf2bin: b/ecu.vbf: the output out/ecu.bin was already written from a/ecu.vbf"
                              " in this run; choose another folder with -o\n")
        self.assertEqual((self.dir / "out/ecu.bin").read_bytes(), image_of(TWO_BLOCKS))

    def test_no_output_replaces_any_input_of_the_run(self):
        """Every output is checked against every input of the run before it is put in place,
        whichever comes first on the command line."""
        second = vbfgen.vbf([(0x2000, b"def")])
        another = "the output {0} would replace {0}, another input of this run; choose another folder with -o"
        own = "the output {0} is the input file; choose another {1}"
        # (arguments, messages on stderr as (file, text), the file on standard input)
        cases = [
            (["a.vbf", "a.bin"], [("a.vbf", another.format("a.bin")), ("a.bin", own.format("a.bin", "folder with -o"))]),
            (["a.bin", "a.vbf"], [("a.bin", own.format("a.bin", "folder with -o")), ("a.vbf", another.format("a.bin"))]),
            (["-f", "split", "a.vbf", "a_00001000.bin"], [("a.vbf", another.format("a_00001000.bin"))]),
            (["-O", "a.vbf", "a.vbf"], [("a.vbf", own.format("a.vbf", "output with -O"))]),
            (["-O", "a.vbf", "-"], [("-", own.format("a.vbf", "output with -O"))], "a.vbf"),
        ]
        for args, messages, *standard_input in cases:
            with self.subTest(args=args):
                self.new_folder()
                inputs = {"a.vbf": vbfgen.vbf([(0x1000, b"abc")]), "a.bin": second, "a_00001000.bin": second}
                for name, content in inputs.items():
                    self.write(name, content)
                with open(self.dir / (standard_input or ["a.vbf"])[0], "rb") as stdin:
                    status, out, err = self.run_program(*args, stdin=stdin)
                self.assertEqual(status, 1)
                self.assertEqual(err, "".join(f"vbf2bin: {file}: {text}\n" for file, text in messages))
                for name, content in inputs.items():
                    self.assertEqual((self.dir / name).read_bytes(), content, name)

    def test_a_replaced_output_keeps_its_permissions(self):
        self.write("ecu.vbf", GOOD)
        for mode in (0o640, 0o600, 0o664):
            with self.subTest(mode=oct(mode)):
                self.write("ecu.bin", b"old image").chmod(mode)
                self.assertEqual(self.run_program("ecu.vbf")[0], 0)
                self.assertEqual((self.dir / "ecu.bin").read_bytes(), image_of(TWO_BLOCKS))
                self.assertEqual((self.dir / "ecu.bin").stat().st_mode & 0o7777, mode)

    def test_output_that_does_not_reach_standard_output_fails(self):
        self.write("ecu.vbf", GOOD)
        for args in (["--info", "ecu.vbf"], ["ecu.vbf"]):
            with self.subTest(args=args):
                with open("/dev/full", "wb") as full:
                    result = self.run_program(*args, stdout=full)
                self.assertEqual(result, (1, "", "vbf2bin: standard output: No space left on device\n"))


class UnpackTest(ProgramTest):
    """Where -f unpack's folder gets its name, and what it never unpacks over."""

    def contents(self):
        """Every name in the scratch folder, with a file's bytes, a link's target and a
        folder's identity."""
        def content(path):
            if path.is_symlink():
                return os.readlink(path)
            return path.read_bytes() if path.is_file() else path.stat().st_ino
        return {str(p.relative_to(self.dir)): content(p) for p in self.dir.rglob("*")}

    def test_a_name_that_is_all_extension_leaves_the_folder_to_be_named(self):
        self.write(".vbf", GOOD)
        for name in (".vbf", "./.vbf"):
            with self.subTest(name=name):
                self.assertEqual(self.run_program("-f", "unpack", name),
                                 (1, "", f"vbf2bin: {name}: the file's name is all extension, which leaves no name "
                                         "for its folder: name the folder with -O\n"))
                self.assertEqual(list(self.contents()), [".vbf"])
        self.assertEqual(self.run_program("-f", "unpack", "-O", "named", ".vbf"), (0, ".vbf -> named/ (2 blocks)\n", ""))

    def test_nothing_that_has_the_folders_name_is_replaced(self):
        # (what has the name, how it is made, what the refusal says of it)
        folder_exists = ("the folder ecu exists; unpacking over it could lose edits made in it: remove it, or "
                         "choose another with -o or -O")
        file_exists = ("a file named ecu exists, where the folder would go: remove or rename it, or choose another "
                       "name with -o or -O")
        cases = [("an empty folder", lambda path: path.mkdir(), folder_exists),
                 ("a file", lambda path: path.write_bytes(b"notes"), file_exists),
                 ("a link to nothing", lambda path: path.symlink_to("nowhere"), file_exists)]
        for case, make, said in cases:
            with self.subTest(case):
                self.new_folder()
                self.write("ecu.vbf", GOOD)
                make(self.dir / "ecu")
                before = self.contents()
                self.assertEqual(self.run_program("-f", "unpack", "ecu.vbf"), (1, "", f"vbf2bin: ecu.vbf: {said}\n"))
                self.assertEqual(self.contents(), before)


class CompressedTest(ProgramTest):
    BLOCKS = [(0x1000, b"Calibration " * 40 + bytes(range(256))), (0x0800, b"\x00" * 300 + b"vectors")]

    def test_decodes_every_compression(self):
        packers = {
            "LZSS": (0x10, support.lzss),
            "LZMA in .xz": (0x20, lambda data: lzma.compress(data, format=lzma.FORMAT_XZ)),
            "LZMA in .lzma": (0x20, lambda data: lzma.compress(data, format=lzma.FORMAT_ALONE)),
            "stored": (0x00, lambda data: data),
        }
        for case, (identifier, compress) in packers.items():
            with self.subTest(case):
                self.new_folder()
                self.write("ecu.vbf", support.compressed_vbf(self.BLOCKS, identifier, compress))
                image = image_of(self.BLOCKS)
                self.assertEqual(self.run_program("ecu.vbf"), (0, f"ecu.vbf -> ecu.bin ({len(image)} bytes)\n", ""))
                self.assertEqual((self.dir / "ecu.bin").read_bytes(), image)

    def test_another_packers_file_in_every_format(self):
        if not shutil.which("srec_cat"):
            self.skipTest("srec_cat (Debian's srecord) reads the formats back")
        blocks = [(0x08000000, bytes(range(256)) * 3), (0x08000100, b"patched")]
        self.write("ecu.vbf", support.compressed_vbf(blocks, 0x20, lzma.compress))
        low = 0x08000000
        memory = bytearray(3 * 256)
        for address, data in blocks:
            memory[address - low:address - low + len(data)] = data
        for fmt, read in (("bin", lambda: (self.dir / "ecu.bin").read_bytes()),
                          ("image", lambda: (self.dir / "ecu.bin").read_bytes()[low & 0xFFFFFF:]),
                          ("ihex", lambda: read_back(self.dir / "ecu.hex", "-intel", low)),
                          ("srec", lambda: read_back(self.dir / "ecu.srec", "-motorola", low))):
            with self.subTest(fmt):
                status, out, err = self.run_program("-f", fmt, "ecu.vbf")
                self.assertEqual(status, 0, err)
                self.assertTrue(read() == bytes(memory), f"{fmt} differs")
        self.assertEqual(self.run_program("-f", "split", "ecu.vbf")[0], 0)
        self.assertEqual((self.dir / "ecu_08000100.bin").read_bytes(), b"patched")
        self.assertEqual((self.dir / "ecu_08000000.bin").read_bytes(), blocks[0][1])

    def test_refuses_what_it_cannot_decode(self):
        good = support.lzss(self.BLOCKS[0][1])
        cases = [
            ("encrypted", 0x01, lambda data: data, "encrypted data (data_format_identifier 0x01) is not supported"),
            ("compressed and encrypted", 0x11, support.lzss,
             "encrypted data (data_format_identifier 0x11) is not supported"),
            ("unknown compression", 0x30, lambda data: data,
             "data_format_identifier 0x30 names no compression known here"),
            ("corrupt LZMA", 0x20, lambda data: b"\xFD7zXZ\x00 not really", "block 1: its compressed data cannot be decoded"),
            ("truncated LZMA", 0x20, lambda data: lzma.compress(data)[:-9], "block 1: its compressed data cannot be decoded"),
            ("decoded differs from the trailer", 0x10, lambda data: good,
             "checksum mismatch: block 2 at 0x00000800: trailer 0x"),
        ]
        for case, identifier, compress, message in cases:
            with self.subTest(case):
                self.new_folder()
                self.write("ecu.vbf", support.compressed_vbf(self.BLOCKS, identifier, compress))
                status, out, err = self.run_program("ecu.vbf")
                self.assertEqual((status, out), (1, ""))
                self.assertTrue(err.startswith(f"vbf2bin: ecu.vbf: {message}"), err)
                self.assertEqual(self.images(), [])

    def test_a_stream_that_needs_more_memory_than_allowed_says_how_much(self):
        """A .lzma stream names its dictionary: one of 384 MiB is valid (xz decodes it) but
        asks for more than the decoder may take by default; --memory-limit raises it."""
        stream = bytearray(lzma.compress(self.BLOCKS[0][1], format=lzma.FORMAT_ALONE))
        stream[1:5] = struct.pack("<I", 384 << 20)
        self.write("ecu.vbf", support.compressed_vbf(self.BLOCKS[:1], 0x20, lambda data: bytes(stream)))
        status, out, err = self.run_program("ecu.vbf")
        self.assertEqual((status, out), (1, ""))
        self.assertRegex(err, r"^vbf2bin: ecu\.vbf: block 1: its compressed data needs 38\d MiB to be decoded, "
                              r"more than the 256 MiB allowed; --memory-limit 38\d allows it\n$")
        needed = re.search(r"--memory-limit (\d+)", err).group(1)
        self.assertEqual(self.run_program("--memory-limit", needed, "ecu.vbf")[0], 0)
        self.assertEqual((self.dir / "ecu.bin").read_bytes(), image_of(self.BLOCKS[:1]))
        self.assertEqual(self.run_program("--memory-limit", "0", "ecu.vbf")[:2], (2, ""))

    def test_a_bomb_is_refused_in_little_memory(self):
        """Under 256 MiB of address space, 800 KB that decode to 5 GiB of zeros are refused
        where the format's bound is passed: 1 GiB of span for bin, 4 GiB of decoded data for
        the image, and nothing is left behind."""
        if reason := support.why_memory_limits_cannot_be_tested(PROGRAM):
            self.skipTest(reason)
        # .xz streams follow one another in a block: 80 of 64 MiB each.
        stream = lzma.compress(bytes(64 << 20), preset=1) * 80
        fields = [(name, "0x20" if name == "data_format_identifier" else value) for name, value in vbfgen.DEFAULT_FIELDS]
        self.write("bomb.vbf", vbfgen.header(fields) + vbfgen.block(0, stream, b"\x00\x00"))

        def limit_memory():
            resource.setrlimit(resource.RLIMIT_AS, (256 << 20, 256 << 20))

        runs = {fmt: subprocess.Popen([PROGRAM, "-f", fmt, "bomb.vbf"], cwd=self.dir, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, preexec_fn=limit_memory)
                for fmt in ("bin", "image")}
        messages = {fmt: run.communicate(timeout=120) for fmt, run in runs.items()}
        self.assertEqual((runs["bin"].returncode, messages["bin"]), (1, (b"", (
            b"vbf2bin: bomb.vbf: data at 0x00000000 and at 0x4003FFFF lies more than 1 GiB apart, too far for a "
            b"binary at real addresses; use -f ihex, srec or split\n"))))
        self.assertEqual((runs["image"].returncode, messages["image"]),
                         (1, (b"", b"vbf2bin: bomb.vbf: block 1: the decoded data passes 4 GiB\n")))
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["bomb.vbf"])

    def test_no_verify_converts_and_warns(self):
        content = vbfgen.vbf([(0x10, b"\x01\x02"), vbfgen.block(0x20, b"\x03", b"\xBE\xEF")])
        content = re.sub(rb"file_checksum = 0x[0-9A-F]{8}", b"file_checksum = 0x12345678", content)  # a wrong one
        self.write("ecu.vbf", content)
        status, out, err = self.run_program("ecu.vbf")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(self.images(), [])
        status, out, err = self.run_program("--no-verify", "ecu.vbf")
        self.assertEqual((status, out), (0, "ecu.vbf -> ecu.bin (33 bytes)\n"))
        warnings = err.splitlines()
        self.assertEqual(len(warnings), 2, err)
        self.assertTrue(warnings[0].startswith("vbf2bin: ecu.vbf: warning: checksum mismatch: block 2 at 0x00000020:"
                                               " trailer 0xBEEF, computed 0x"), err)
        self.assertTrue(warnings[1].startswith("vbf2bin: ecu.vbf: warning: checksum mismatch: file_checksum 0x12345678,"),
                        err)

    def test_no_verify_copies_large_blocks_exactly(self):
        """Without verification a large stored block may be copied by the system unread: the
        image is the same, and only its trailer goes unchecked."""
        large = os.urandom(3 << 20)
        blocks = [(0x100, b"head"), vbfgen.block(0x200, large, b"\x00\x00"), (0x40, b"tail"),
                  vbfgen.block(0x600000, large, b"\x00")]
        self.write("ecu.vbf", vbfgen.vbf(blocks))
        status, _, err = self.run_program("--no-verify", "ecu.vbf")
        self.assertEqual(status, 0)
        # Copied unread, so not checked; a trailer that the file cuts off is still told.
        self.assertEqual(err, "vbf2bin: ecu.vbf: warning: block 4 at 0x00600000: the file ends inside its trailer;"
                              " not checked\n")
        expected = bytearray(0x600000 + len(large))
        expected[0x100:0x104], expected[0x200:0x200 + len(large)], expected[0x40:0x44] = b"head", large, b"tail"
        expected[0x600000:] = large
        self.assertEqual((self.dir / "ecu.bin").read_bytes(), bytes(expected))
        status, _, err = self.run_program("ecu.vbf")
        self.assertEqual(status, 1)
        self.assertIn("checksum mismatch: block 2 at 0x00000200: trailer 0x0000", err)

    def test_no_verify_reads_again_what_it_copied_unread(self):
        """A binary whose data lies below its first block is read twice; blocks copied unread
        in one reading and read in the other are the same file."""
        low, high = os.urandom(2 << 20), os.urandom(1 << 20)
        self.write("ecu.vbf", vbfgen.vbf([(0x400000, high), (0, low)]))
        status, out, err = self.run_program("-f", "bin", "--no-verify", "ecu.vbf")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual((self.dir / "ecu.bin").read_bytes(), low + b"\xFF" * (0x400000 - len(low)) + high)

    def test_info_shows_the_decoded_lengths(self):
        self.write("ecu.vbf", support.compressed_vbf(self.BLOCKS, 0x10, support.lzss))
        status, out, err = self.run_program("--info", "ecu.vbf")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("  data format: 0x10, LZSS", out.splitlines())
        rows = [line.split() for line in out.splitlines() if line.split() and line.split()[0].isdigit()]
        self.assertEqual([(row[2], row[5]) for row in rows],
                         [("0x00001000", str(len(self.BLOCKS[0][1]))), ("0x00000800", str(len(self.BLOCKS[1][1])))])


class FormatsTest(ProgramTest):
    # Across a 64 KiB boundary, above 16 MiB, overlapping (the later block wins), with gaps.
    BLOCKS = [(0x0801FFF0, bytes(range(40))), (0x08000000, b"\xA5" * 70), (0x08000010, b"later"),
              (0x08030000, b"last")]

    def memory(self):
        """The bytes from the lowest block to the highest end as the blocks make them, the later
        block winning, zeros between (as srec_cat fills gaps)."""
        low = min(address for address, _ in self.BLOCKS)
        memory = bytearray(max(address + len(data) for address, data in self.BLOCKS) - low)
        for address, data in self.BLOCKS:
            memory[address - low:address - low + len(data)] = data
        return low, bytes(memory)

    def test_each_format_holds_the_data_at_its_real_addresses(self):
        if not shutil.which("srec_cat"):
            self.skipTest("srec_cat (Debian's srecord) reads the formats back")
        self.write("ecu.vbf", vbfgen.vbf(self.BLOCKS))
        low, memory = self.memory()
        for fmt, output, kind, line_bytes in (("ihex", "ecu.hex", "-intel", "16"), ("srec", "ecu.srec", "-motorola", "32"),
                                              ("ihex", "ecu.hex", "-intel", "255"), ("srec", "ecu.srec", "-motorola", "7")):
            with self.subTest(format=fmt, line_bytes=line_bytes):
                status, out, err = self.run_program("-f", fmt, "--line-bytes", line_bytes, "ecu.vbf")
                self.assertEqual(status, 0, err)
                self.assertIn("warning: block 3 at 0x08000010 overlaps block 2 at 0x08000000", err)
                self.assertTrue(read_back(self.dir / output, kind, low) == memory, "the data differs")
        text = (self.dir / "ecu.srec").read_text()
        self.assertTrue(text.startswith("S0") and "\nS3" in text and "\nS5" in text and text.endswith("S70500000000FA\n"))
        self.assertNotIn("\r", (self.dir / "ecu.hex").read_text())

    def test_real_address_binary_fills_the_gaps(self):
        blocks = [(0x08000010, b"\x01\x02"), (0x08000000, b"\x03")]
        self.write("ecu.vbf", vbfgen.vbf(blocks))
        for options, fill in (([], 0xFF), (["--fill", "0x00"], 0x00), (["--fill", "7"], 7)):
            with self.subTest(options=options):
                status, out, err = self.run_program("-f", "bin", *options, "ecu.vbf")
                self.assertEqual((status, out, err), (0, "ecu.vbf -> ecu.bin (18 bytes)\n", ""))
                self.assertEqual((self.dir / "ecu.bin").read_bytes(), b"\x03" + bytes([fill]) * 15 + b"\x01\x02")

    def test_real_address_binary_refuses_a_span_over_a_gigabyte(self):
        self.write("ecu.vbf", vbfgen.vbf([(0x00000000, b"\x01"), (0x40000000, b"\x02")]))
        status, out, err = self.run_program("-f", "bin", "ecu.vbf")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "vbf2bin: ecu.vbf: data at 0x00000000 and at 0x40000000 lies more than 1 GiB apart, too"
                              " far for a binary at real addresses; use -f ihex, srec or split\n")
        self.assertEqual(self.images(), [])

    def test_data_past_0xffffffff_only_the_image_holds(self):
        """No 32-bit address reaches it: every real-address format refuses it as it comes,
        leaving nothing; the image takes addresses modulo 16 MiB."""
        self.write("ecu.vbf", vbfgen.vbf([(0x00001000, b"low"), (0xFFFFFFF0, bytes(0x20))]))
        for fmt in ("bin", "ihex", "srec", "split"):
            with self.subTest(format=fmt):
                status, out, err = self.run_program("-f", fmt, "ecu.vbf")
                self.assertEqual((status, out, err), (1, "", f"vbf2bin: ecu.vbf: data runs past address 0xFFFFFFFF, "
                                                             f"which {fmt} cannot address\n"))
                self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["ecu.vbf"])
        self.assertEqual(self.run_program("ecu.vbf")[0], 0)

    def test_real_address_binary_of_exactly_a_gigabyte(self):
        """The largest span converts whole, up to its last byte (a zero fill keeps it sparse)."""
        self.write("ecu.vbf", vbfgen.vbf([(0x00000000, b"\x01"), (0x3FFFFFFF, b"\x02")]))
        status, out, err = self.run_program("-f", "bin", "--fill", "0", "ecu.vbf")
        self.assertEqual((status, err), (0, ""))
        image = self.dir / "ecu.bin"
        self.assertEqual(image.stat().st_size, 1 << 30)
        with open(image, "rb") as binary:
            self.assertEqual(binary.read(1), b"\x01")
            binary.seek(-1, os.SEEK_END)
            self.assertEqual(binary.read(1), b"\x02")

    def test_overlap_warnings_say_what_each_format_makes_of_them(self):
        overlapping = [(0x100, b"\x11" * 16), (0x108, b"\x22" * 16)]
        in_image_alone = [(0x00001000, b"\x11" * 4), (0x01001000, b"\x22" * 2)]
        later_wins = "block 2 at 0x00000108 overlaps block 1 at 0x00000100; the later block wins"
        # (blocks, format, the warning or None)
        cases = [
            (overlapping, "image", later_wins),
            (overlapping, "bin", later_wins),
            (overlapping, "ihex", later_wins),
            (overlapping, "split", "block 2 at 0x00000108 overlaps block 1 at 0x00000100;"
                                   " each block's file keeps all of its data"),
            (in_image_alone, "image", "block 2 at 0x01001000 (image offset 0x001000) overlaps block 1 at 0x00001000;"
                                      " the later block wins"),
            (in_image_alone, "srec", None),
            (in_image_alone, "split", None),
        ]
        for blocks, fmt, warning in cases:
            with self.subTest(blocks=blocks, format=fmt):
                self.new_folder()
                self.write("ecu.vbf", vbfgen.vbf(blocks))
                status, _, err = self.run_program("-f", fmt, "ecu.vbf")
                self.assertEqual((status, err), (0, f"vbf2bin: ecu.vbf: warning: {warning}\n" if warning else ""))

    def test_one_file_per_block(self):
        cases = [([(0x1000, b"one"), (0x2000, b"two"), (0x1000, b"again")],
                  ["ecu_00001000.bin", "ecu_00002000.bin", "ecu_00001000_2.bin"]),
                 ([(0x1000, b"one"), (0x1000, b"next to it")], ["ecu_00001000.bin", "ecu_00001000_2.bin"])]
        for blocks, names in cases:
            with self.subTest(names=names):
                self.new_folder()
                self.write("in/ecu.vbf", vbfgen.vbf(blocks))
                (self.dir / "out").mkdir()
                status, out, err = self.run_program("-f", "split", "-o", "out", "in/ecu.vbf")
                self.assertEqual(status, 0, err)
                self.assertEqual(out, "".join(f"in/ecu.vbf -> out/{name} ({len(data)} bytes)\n"
                                              for name, (_, data) in zip(names, blocks)))
                self.assertEqual(sorted(p.name for p in (self.dir / "out").iterdir()), sorted(names))
                for name, (_, data) in zip(names, blocks):
                    self.assertEqual((self.dir / "out" / name).read_bytes(), data)


class SignedTest(ProgramTest):
    """Files with a verification table and its root hash, made here, then tampered with as
    a repacker would: each change is caught and named before anything is written."""
    BLOCKS = [(0x80000000, bytes(range(256)) * 4), (0x80010000, b"calibration" * 30)]
    TABLE_AT = 0x80FF0000

    def tampered_cases(self):
        table = support.verification_table(self.BLOCKS)
        changed = bytearray(table)
        changed[20] ^= 1  # a byte of the first entry's hash
        first = self.BLOCKS[0]
        fields_hash = support.root_hash(self.TABLE_AT, table)
        return [
            # (case, file, findings in order)
            ("a data byte changed, its CRC recomputed", self.with_changed_data(table),
             [f"verification table: block 1 at 0x80000000: SHA-256 {table[12:44].hex().upper()}, computed "]),
            ("a table entry changed", support.signed_vbf(self.BLOCKS, self.TABLE_AT, table=bytes(changed),
                                                          statements={"verification_block_root_hash": f'"{fields_hash}"'}),
             ["verification table: block 1 at 0x80000000: SHA-256 ", "verification_block_root_hash "]),
            ("the root hash statement changed",
             support.signed_vbf(self.BLOCKS, self.TABLE_AT, statements={"verification_block_root_hash": '"' + "0" * 64 + '"'}),
             ['verification_block_root_hash "' + "0" * 64 + '", computed ' + fields_hash]),
            ("a length listed one byte long, its hash and the root hash right",
             support.signed_vbf(self.BLOCKS, self.TABLE_AT, table=table[:8] + struct.pack(">I", 1025) + table[12:]),
             ["verification table: block 1 at 0x80000000: 1025 bytes listed, 1024 decoded"]),
            ("a block left out of the table",
             support.signed_vbf(self.BLOCKS, self.TABLE_AT, table=support.verification_table([first])),
             ["verification table: block 2 at 0x80010000 is not listed"]),
            ("a count too large", support.signed_vbf(self.BLOCKS, self.TABLE_AT, table=table[:2] + b"\x00\x03" + table[4:]),
             ["the verification table's count of entries does not fit verification_block_length 84"]),
            ("a start that names no block",
             support.signed_vbf(self.BLOCKS, self.TABLE_AT, statements={"verification_block_start": "0x80FF0001"}),
             ["verification_block_start 0x80FF0001 names no block"]),
            ("a table format not known", support.signed_vbf(self.BLOCKS, self.TABLE_AT, table=b"\x00\x01" + table[2:]),
             ["the verification table's format 0x0001 is not known here"]),
            ("a root hash without its start",
             support.signed_vbf(self.BLOCKS, self.TABLE_AT, statements={"verification_block_start": None}),
             ["verification_block_start is absent"]),
        ]

    def with_changed_data(self, table):
        blocks = [(self.BLOCKS[0][0], b"\xEE" + self.BLOCKS[0][1][1:]), self.BLOCKS[1]]
        return support.signed_vbf(blocks, self.TABLE_AT, table=table)

    def test_an_untouched_file_converts_and_padding_after_the_table_is_not_part_of_it(self):
        for padding in (b"", b"\xFF" * 44):
            with self.subTest(padding=len(padding)):
                self.write("ecu.vbf", support.signed_vbf(self.BLOCKS, self.TABLE_AT, padding=padding))
                status, out, err = self.run_program("-f", "bin", "ecu.vbf")
                self.assertEqual((status, err), (0, ""))

    def test_each_tampering_is_caught_and_named(self):
        for case, content, findings in self.tampered_cases():
            with self.subTest(case):
                self.new_folder()
                self.write("ecu.vbf", content)
                status, out, err = self.run_program("-f", "ihex", "ecu.vbf")
                self.assertEqual((status, out), (1, ""), err)
                lines = err.splitlines()
                self.assertEqual(len(lines), len(findings) + 1, err)
                for line, finding in zip(lines, findings):
                    self.assertTrue(line.startswith(f"vbf2bin: ecu.vbf: {finding}"), err)
                self.assertTrue(lines[-1].startswith("vbf2bin: ecu.vbf: not converted: "), err)
                self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["ecu.vbf"])
                status, out, err = self.run_program("--no-verify", "-f", "ihex", "ecu.vbf")
                self.assertEqual(status, 0, err)
                self.assertTrue(err.startswith(f"vbf2bin: ecu.vbf: warning: {findings[0]}"), err)
                status, out, err = self.run_program("--info", "--json", "ecu.vbf")
                self.assertEqual((status, err), (1, ""))
                report = json.loads(out)["files"][0]
                self.assertFalse(report["converts"])
                self.assertEqual(report["refusal"], "its data does not match its verification table "
                                                    "(--no-verify converts anyway)")

    def test_info_shows_the_verification_section(self):
        table = support.verification_table(self.BLOCKS)
        self.write("good.vbf", support.signed_vbf(self.BLOCKS, self.TABLE_AT, fields=[("sw_signature_dev", '"ABCD"')]))
        self.write("bad.vbf", self.with_changed_data(table))
        status, out, err = self.run_program("--info", "good.vbf", "bad.vbf")
        self.assertEqual((status, err), (1, ""))
        good, bad = out.split("\n\n")
        self.assertIn("\n".join([
            "  verification table: block 3 at 0x80FF0000, format 0x0000 (SHA-256 with RSA-2048), 2 entries",
            "    0x80000000  1024 bytes  ok",
            "    0x80010000  330 bytes  ok",
            "  blocks not in the table: none",
            "  root hash: ok",
            "  signature sw_signature_dev: not checked (no key given)"]), good)
        self.assertIn("    0x80000000  1024 bytes  MISMATCH\n", bad)
        self.assertIn("  signature: not present", bad)
        self.assertIn("  refused: its data does not match its verification table (--no-verify converts anyway)", bad)

    def test_json_reports_the_same_for_scripts(self):
        """One document for the run, numbers as numbers, a file that cannot be opened in it
        too; text that is not UTF-8 is replaced, so that the document still reads."""
        table = support.verification_table(self.BLOCKS)
        good = support.signed_vbf(self.BLOCKS, self.TABLE_AT, fields=[("sw_signature_dev", '"ABCD"'),
                                                                      ("sw_version", '"V1"')])
        self.write("good.vbf", good.replace(b'"V1"', b'"\xFF1"'))
        self.write("bad.vbf", self.with_changed_data(table))
        status, out, err = self.run_program("--info", "--json", "good.vbf", "bad.vbf", "absent.vbf")
        self.assertEqual(status, 1)
        self.assertEqual(err, "vbf2bin: absent.vbf: cannot open: No such file or directory\n")
        good, bad, absent = json.loads(out)["files"]

        self.assertEqual((good["file"], good["converts"], good["refusal"]), ("good.vbf", True, None))
        self.assertIn({"name": "sw_version", "value": '"\uFFFD1"'}, good["statements"])
        self.assertEqual(good["data_format"], {"written": "0x00", "identifier": 0, "compression": "stored"})
        crc = vbfgen.crc16_ccitt_false(self.BLOCKS[1][1])
        second = good["blocks"][1]
        self.assertEqual({k: second[k] for k in ("block", "address", "length", "trailer", "computed", "verdict")},
                         {"block": 2, "address": 0x80010000, "length": 330, "trailer": crc, "computed": crc,
                          "verdict": "ok"})
        self.assertEqual(good["file_checksum"]["verdict"], "ok")
        verification = good["verification"]
        self.assertEqual((verification["address"], verification["length"], verification["table_block"],
                          verification["format"], verification["problem"]), (self.TABLE_AT, 84, 3, 0, None))
        self.assertEqual([(e["address"], e["length"], e["block"], e["verdict"]) for e in verification["entries"]],
                         [(0x80000000, 1024, 1, "ok"), (0x80010000, 330, 2, "ok")])
        self.assertEqual(verification["entries"][0]["sha256"], table[12:44].hex().upper())
        self.assertEqual(verification["root_hash"]["verdict"], "ok")
        self.assertEqual(good["signatures"], [{"statement": "sw_signature_dev", "verdict": "not_checked", "key": None}])

        self.assertFalse(bad["converts"])
        self.assertEqual([e["verdict"] for e in bad["verification"]["entries"]], ["mismatch", "ok"])
        self.assertEqual(bad["signatures"], [])
        self.assertEqual(absent, {"file": "absent.vbf", "blocks": [], "error": "cannot open: No such file or directory"})


class SignatureTest(ProgramTest):
    """Signatures made here with keys made here (RSASSA-PSS, SHA-256, salt 32, over the
    table's address, length and the table), checked with the keys given."""
    BLOCKS = SignedTest.BLOCKS
    TABLE_AT = SignedTest.TABLE_AT

    @classmethod
    def setUpClass(cls):
        cls.keys = Path(tempfile.mkdtemp(prefix="tessarin-keys-"))
        for name in ("dev", "prod", "other"):
            subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                            cls.keys / f"{name}.key"], check=True, capture_output=True)
            subprocess.run(["openssl", "pkey", "-in", cls.keys / f"{name}.key", "-pubout", "-out",
                            cls.keys / f"{name}.pem"], check=True, capture_output=True)
        table = support.verification_table(cls.BLOCKS)
        (cls.keys / "message").write_bytes(struct.pack(">II", cls.TABLE_AT, len(table)) + table)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.keys)

    def signature(self, name):
        return subprocess.run(["openssl", "dgst", "-sha256", "-sigopt", "rsa_padding_mode:pss", "-sigopt",
                               "rsa_pss_saltlen:32", "-sign", self.keys / f"{name}.key", self.keys / "message"],
                              check=True, capture_output=True).stdout.hex().upper()

    def signed(self, dev, prod):
        """A file signed with `dev` (one string) and `prod` (a list of two strings)."""
        half = len(prod) // 2
        return support.signed_vbf(self.BLOCKS, self.TABLE_AT, fields=[
            ("sw_signature_dev", f'"{dev}"'), ("sw_signature", f'{{ "{prod[:half]}", "{prod[half:]}" }}')])

    def run_with_keys(self, names, *args):
        keys = [option for name in names for option in ("--public-key", str(self.keys / f"{name}.pem"))]
        return self.run_program(*keys, *args, "ecu.vbf")

    def test_a_file_converts_when_a_signature_verifies_with_a_key_given(self):
        self.write("ecu.vbf", self.signed(self.signature("dev"), self.signature("prod")))
        for names in (["dev"], ["prod"], ["other", "prod"], []):
            with self.subTest(keys=names):
                status, out, err = self.run_with_keys(names, "-f", "bin")
                self.assertEqual((status, err), (0, ""))
        status, out, err = self.run_with_keys(["dev"], "--info")
        self.assertEqual((status, err), (0, ""))
        self.assertIn(f"  signature sw_signature_dev: ok (key {self.keys / 'dev.pem'})\n"
                      "  signature sw_signature: BAD (not made by these keys)\n", out)
        status, out, err = self.run_program("--info", "ecu.vbf")
        self.assertIn("  signature sw_signature_dev: not checked (no key given)\n", out)
        status, out, err = self.run_with_keys(["prod", "other"], "--info", "--json")
        self.assertEqual(json.loads(out)["files"][0]["signatures"], [
            {"statement": "sw_signature_dev", "verdict": "bad", "key": None},
            {"statement": "sw_signature", "verdict": "ok", "key": str(self.keys / "prod.pem")}])

    def test_a_file_no_key_given_verifies_is_refused(self):
        good = self.signature("dev")
        broken = good[:100] + ("0" if good[100] != "0" else "1") + good[101:]  # one digit of the signature
        for case, content, names in (("other keys", self.signed(good, self.signature("prod")), ["other"]),
                                     ("a changed signature", self.signed(broken, self.signature("prod")), ["dev"]),
                                     ("no signature", support.signed_vbf(self.BLOCKS, self.TABLE_AT), ["dev"])):
            with self.subTest(case):
                self.new_folder()
                self.write("ecu.vbf", content)
                status, out, err = self.run_with_keys(names, "-f", "srec")
                self.assertEqual((status, out), (1, ""))
                self.assertTrue(err.endswith("vbf2bin: ecu.vbf: not converted: no signature of it verifies with the "
                                             "keys given (--no-verify converts anyway)\n"), err)
                self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["ecu.vbf"])
                status, out, err = self.run_with_keys(names, "--no-verify", "-f", "srec")
                self.assertEqual(status, 0, err)
                self.assertIn("warning: ", err)

    def test_blocks_copied_unread_leave_table_and_signatures_unchecked_not_bad(self):
        """--no-verify copies large stored blocks without reading them: nothing can then be
        said of the table or the signatures, and no signature is called bad for it."""
        blocks = [(0x80000000, bytes(range(256)) * 12288), (0x80400000, b"calibration")]  # 3 MiB: past a read
        self.write("ecu.vbf", support.signed_vbf(blocks, self.TABLE_AT, fields=[("sw_signature", '"ABCD"')]))
        status, out, err = self.run_with_keys(["dev"], "--no-verify", "-f", "bin")
        self.assertEqual((status, err), (0, "vbf2bin: ecu.vbf: warning: verification table: not checked (--no-verify "
                                            "copied blocks unread)\nvbf2bin: ecu.vbf: warning: signatures: not checked "
                                            "(--no-verify copied blocks unread)\n"))

    def pss_key(self, name, *restrictions):
        """An RSA-PSS key pair made with the rsa_pss_keygen_* `restrictions`, as NAME.key and
        NAME.pem, once."""
        if not (self.keys / f"{name}.pem").exists():
            options = [option for restriction in restrictions for option in ("-pkeyopt", f"rsa_pss_keygen_{restriction}")]
            subprocess.run(["openssl", "genpkey", "-algorithm", "RSA-PSS", "-pkeyopt", "rsa_keygen_bits:2048", *options,
                            "-out", self.keys / f"{name}.key"], check=True, capture_output=True)
            subprocess.run(["openssl", "pkey", "-in", self.keys / f"{name}.key", "-pubout", "-out",
                            self.keys / f"{name}.pem"], check=True, capture_output=True)
        return self.keys / f"{name}.pem"

    def test_every_key_of_a_key_file_is_tried_and_named_by_its_place(self):
        self.write("ecu.vbf", self.signed(self.signature("dev"), self.signature("prod")))
        keys = self.write("keys.pem", b"".join((self.keys / f"{name}.pem").read_bytes() for name in ("other", "prod")))
        status, out, err = self.run_program("--public-key", "keys.pem", "-f", "bin", "ecu.vbf")
        self.assertEqual((status, err), (0, ""))
        status, out, err = self.run_program("--public-key", "keys.pem", "--info", "ecu.vbf")
        self.assertIn("  signature sw_signature_dev: BAD (not made by these keys)\n"
                      "  signature sw_signature: ok (key keys.pem#2)\n", out)
        status, out, err = self.run_program("--public-key", "keys.pem", "--info", "--json", "ecu.vbf")
        self.assertEqual(json.loads(out)["files"][0]["signatures"][1]["key"], "keys.pem#2")
        keys.write_bytes(keys.read_bytes() + b"-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n")
        status, out, err = self.run_program("--public-key", "keys.pem", "ecu.vbf")
        self.assertEqual((status, out), (2, ""))
        self.assertTrue(err.startswith("vbf2bin: keys.pem: not a public key: key 3: "), err)

    def test_a_signature_with_another_salt_length_is_refused(self):
        signature = subprocess.run(["openssl", "dgst", "-sha256", "-sigopt", "rsa_padding_mode:pss", "-sigopt",
                                    "rsa_pss_saltlen:20", "-sign", self.keys / "dev.key", self.keys / "message"],
                                   check=True, capture_output=True).stdout.hex().upper()
        self.write("ecu.vbf", support.signed_vbf(self.BLOCKS, self.TABLE_AT, fields=[("sw_signature", f'"{signature}"')]))
        status, out, err = self.run_with_keys(["dev"], "-f", "bin")
        self.assertEqual(status, 1)
        self.assertIn("no signature of it verifies with the keys given", err)

    def test_rsa_pss_keys_check_what_their_restrictions_allow(self):
        sha256 = self.pss_key("pss-sha256", "md:sha256", "mgf1_md:sha256", "saltlen:32")
        signature = subprocess.run(["openssl", "dgst", "-sha256", "-sigopt", "rsa_padding_mode:pss", "-sigopt",
                                    "rsa_pss_saltlen:32", "-sigopt", "rsa_mgf1_md:sha256", "-sign",
                                    sha256.with_suffix(".key"), self.keys / "message"],
                                   check=True, capture_output=True).stdout.hex().upper()
        self.write("ecu.vbf", support.signed_vbf(self.BLOCKS, self.TABLE_AT, fields=[("sw_signature", f'"{signature}"')]))
        for key in (sha256, self.pss_key("pss")):
            with self.subTest(key.name):
                status, out, err = self.run_program("--public-key", str(key), "--info", "ecu.vbf")
                self.assertEqual((status, err), (0 if key == sha256 else 1, ""))
                self.assertIn(f"  signature sw_signature: {'ok' if key == sha256 else 'BAD'}", out)
        for restrictions, said in ((["md:sha512", "mgf1_md:sha512"], "SHA-512"),
                                   (["md:sha256", "mgf1_md:sha256", "saltlen:64"], "salts of at least 64 bytes"),
                                   (["md:sha256"], "MGF1 with SHA-1 (where they name none)")):
            with self.subTest(restrictions):
                key = self.pss_key("pss-" + "-".join(restrictions).replace(":", ""), *restrictions)
                status, out, err = self.run_program("--public-key", str(key), "ecu.vbf")
                self.assertEqual((status, out), (2, ""))
                self.assertEqual(err, f"vbf2bin: {key}: not a public key: its RSA-PSS parameters restrict it to {said}, "
                                      "and signatures here are made with SHA-256, MGF1 with SHA-256 and a 32-byte salt\n")

    def test_a_key_file_is_read_up_to_1_mib(self):
        self.write("ecu.vbf", self.signed(self.signature("dev"), self.signature("prod")))
        self.write("large.pem", (self.keys / "dev.pem").read_bytes() + b" " * (1 << 20))
        for key in ("large.pem", "/dev/zero"):
            with self.subTest(key):
                status, out, err = self.run_program("--public-key", key, "ecu.vbf")
                self.assertEqual((status, out, err), (2, "", f"vbf2bin: {key}: not a key file: it runs past 1 MiB\n"))
        status, out, err = self.run_program("--public-key", "/dev/stdin", "-f", "bin", "ecu.vbf",
                                            input=(self.keys / "dev.pem").read_bytes())
        self.assertEqual((status, err), (0, ""))

    def test_a_key_file_that_holds_no_key_is_a_usage_error(self):
        self.write("ecu.vbf", support.signed_vbf(self.BLOCKS, self.TABLE_AT))
        self.write("key.pem", b"-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n")
        status, out, err = self.run_program("--public-key", "key.pem", "ecu.vbf")
        self.assertEqual((status, out), (2, ""))
        self.assertTrue(err.startswith("vbf2bin: key.pem: not a public key: "), err)


class StreamsTest(ProgramTest):
    def test_standard_input_and_output(self):
        image = image_of(TWO_BLOCKS)
        done = subprocess.run([PROGRAM, "-O", "-", "-"], input=GOOD, cwd=self.dir, capture_output=True, timeout=60)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, image, b""))
        done = subprocess.run([PROGRAM, "-O", "out.bin", "-"], input=GOOD, cwd=self.dir, capture_output=True,
                              timeout=60)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual((self.dir / "out.bin").read_bytes(), image)

    # (case, blocks in file order, options)
    SAME_OUTPUT_CASES = [
        ("in address order", [(0x0000FFF0, bytes(range(0x20))), (0x00010020, b"\x01\x02"),
                              (0x00FFFFFE, b"\x03\x04\x05")], []),
        ("data below the first block", [(0x00002000, b"\x01" * 9), (0x00001000, b"\x02" * 5)], []),
        ("overlapping", [(0x100, b"\x11" * 16), (0x108, b"\x22" * 16), (0x104, b"")], ["--fill", "0x5A"]),
        ("one block", [(0x80000000, bytes(range(256)) * 3)], ["--line-bytes", "7"]),
        ("data past 0xFFFFFFFF", [(0xFFFFFFF0, bytes(0x20))], []),
        ("a span over 1 GiB", [(0x00000000, b"\x01"), (0x40000000, b"\x02")], []),
        ("an empty block above the data", EMPTY_ON_TOP, []),
        ("an empty block alone", [(0x1000, b"")], ["--fill", "0x5A"]),
        ("blocks that meet in the image alone", [(0x1000, b"\x11" * 4), (0x01001002, b"\x22" * 4)], []),
        ("a trailer that differs", [(0x10, b"\x01"), vbfgen.block(0x20, b"\x02", trailer=b"\x00\x00")], []),
        ("a trailer that differs, not verified", [(0x10, b"\x01"), vbfgen.block(0x20, b"\x02", trailer=b"\x00\x00")],
         ["--no-verify"]),
    ]

    def test_a_file_a_pipe_and_standard_output_make_the_same_output(self):
        """A file is converted as it is read, in order or in place (read twice where it must
        be); a pipe, or anything to standard output, may be converted from the input held in
        memory. Each way gives the same bytes, the same messages and the same verdict."""
        for case, blocks, options in self.SAME_OUTPUT_CASES:
            self.write("out.vbf", vbfgen.vbf(blocks))
            for fmt in ("image", "bin", "ihex", "srec"):
                with self.subTest(case=case, format=fmt):
                    results = []
                    for source, target in (("out.vbf", "out.x"), ("-", "out.x"), ("out.vbf", "-")):
                        (self.dir / "out.x").unlink(missing_ok=True)
                        done = subprocess.run([PROGRAM, "-f", fmt, *options, "-O", target, source], cwd=self.dir,
                                              capture_output=True, input=(self.dir / "out.vbf").read_bytes(),
                                              timeout=60)
                        made = self.dir / "out.x"
                        output = done.stdout if target == "-" else made.read_bytes() if made.exists() else None
                        messages = done.stderr.decode().replace("out.vbf:", "-:")
                        results.append((done.returncode, output, messages))
                    file_to_file, pipe_to_file, file_to_standard_output = results
                    if fmt == "image" and not options and file_to_file[0] == 0:
                        self.assertEqual(file_to_file[1], image_of(blocks))
                    self.assertEqual(file_to_file, pipe_to_file)
                    if file_to_file[0] == 0:
                        self.assertEqual(file_to_standard_output, file_to_file)
                    else:  # standard output has nothing to take back
                        self.assertEqual(file_to_standard_output, (file_to_file[0], b"", file_to_file[2]))
            with self.subTest(case=case, format="split"):
                results = []
                for source in ("out.vbf", "-"):
                    done = subprocess.run([PROGRAM, "-f", "split", *options, "-O", "out", source], cwd=self.dir,
                                          capture_output=True, input=(self.dir / "out.vbf").read_bytes(), timeout=60)
                    made = {path.name: path.read_bytes() for path in self.dir.glob("out_*")}
                    for path in self.dir.glob("out_*"):
                        path.unlink()
                    results.append((done.returncode, made, done.stdout.decode().replace("out.vbf ", "- "),
                                    done.stderr.decode().replace("out.vbf:", "-:")))
                self.assertEqual(results[0], results[1])

    def test_a_named_pipe_and_process_substitution_read_as_the_file(self):
        """Inputs that can be read only once, and whose size no one knows, convert in every
        format as the file does, and the report of one is the file's report."""
        blocks = [(0x2000, b"abc"), (0x1000, b"xyz")]  # out of order, apart
        self.write("in.vbf", vbfgen.vbf(blocks))
        fifo = self.dir / "pipe.vbf"
        os.mkfifo(fifo)

        def through(source, *args):
            """Runs the program on `source`: the file, "fifo" (fed by another process) or
            "substitution" (bash's <(cat ...)); its exit status, output and messages."""
            command = [PROGRAM, *args]
            if source == "substitution":
                command = ["bash", "-c", " ".join(command) + " <(cat in.vbf)"]
            else:
                command.append("pipe.vbf" if source == "fifo" else "in.vbf")
            writer = subprocess.Popen(["sh", "-c", "cat in.vbf > pipe.vbf"], cwd=self.dir) if source == "fifo" \
                else None
            done = subprocess.run(command, cwd=self.dir, capture_output=True, timeout=60)
            if writer:
                writer.wait(timeout=60)
            return done.returncode, done.stdout.decode(), done.stderr.decode()

        for fmt in ("image", "bin", "ihex", "srec", "split"):
            with self.subTest(format=fmt):
                made = []
                for source in ("file", "fifo", "substitution"):
                    status, _, err = through(source, "-f", fmt, "-O", "out")
                    self.assertEqual((status, err), (0, ""))
                    outputs = sorted(self.dir.glob("out*"))
                    made.append({path.name: path.read_bytes() for path in outputs})
                    for path in outputs:
                        path.unlink()
                self.assertEqual(made[1], made[0])
                self.assertEqual(made[2], made[0])
        reports = [through(source, "--info")[1].split("\n", 1)[1] for source in ("file", "fifo", "substitution")]
        self.assertNotIn("overlap", reports[0])
        self.assertEqual(reports[1:], [reports[0]] * 2)

    def test_output_path(self):
        self.write("in/ecu.vbf", GOOD)
        self.assertEqual(self.run_program("-O", "elsewhere.img", "in/ecu.vbf"),
                         (0, f"in/ecu.vbf -> elsewhere.img ({GOOD_SIZE} bytes)\n", ""))
        self.assertEqual((self.dir / "elsewhere.img").read_bytes(), image_of(TWO_BLOCKS))


class InfoTest(ProgramTest):
    @staticmethod
    def rows(out):
        """Block rows as [index, file offset, address, image offset, length, stored, computed,
        verdict]."""
        rows = (line.split(None, 7) for line in out.splitlines())
        return [row for row in rows if row and row[0].isdigit()]

    @staticmethod
    def line(out, start):
        return next(line.strip() for line in out.splitlines() if line.strip().startswith(start))

    def test_reports_header_blocks_checksums_and_image(self):
        blocks = [(0x80000100, b"\x01\x02\x03"), (0x00000010, bytes(range(40)))]
        content = vbfgen.vbf(blocks)
        self.write("ecu.vbf", content)
        status, out, err = self.run_program("--info", "ecu.vbf")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(self.images(), [])

        header_end = content.index(b"\n}") + 2
        checksum = vbfgen.crc32(content[header_end:])
        self.assertEqual(out.splitlines()[:9], [
            "ecu.vbf",
            "  vbf_version = 2.6",
            '  sw_part_number = "32218870AA"',
            "  sw_part_type = EXE",
            "  data_format_identifier = 0x00",
            "  ecu_address = 0x7A1",
            "  frame_format = CAN_STANDARD",
            "  erase = { { 0x00020000, 0x00008000 } }",
            f"  file_checksum = 0x{checksum:08X}",
        ])
        crcs = [f"0x{vbfgen.crc16_ccitt_false(data):04X}" for _, data in blocks]
        self.assertEqual(self.rows(out), [
            ["1", f"0x{header_end:08X}", "0x80000100", "0x00000100", "3", crcs[0], crcs[0], "ok"],
            ["2", f"0x{header_end + 13:08X}", "0x00000010", "0x00000010", "40", crcs[1], crcs[1], "ok"],
        ])
        self.assertEqual(self.line(out, "file checksum:"),
                         f"file checksum: CRC-32 0x{checksum:08X}, file_checksum 0x{checksum:08X}: ok")
        self.assertEqual(self.line(out, "image:"), "image: 259 bytes, addresses 0x00000010-0x80000102")
        self.assertNotIn("warning", out)

        # The size reported is the size a conversion writes.
        self.assertEqual(self.run_program("ecu.vbf")[1], "ecu.vbf -> ecu.bin (259 bytes)\n")

    def test_checks(self):
        first, second = b"\x10\x20\x30", b"\x40\x50"
        crcs = [f"0x{vbfgen.crc16_ccitt_false(data):04X}" for data in (first, second)]

        def body(second_trailer=None):
            return vbfgen.block(0x1000, first) + vbfgen.block(0x2000, second, second_trailer)

        def file(second_trailer=None, fields=vbfgen.DEFAULT_FIELDS, with_checksum=True):
            return vbfgen.vbf([body(second_trailer)], fields, with_checksum)

        # (case, file, exit status, second block's stored trailer and verdict, end of the file
        # checksum line)
        cases = [
            ("all good", file(), 0, [crcs[1], "ok"], ": ok"),
            ("bad trailer", file(b"\xBE\xEF"), 1, ["0xBEEF", "MISMATCH"], ": ok"),
            ("cut trailer", file(b"\xBE"), 0, ["-", "CUT: the file ends inside the trailer"], ": ok"),
            ("missing trailer", file(b""), 0, ["-", "MISSING: the file ends before the trailer"], ": ok"),
            ("bad file checksum", vbfgen.header(vbfgen.DEFAULT_FIELDS, 0x12345678) + body(), 1,
             [crcs[1], "ok"], "file_checksum 0x12345678: MISMATCH"),
            ("no file checksum", file(with_checksum=False), 0, [crcs[1], "ok"], "file_checksum absent"),
        ]
        for case, content, expected_status, second_trailer, checksum_end in cases:
            with self.subTest(case):
                self.new_folder()
                self.write("ecu.vbf", content)
                status, out, err = self.run_program("--info", "ecu.vbf")
                self.assertEqual((status, err), (expected_status, ""))
                rows = self.rows(out)
                stored, verdict = second_trailer
                self.assertEqual([row[5:] for row in rows],
                                 [[crcs[0], crcs[0], "ok"], [stored, crcs[1], verdict]])
                self.assertTrue(self.line(out, "file checksum:").endswith(checksum_end))
                refused = [line for line in out.splitlines() if "refused" in line]
                self.assertEqual(len(refused), expected_status)
                self.assertEqual(self.images(), [])

    def test_numbers_written_in_decimal(self):
        body = vbfgen.block(0x10, b"\x01\x02")
        fields = [(name, "0" if name == "data_format_identifier" else value)
                  for name, value in vbfgen.DEFAULT_FIELDS]
        header = vbfgen.header(fields)
        checksum = vbfgen.crc32(body)
        header = header.replace(b"\n}", f"\nfile_checksum = {checksum};\n}}".encode(), 1)
        self.write("ecu.vbf", header + body)
        status, out, err = self.run_program("--info", "ecu.vbf")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(self.line(out, "file checksum:"),
                         f"file checksum: CRC-32 0x{checksum:08X}, file_checksum {checksum}: ok")
        self.assertIn("  data format: 0, stored", out.splitlines())

    def test_every_statement_in_file_order_each_on_one_line(self):
        """Lists over several lines, lists of strings, header and { apart, CRLF lines: each
        statement is printed with its value on one line, each run of blanks one space."""
        header = (b"vbf_version = 2.6;\r\n// Created by a packer\r\nheader\r\n{\r\n"
                  b"  sw_version = \"1.0  beta\";\r\n  erase = {\r\n    {0x800C0000,0x00540000},\r\n"
                  b"    { 0x80000000, /* boot */ 0x10 }\r\n  };\r\n"
                  b"  sw_signature_dev = {\r\n    \"A1B2\",\r\n    \"C3{D4\"\r\n  };\r\n  call = 0x80000000;\r\n}")
        self.write("ecu.vbf", header + vbfgen.block(0, b"\x01"))
        status, out, err = self.run_program("--info", "ecu.vbf")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(out.splitlines()[1:6], [
            "  vbf_version = 2.6",
            '  sw_version = "1.0  beta"',
            "  erase = { {0x800C0000,0x00540000}, { 0x80000000, 0x10 } }",
            '  sw_signature_dev = { "A1B2", "C3{D4" }',
            "  call = 0x80000000",
        ])

    def test_fields_only_as_statements(self):
        header = (b"// file_checksum = 0x12345678;\nvbf_version = 2.6;\nheader {\n"
                  b'  sw_part_number = "A;B"; // sw_part_type = EXE;\n  ecu_address=0x7A1 ;\n'
                  b"  sw_part_type_extra = X;\n}")
        self.write("ecu.vbf", header + vbfgen.block(0, b"\x01"))
        status, out, _ = self.run_program("--info", "ecu.vbf")
        self.assertEqual(status, 0)
        self.assertEqual(out.splitlines()[1:7], ["  vbf_version = 2.6", '  sw_part_number = "A;B"',
                                                 "  ecu_address = 0x7A1", "  sw_part_type_extra = X",
                                                 "  data format: 0x00, stored",
                                                 "  block  file offset  address"
                                                 "     image offset      length  trailer  computed"])
        self.assertTrue(self.line(out, "file checksum:").endswith("file_checksum absent"))

    def test_each_column_stands_under_its_heading(self):
        """Numbers end where their heading ends; addresses and checksums start where it starts."""
        self.write("ecu.vbf", vbfgen.vbf([(0x01000010, b"\x01" * 300)]))
        _, out, _ = self.run_program("--info", "ecu.vbf")
        heading = next(line for line in out.splitlines() if line.strip().startswith("block  file offset"))
        row = next(line for line in out.splitlines() if line.strip().startswith("1 "))
        for name, value, aligned in (("block", "1", "right"), ("file offset", "0x", "left"),
                                     ("address", "0x01000010", "left"), ("image offset", "0x00000010", "left"),
                                     ("length", "300", "right"), ("trailer", "0x", "left")):
            with self.subTest(column=name):
                at = heading.index(name)
                if aligned == "left":
                    self.assertEqual(row.index(value, at - 1), at)
                else:
                    self.assertEqual(row.index(value, max(0, at - 5)) + len(value), at + len(name))

    def test_a_cut_file_shows_its_blocks_up_to_the_cut(self):
        cases = [(vbfgen.vbf([(0x100, b"\x01\x02"), (0x200, b"\x03" * 50)])[:-20], ["0x00000100"],
                  "block 2 at 0x00000200: its data runs past the end of the file (50 bytes declared, 32 present)"),
                 (HEADER + struct.pack(">II", 0x1000, 100) + b"\x01\x02", [],
                  "block 1 at 0x00001000: its data runs past the end of the file (100 bytes declared, 2 present)")]
        for content, rows, refusal in cases:
            with self.subTest(refusal=refusal):
                self.write("ecu.vbf", content)
                status, out, err = self.run_program("--info", "ecu.vbf")
                self.assertEqual((status, err), (1, ""))
                self.assertEqual([row[2] for row in self.rows(out)], rows)
                self.assertEqual(out.splitlines()[-1], "  refused: " + refusal)

    def test_what_only_the_image_or_the_end_of_the_file_shows(self):
        content = vbfgen.vbf([(0x00001000, b"\x11" * 4), (0x01001000, b"\x22" * 2)], with_checksum=False)
        self.write("ecu.vbf", content + b"\x00" * 8)
        status, out, err = self.run_program("--info", "ecu.vbf")
        self.assertEqual((status, err), (0, ""))
        self.assertIn("  warning: the file ends with 8 bytes after the last block, too few to be a block;"
                      " they are ignored\n"
                      "  overlap in the image: block 2 at 0x01001000 (image offset 0x001000)"
                      " overlaps block 1 at 0x00001000\n", out)

    def test_refused_file_among_others(self):
        self.write("bad.vbf", HEADER + b"\n")
        self.write("good.vbf", GOOD)
        single = self.run_program("--info", "good.vbf")
        self.assertEqual(single[0], 0)
        status, out, err = self.run_program("--info", "good.vbf", "bad.vbf", "good.vbf")
        self.assertEqual((status, err), (1, ""))
        reports = out.split("\n\n")
        self.assertEqual([reports[0] + "\n", reports[2]], [single[1], single[1]])
        # What could be read, then why it would be refused.
        self.assertEqual(reports[1].splitlines()[0], "bad.vbf")
        self.assertIn("  data format: 0x00, stored", reports[1].splitlines())
        self.assertEqual(reports[1].splitlines()[-1], f"  refused: {NO_BLOCKS}")
        self.assertEqual(self.images(), [])

    def test_json_carries_any_file_name_exactly(self):
        names = ['say "hi".vbf', "back\\slash.vbf", "tab\there.vbf", "control\x01.vbf"]
        for name in names:
            self.write(name, GOOD)
        status, out, err = self.run_program("--info", "--json", *names)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual([report["file"] for report in json.loads(out)["files"]], names)

    def test_a_header_that_is_not_a_vbf_header_says_no_data_format(self):
        self.write("plain.vbf", b"header {\n  sw_part_type = EXE;\n}\nxxxxxxxx")
        self.assertEqual(self.run_program("--info", "plain.vbf"),
                         (1, 'plain.vbf\n  sw_part_type = EXE\n  refused: not a VBF file: the header does not hold "vbf"\n',
                          ""))

    def test_a_pipe_gives_the_report_of_the_file(self):
        """Overlaps are named from the blocks' places kept as the pipe passes, and from the file
        read again."""
        content = vbfgen.vbf([(0x100, b"\x01" * 8), (0x104, b"\x02" * 8), (0x0FC, b"\x03" * 6)])
        self.write("ecu.vbf", content)
        from_file = self.run_program("--info", "ecu.vbf")
        from_pipe = subprocess.run([PROGRAM, "--info", "-"], cwd=self.dir, capture_output=True, input=content,
                                   timeout=60)
        self.assertEqual(from_file[:2], (0, from_pipe.stdout.decode().replace("-\n", "ecu.vbf\n", 1)))
        self.assertEqual([line for line in from_file[1].splitlines() if "overlap" in line],
                         ["  overlap: block 2 at 0x00000104 overlaps block 1 at 0x00000100",
                          "  overlap: block 3 at 0x000000FC overlaps block 1 at 0x00000100"])


class UsageTest(ProgramTest):
    def test_usage_errors(self):
        self.write("ecu.vbf", GOOD)
        for args in ([], ["--info"], ["-o"], ["--bogus", "ecu.vbf"], ["--info", "-o", "out", "ecu.vbf"],
                     ["-O", "x", "ecu.vbf", "ecu.vbf"], ["-"], ["-f", "elf", "ecu.vbf"], ["-f", "ihex", "--fill", "1", "ecu.vbf"],
                     ["-f", "ihex", "--line-bytes", "256", "ecu.vbf"], ["-f", "srec", "--line-bytes", "251", "ecu.vbf"],
                     ["-f", "bin", "--fill", "256", "ecu.vbf"], ["-f", "split", "-O", "-", "ecu.vbf"],
                     ["-o", "out", "-O", "x", "ecu.vbf"], ["--json", "ecu.vbf"]):
            with self.subTest(args=args):
                status, out, err = self.run_program(*args)
                self.assertEqual((status, out), (2, ""))
                self.assertTrue(err.startswith("vbf2bin: "), err)
                self.assertIn(USAGE, err)
                self.assertEqual(self.images(), [])

    def test_help_and_version(self):
        status, out, err = self.run_program("--help")
        self.assertEqual((status, err), (0, ""))
        for option in ("-o,--output-dir DIR", "-O,--output PATH", "-f,--format FORMAT", "--fill BYTE",
                       "--line-bytes N", "--no-verify", "--info", "--json", "--version", "FILE"):
            self.assertIn(option, out)
        self.assertEqual(self.run_program("--version"), (0, "vbf2bin 1.1 (Tessarin)\n", ""))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
