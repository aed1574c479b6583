#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into the folders beside this script. The
containers come from examples/vbfgen.py; run again after changing it."""
import lzma
import struct
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "examples"))
import vbfgen  # noqa: E402

SHORT_FIELDS = [("sw_part_type", "EXE")]


def raw_block(address: int, length: int, data: bytes, trailer: bytes = b"\x00\x00") -> bytes:
    """A block whose length field need not match its data."""
    return struct.pack(">II", address, length) + data + trailer


def containers() -> dict:
    code = bytes((i * 37 + 11) & 0xFF for i in range(64))
    return {
        "sample.vbf": vbfgen.sample(),
        "worked_example.vbf": b"vbf{\n}" + vbfgen.block(0x01000004, b"\xDD\xEE", b"\x00\x00")
        + vbfgen.block(0x10, b"\xAA\xBB\xCC", b"\x00\x00"),
        "descending.vbf": vbfgen.vbf([(0x00020400, code), (0x00020000, code[:16])], SHORT_FIELDS),
        "overlapping.vbf": vbfgen.vbf([(0x100, b"1111"), (0x102, b"22")], SHORT_FIELDS),
        "cut_trailer.vbf": vbfgen.vbf([(0x40, b"AB"), vbfgen.block(0x80, b"CD", b"\x01")], SHORT_FIELDS),
        "crlf_header.vbf": b"vbf_version = 2.6;\r\nheader {\r\n}" + vbfgen.block(0, b"crlf"),
        "nul_before_signature.vbf": b"x\x00vbf\n}" + vbfgen.block(0, b"A"),
        "zero_length_last.vbf": vbfgen.vbf([(0, b"F"), (6, b"")], SHORT_FIELDS),
        "highest_address.vbf": vbfgen.vbf([(0xFFFFFFFF, b"\x7E")], SHORT_FIELDS),
        "absurd_length.vbf": vbfgen.vbf([(0x10, b"ok"), raw_block(0x20, 0xFFFFFFF6, b"xy")], SHORT_FIELDS,
                                        with_checksum=False),
        "many_blocks.vbf": vbfgen.vbf([(0x1000 - i, bytes([i])) for i in range(200)], SHORT_FIELDS),
        "header_only.vbf": vbfgen.header(SHORT_FIELDS) + b"\x00" * 8,
        "not_vbf.vbf": b"VBF\nheader {\n}" + vbfgen.block(0, b"A"),
    }


PATHS = [
    "D:\\ecu\\flash.vbf",
    "C:\\my.data\\ecu",
    "D:ecu.old.vbf",
    "\\\\server\\share\\ecu.",
    "/data/ecu.vbf",
    "dir.v2/ecu",
    "C:\\a/b.c/ecu",
    ".vbf",
]


def lzss(tokens: list) -> bytes:
    """Packs LZSS tokens, most significant bit first: a byte is a literal, a pair (position,
    count) the 15-bit copy token; the last byte is padded with zero bits."""
    bits = ""
    for token in tokens:
        if isinstance(token, int):
            bits += "1" + format(token, "08b")
        else:
            bits += "0" + format(token[0], "010b") + format(token[1], "04b")
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def lzss_blocks() -> dict:
    text = b"erase, write, verify; "
    return {
        "literals": lzss(list(text)),
        # Copies near, overlapping, from the zero-filled ring, then the end and a stray literal.
        "copies": lzss(list(b"abc") + [(1, 1), (3, 4), (600, 15), (0, 0), 0x51]),
        "expanding": lzss([0xFF] + [(1, 15)] * 60),
        "wrapping": lzss(list(range(256)) * 4 + list(b"xyz") + [(1, 1), (7, 0)]),
    }


def lzma_blocks() -> dict:
    text = b"Flash me, ECU! " * 8
    xz = lzma.compress(text, format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC32, preset=1)
    return {
        "text.xz": xz,
        "text.lzma": lzma.compress(text, format=lzma.FORMAT_ALONE, preset=1),
        "crc64.xz": lzma.compress(bytes(range(200)), format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC64, preset=1),
        "two_streams.xz": xz + lzma.compress(b"more", format=lzma.FORMAT_XZ, preset=1),
        "cut.xz": xz[:-5],
    }


def streaming_seeds() -> dict:
    """Containers behind the streaming target's two option bytes (odd first byte: the second
    is the fill), stored and compressed."""
    seeds = {name: b"\x01\xA5" + data for name, data in containers().items()}
    seeds["zero_fill_overlapping.vbf"] = b"\x00\x00" + containers()["overlapping.vbf"]
    text = b"Flash me, ECU! " * 8
    packed = lzma.compress(text, format=lzma.FORMAT_XZ, check=lzma.CHECK_CRC32, preset=1)
    for identifier, stored in (("0x10", lzss(list(b"abc") + [(1, 1), (3, 4)])), ("0x20", packed)):
        fields = SHORT_FIELDS + [("data_format_identifier", identifier)]
        seeds[f"compressed_{identifier}.vbf"] = b"\x01\xFF" + vbfgen.header(fields) + b"".join(
            vbfgen.block(address, stored, b"\x00\x00") for address in (0x300, 0x100, 0x120))
    return seeds


def fuzz_block(base: int, offset: int, data: bytes) -> bytes:
    """A block as FuzzBlocks.h reads it: base index, 16-bit offset, length, data."""
    return struct.pack(">BHB", base, offset, len(data)) + data


def block_lists() -> dict:
    """Blocks for the writers, without the writers' option bytes."""
    ramp = bytes(range(200))
    return {
        "apart": fuzz_block(0, 0x100, ramp[:40]) + fuzz_block(0, 0x400, ramp[:3]),
        "overlapping": fuzz_block(0, 0x10, ramp[:32]) + fuzz_block(0, 0x18, b"\xAA" * 8)
        + fuzz_block(0, 0x08, b"\xBB" * 12) + fuzz_block(0, 0x10, b""),
        "across_0xffff": fuzz_block(1, 0x7FF0, ramp[:40]),
        "across_0xffffff": fuzz_block(3, 0x7FF8, ramp[:16]) + fuzz_block(3, 0x7FF8, ramp[:2]),
        "past_4gib": fuzz_block(5, 0x7FF0, ramp[:32]),
        "many_small": b"".join(fuzz_block(2, 0x7F00 + 3 * i, ramp[i:i + 5]) for i in range(60)),
    }


def write(folder: str, files: dict) -> None:
    target = HERE / folder
    target.mkdir(exist_ok=True)
    for name, data in files.items():
        (target / name).write_bytes(data)


def main() -> int:
    write("vbf_image", containers())
    write("convert_chain", containers())
    write("base_name", {f"path{i}": p.encode("latin-1") for i, p in enumerate(PATHS)})
    write("lzss", lzss_blocks())
    write("lzma", lzma_blocks())
    # Options: 16 bytes per Intel HEX record, 32 per S-record, fill 0xFF; then one byte each.
    write("writers", {name: b"\x0F\x1F\xFF" + blocks for name, blocks in block_lists().items()})
    write("writers", {name + "_1": b"\x00\x00\x00" + blocks for name, blocks in block_lists().items()})
    write("split_writer", block_lists())
    write("streaming", streaming_seeds())
    return 0


if __name__ == "__main__":
    sys.exit(main())
