#!/usr/bin/env python3
"""The formats with real addresses, written from lists of blocks: srecord's srec_info and
srec_cat (Debian package srecord) read the Intel HEX and S-record outputs back to the data at
its addresses (zeros in the gaps), which is also the real-address binary with fill 0x00. Usage: test_formats.py PATH_TO_FORMAT_DRIVER
[unittest options]"""
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import unittest

import support

DRIVER = None  # the program under test, from the command line
SREC_CAT = shutil.which("srec_cat")
SREC_INFO = shutil.which("srec_info")


def memory_of(blocks):
    """{address: byte} of the blocks written in order, later ones over earlier ones."""
    memory = {}
    for address, data in blocks:
        for i, byte in enumerate(data):
            memory[address + i] = byte
    return memory


def span_of(memory, fill):
    """The bytes from the lowest address held to the highest, `fill` between."""
    return bytes(memory.get(a, fill) for a in range(min(memory), max(memory) + 1))


def runs_of(memory):
    """[(start, end)] of the runs of addresses that `memory` holds, in address order."""
    runs = []
    for address in sorted(memory):
        if runs and runs[-1][1] == address:
            runs[-1] = (runs[-1][0], address + 1)
        else:
            runs.append((address, address + 1))
    return runs


def random_blocks(rng, count, window, longest):
    """`count` blocks at random places in `window` (a range), overlapping at random."""
    blocks = []
    for _ in range(count):
        length = rng.randint(1, longest)
        blocks.append((rng.randrange(window.start, window.stop - length), rng.randbytes(length)))
    return blocks


RNG = random.Random(13)
# (case, blocks in file order)
CASES = [
    ("apart", [(0x80000000, RNG.randbytes(100)), (0x80001000, RNG.randbytes(300))]),
    ("overlapping", [(0x1000, b"\x11" * 64), (0x1020, b"\x22" * 64), (0x0FF0, b"\x33" * 24), (0x1010, b"")]),
    ("64 KiB boundaries", [(0x0001FFF0, RNG.randbytes(0x30)), (0x0002FFFF, b"\x01\x02"), (0x0004FFFF, b"\x03")]),
    ("across 0xFFFF", [(0xFFF0, RNG.randbytes(0x20))]),
    ("across 0xFFFFFF", [(0x00FFFFF8, RNG.randbytes(0x10))]),
    ("top of the address space", [(0xFFFFFF00, RNG.randbytes(0x100))]),
    ("many small", random_blocks(RNG, 300, range(0x3FF00, 0x50000), 40)),
]
LINE_BYTES = {"ihex": (None, 1, 7, 255), "srec": (None, 1, 7, 250)}
SREC_CAT_FORMAT = {"ihex": "-intel", "srec": "-motorola"}


def blocks_file(blocks):
    return b"".join(struct.pack(">II", address, len(data)) + data for address, data in blocks)


class FormatTest(support.ProgramTest):
    PREFIX = "formats-"

    @classmethod
    def setUpClass(cls):
        if not (SREC_CAT and SREC_INFO):
            raise AssertionError("srec_cat and srec_info are needed: install srecord (scripts/install-deps.sh)")

    def write(self, fmt, blocks, output, option=None, **run):
        """Runs the driver; returns the completed process."""
        (self.dir / "blocks").write_bytes(blocks_file(blocks))
        args = [DRIVER, fmt, output, "blocks"] + ([str(option)] if option is not None else [])
        return subprocess.run(args, cwd=self.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, **run)

    def srecord(self, program, *args):
        status, out, err = self.run_command([program], *args)
        self.assertEqual(status, 0, err)
        return out

    def read_back(self, name, fmt, memory):
        """The bytes that srecord reads from `name` (`fmt` is its option), from the lowest
        address of `memory` on, zeros in the gaps; it must find data exactly where `memory`
        has it. srecord checks every checksum and the S-record count on the way. (Its filters
        that take address ranges fail near 0xFFFFFFFF, so none is used.)"""
        info = self.srecord(SREC_INFO, name, fmt)
        found = [(int(low, 16), int(high, 16) + 1) for low, high in re.findall(r"([0-9A-F]+) - ([0-9A-F]+)", info)]
        self.assertEqual(found, runs_of(memory), info)
        low = min(memory)
        self.srecord(SREC_CAT, name, fmt, "-offset", f"-{low:#x}", "-o", "back.bin", "-binary")
        return (self.dir / "back.bin").read_bytes()

    def test_text_formats_read_back_to_the_data_at_its_addresses(self):
        for case, blocks in CASES:
            memory = memory_of(blocks)
            expected = span_of(memory, 0)
            for fmt, line_bytes in LINE_BYTES.items():
                for option in line_bytes:
                    with self.subTest(case=case, format=fmt, line_bytes=option):
                        done = self.write(fmt, blocks, "ecu.out", option)
                        self.assertEqual(done.returncode, 0, done.stderr.decode())
                        self.assertEqual(self.read_back("ecu.out", SREC_CAT_FORMAT[fmt], memory), expected)

    def test_binary_holds_the_data_with_the_fill_between(self):
        for case, blocks in CASES:
            memory = memory_of(blocks)
            for fill in (0x00, 0xA5):
                with self.subTest(case=case, fill=fill):
                    done = self.write("bin", blocks, "ecu.bin", fill)
                    self.assertEqual(done.returncode, 0, done.stderr.decode())
                    self.assertEqual((self.dir / "ecu.bin").read_bytes(), span_of(memory, fill))

    def test_s_record_header_holds_the_name(self):
        self.assertEqual(self.write("srec", CASES[0][1], "ecu.srec").returncode, 0)
        self.assertIn('Header: "ecu"', self.srecord(SREC_INFO, "ecu.srec", "-motorola"))

    def test_standard_output_gets_the_same_bytes(self):
        blocks = CASES[2][1]
        for fmt in ("bin", "ihex", "srec"):
            with self.subTest(format=fmt):
                self.assertEqual(self.write(fmt, blocks, "-.out").returncode, 0)
                done = self.write(fmt, blocks, "-")
                self.assertEqual(done.returncode, 0, done.stderr.decode())
                self.assertEqual(done.stdout, (self.dir / "-.out").read_bytes())

    def test_data_past_0xffffffff(self):
        blocks = [(0xFFFFFFF0, bytes(range(0x20)))]
        for fmt in ("ihex", "srec"):
            with self.subTest(format=fmt):
                done = self.write(fmt, blocks, "ecu.out")
                self.assertEqual(done.returncode, 1)
                self.assertFalse((self.dir / "ecu.out").exists())
        self.assertEqual(self.write("bin", blocks, "ecu.bin").returncode, 0)
        self.assertEqual((self.dir / "ecu.bin").read_bytes(), bytes(range(0x20)))

    def test_binary_refuses_a_span_over_one_gib(self):
        done = self.write("bin", [(0x1000, b"\x01"), (0x1000 + (1 << 30), b"\x02")], "ecu.bin")
        self.assertEqual(done.returncode, 1)
        self.assertFalse((self.dir / "ecu.bin").exists())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    DRIVER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
