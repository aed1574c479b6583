#!/usr/bin/env python3
"""vbf2bin's reading of header numbers, repeated statements and its own options, and what
its messages say of them and of the files they name.
Usage: test_vbf2bin_messages.py PATH_TO_VBF2BIN [unittest options]"""
import os
import struct
import subprocess
import sys
import unittest

import support
import vbfgen

PROGRAM = None  # the program under test, from the command line

USAGE = "usage: vbf2bin [-o DIR | -O PATH] [-f FORMAT]"

BLOCKS = [(0x10, b"\x01\x02\x03"), (0x20, b"\x04")]
IMAGE = support.image_of(BLOCKS)
STORED = b"".join(vbfgen.block(address, data) for address, data in BLOCKS)
LZSS = b"".join(vbfgen.block(address, support.lzss(data), struct.pack(">H", vbfgen.crc16_ccitt_false(data)))
                for address, data in BLOCKS)


def crc(body):
    return f"0x{vbfgen.crc32(body):08X}"


def container(statements, body=STORED):
    """A container of `body` whose header holds the usual fields, then `statements`, the
    (name, value as written) of each data_format_identifier and file_checksum."""
    fields = [field for field in vbfgen.DEFAULT_FIELDS if field[0] != "data_format_identifier"]
    return vbfgen.header(fields + statements) + body


NOT_A_NUMBER = "file_checksum 0xZZZZ is not a 32-bit number; the file's checksum cannot be checked"


class ProgramTest(support.ProgramTest):
    """Runs the program in a fresh scratch folder."""
    PREFIX = "vbf2bin-messages-"
    # Bytes that are not UTF-8 show as escapes, so that a message that lets them through fails
    # to compare rather than to decode.
    ERRORS = "backslashreplace"

    def run_program(self, *args):
        """Runs the program; returns its exit status, stdout and stderr."""
        return self.run_command([PROGRAM], *args)

    def outputs(self):
        return sorted(p.name for p in self.dir.iterdir() if not p.name.endswith(".vbf"))


class HeaderStatementsTest(ProgramTest):
    def test_converting(self):
        # (case, statements, body, options, exit status, the messages after "vbf2bin: FILE: ",
        # whether the image is written)
        cases = [
            ("quoted file_checksum", [("file_checksum", f'"{crc(STORED)}"')], STORED, [], 0, [], True),
            ("quoted data_format_identifier", [("data_format_identifier", '"0x10"'), ("file_checksum", crc(LZSS))],
             LZSS, [], 0, [], True),
            ("file_checksum not a number", [("file_checksum", "0xZZZZ")], STORED, [], 1,
             [NOT_A_NUMBER, "not converted: its data cannot be verified against its file checksum"
                            " (--no-verify converts anyway)"], False),
            ("file_checksum not a number, not verifying", [("file_checksum", "0xZZZZ")], STORED, ["--no-verify"], 0,
             [f"warning: {NOT_A_NUMBER}"], True),
            ("a second file_checksum", [("file_checksum", crc(STORED)), ("file_checksum", "0x12345678")], STORED, [],
             0, [f"warning: another file_checksum statement (0x12345678) is ignored; the first ({crc(STORED)})"
                 " counts"], True),
            ("the first file_checksum counts", [("file_checksum", "0x12345678"), ("file_checksum", crc(STORED))],
             STORED, [], 1,
             [f"warning: another file_checksum statement ({crc(STORED)}) is ignored; the first (0x12345678) counts",
              f"checksum mismatch: file_checksum 0x12345678, computed {crc(STORED)}",
              "not converted: its data does not match its checksums (--no-verify converts anyway)"], False),
            ("a second data_format_identifier",
             [("data_format_identifier", "0x10"), ("data_format_identifier", "0x00"), ("file_checksum", crc(LZSS))],
             LZSS, [], 0,
             ["warning: another data_format_identifier statement (0x00) is ignored; the first (0x10) counts"], True),
        ]
        # A file is read as it passes; standard input without a temporary folder to keep it in
        # is read into memory whole.
        nowhere = dict(os.environ, TMPDIR=str(self.dir / "no such folder"))
        sources = (("a file", ["ecu.vbf"], None), ("standard input in memory", ["-O", "-", "-"], nowhere))
        for case, statements, body, options, status, messages, written in cases:
            for source, args, env in sources:
                with self.subTest(case, source=source):
                    self.new_folder()
                    content = container(statements, body)
                    (self.dir / "ecu.vbf").write_bytes(content)
                    done = subprocess.run([PROGRAM, *options, *args], cwd=self.dir, input=content, env=env,
                                          capture_output=True, timeout=60)
                    name = args[-1]
                    made = IMAGE if name == "-" else f"{name} -> ecu.bin ({len(IMAGE)} bytes)\n".encode()
                    self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                                     (status, made if written else b"",
                                      "".join(f"vbf2bin: {name}: {m}\n" for m in messages)))
                    if name != "-":
                        self.assertEqual(self.outputs(), ["ecu.bin"] if written else [])
                        if written:
                            self.assertEqual((self.dir / "ecu.bin").read_bytes(), IMAGE)

    def test_info(self):
        # (case, statements, body, exit status, lines the report holds)
        cases = [
            ("quoted file_checksum", [("file_checksum", f'"{crc(STORED)}"')], STORED, 0,
             [f'  file checksum: CRC-32 {crc(STORED)}, file_checksum "{crc(STORED)}": ok']),
            ("file_checksum not a number", [("file_checksum", "0xZZZZ")], STORED, 1,
             [f"  file checksum: CRC-32 {crc(STORED)}, file_checksum 0xZZZZ: NOT A 32-BIT NUMBER, cannot be checked",
              f"  refused: {NOT_A_NUMBER} (--no-verify converts anyway)"]),
            ("repeated statements",
             [("data_format_identifier", "0x10"), ("file_checksum", crc(LZSS)), ("data_format_identifier", "0x00"),
              ("file_checksum", "0x1")], LZSS, 0,
             ["  data_format_identifier = 0x10", f"  file_checksum = {crc(LZSS)}",
              "  warning: another data_format_identifier statement (0x00) is ignored; the first (0x10) counts",
              f"  warning: another file_checksum statement (0x1) is ignored; the first ({crc(LZSS)}) counts",
              "  data format: 0x10, LZSS",
              f"  file checksum: CRC-32 {crc(LZSS)}, file_checksum {crc(LZSS)}: ok"]),
        ]
        for case, statements, body, status, lines in cases:
            with self.subTest(case):
                (self.dir / "ecu.vbf").write_bytes(container(statements, body))
                done, out, err = self.run_program("--info", "ecu.vbf")
                self.assertEqual((done, err), (status, ""))
                report = out.splitlines()
                for line in lines:
                    self.assertIn(line, report)
                if status == 0:
                    self.assertFalse([line for line in report if line.startswith("  refused:")], out)


class OptionsTest(ProgramTest):
    def test_numbers_as_the_header_writes_them(self):
        """Hexadecimal after 0x or 0X, decimal otherwise: a leading zero does not make octal."""
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf([(0x10, bytes(range(40))), (0x80, b"\x55")]))
        # (options, the same options in plain decimal)
        cases = [
            (["--fill", "077"], ["--fill", "77"]),
            (["--fill", "0X4d"], ["--fill", "77"]),
            (["-f", "ihex", "--line-bytes", "010"], ["-f", "ihex", "--line-bytes", "10"]),
            (["-f", "srec", "--line-bytes", "0x10"], ["-f", "srec", "--line-bytes", "16"]),
        ]
        for options, plain in cases:
            with self.subTest(options=options):
                written, expected = (self.run_program(*args, "-O", "-", "ecu.vbf") for args in (options, plain))
                self.assertEqual(expected[0], 0, expected)
                self.assertEqual(written, expected)

    def test_arguments(self):
        unknown = 'unknown option {0} (a file whose name starts with "-" is given as ./{0})'
        # (arguments, exit status, its first line: stdout's when the file converts, else stderr's
        # after "vbf2bin: ")
        cases = [
            (["-O", "", "ecu.vbf"], 2, "-O is empty; give the output's path, or - for standard output"),
            (["-o", "", "ecu.vbf"], 0, f"ecu.vbf -> ecu.bin ({len(IMAGE)} bytes)"),
            (["-x.vbf"], 2, unknown.format("-x.vbf")),
            (["-x.vbf", "ecu.vbf"], 2, unknown.format("-x.vbf")),
            (["ecu.vbf", "--bogus"], 2, unknown.format("--bogus")),
            (["--bogus"], 2, unknown.format("--bogus")),
            (["./-x.vbf"], 0, f"./-x.vbf -> -x.bin ({len(IMAGE)} bytes)"),
            (["--", "-x.vbf"], 0, f"-x.vbf -> -x.bin ({len(IMAGE)} bytes)"),
            ([], 2, "FILE is required"),
            (["--fill", "0377", "ecu.vbf"], 2, "--fill: not a byte (0-255 or 0x00-0xFF): 0377"),
            (["--fill", "", "ecu.vbf"], 2, "--fill: not a byte (0-255 or 0x00-0xFF): "),
            (["-f", "ihex", "--line-bytes", "1O", "ecu.vbf"], 2, "--line-bytes must be 1 to 255 for ihex, not 1O"),
        ]
        for args, status, first in cases:
            with self.subTest(args=args):
                self.new_folder()
                (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
                (self.dir / "-x.vbf").write_bytes(vbfgen.vbf(BLOCKS))
                done, out, err = self.run_program(*args)
                if status == 0:
                    self.assertEqual((done, out.splitlines(), err), (0, [first], ""))
                else:
                    self.assertEqual((done, out, err.splitlines()[:1]), (2, "", [f"vbf2bin: {first}"]))
                    self.assertIn(USAGE, err)
                    self.assertEqual(self.outputs(), [])


class FileNamesTest(ProgramTest):
    def test_control_characters_are_escaped_in_messages(self):
        # (the name's bytes, as messages show it)
        cases = [
            (b"two\nlines.vbf", "two\\nlines.vbf"),
            (b"\x1b[31mred.vbf", "\\x1B[31mred.vbf"),
            (b"tab\there\r.vbf", "tab\\there\\r.vbf"),
            ("c1\u009b.vbf".encode(), "c1\\u009B.vbf"),
            (b"not utf-8 \xff.vbf", "not utf-8 \\xFF.vbf"),
            ("Прошивка café.vbf".encode(), "Прошивка café.vbf"),
        ]
        for name, shown in cases:
            with self.subTest(shown):
                self.new_folder()
                missing = f"vbf2bin: {shown}: cannot open: No such file or directory\n"
                self.assertEqual(self.run_program(name), (1, "", missing))
                with open(os.path.join(os.fsencode(self.dir), name), "wb") as file:
                    file.write(vbfgen.vbf(BLOCKS))
                status, out, err = self.run_program(name)
                self.assertEqual((status, out, err), (0, f"{shown} -> {shown[:-4]}.bin ({len(IMAGE)} bytes)\n", ""))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
