#!/usr/bin/env python3
"""Writes the benchmark inputs into the folder given (skips those already there):
full_flash.vbf    16 MiB of data in 64 blocks at ascending addresses, realistic header
huge.vbf          one block of 200 MiB
many_small.vbf    one million blocks of 1 to 8 bytes
signed_flash.vbf  the full flash's first 63 blocks and their verification table after them,
                  its root hash in the header: every block hashed (SHA-256) as it is read
and, with --compressed LZSS_TOOLS (the bench's encoder), the compressed ones, each beside the
stream of its first block (<name>.stream) for the yardstick decoders:
lzss_block.vbf    one LZSS block of 256 MiB of firmware-like data
lzss_firmware.vbf ten LZSS blocks of firmware-like data, 12 MiB in all, as a real file is
lzma_xz.vbf       one LZMA block of 256 MiB of firmware-like data, .xz, preset 6
lzma_alone.vbf    the same as .lzma
lzma_bomb.vbf     5 GiB of zeros, .xz at preset 1: some hundred KiB
"""
import array
import binascii
import hashlib
import itertools
import struct
import os
import random
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "examples"))
import vbfgen  # noqa: E402

MiB = 1 << 20


def full_flash():
    rng = random.Random(1)
    size = 256 * 1024
    return vbfgen.vbf([(i * size, rng.randbytes(size)) for i in range(64)])


def signed_flash():
    rng = random.Random(1)
    size = 256 * 1024
    blocks = [(i * size, rng.randbytes(size)) for i in range(63)]
    table_at = 63 * size
    table = struct.pack(">HH", 0, len(blocks)) + b"".join(
        struct.pack(">II", address, len(data)) + hashlib.sha256(data).digest() for address, data in blocks)
    root = hashlib.sha256(struct.pack(">II", table_at, len(table)) + table).hexdigest().upper()
    fields = vbfgen.DEFAULT_FIELDS + [("verification_block_start", f"0x{table_at:08X}"),
                                      ("verification_block_length", str(len(table))),
                                      ("verification_block_root_hash", f'"{root}"')]
    return vbfgen.vbf(blocks + [(table_at, table)], fields)


def huge():
    return vbfgen.vbf([(0, os.urandom(200 * MiB))])


def many_small():
    rng = random.Random(3)
    blocks, address = [], 0
    for _ in range(1_000_000):
        data = rng.randbytes(rng.randint(1, 8))
        blocks.append(vbfgen.block(address, data))
        address += 8
    return vbfgen.vbf(blocks)


def firmware(size, seed):
    """Data as a flash image holds it: code (short runs of a small set of instruction words,
    often repeated), tables (rising 16- and 32-bit words), text, noise (calibration data,
    keys) and erased flash (0xFF)."""
    rng = random.Random(seed)
    words = [rng.randbytes(rng.choice((2, 4))) for _ in range(600)]
    routines = [b"".join(rng.choices(words, k=rng.randint(2, 12))) for _ in range(3000)]
    text = b"".join(f"ERR_{i:04X} sensor {i % 17} out of range\0".encode() for i in range(4000))
    parts, total = [], 0
    while total < size:
        kind = rng.random()
        if kind < 0.45:
            part = b"".join(rng.choices(routines, k=2000))
        elif kind < 0.65:
            part = table(rng)
        elif kind < 0.75:
            offset = rng.randrange(len(text) - 20000)
            part = text[offset:offset + 20000]
        elif kind < 0.85:
            part = rng.randbytes(rng.randint(1000, 20000))
        else:
            part = erased(rng)
        parts.append(part)
        total += len(part)
    return b"".join(parts)[:size]


def table(rng):
    """Rising 16- or 32-bit words."""
    start, step = rng.randrange(1 << 16), rng.randint(1, 64)
    return array.array(rng.choice("HI"), (start + i * step & 0xFFFF for i in range(8000))).tobytes()


def erased(rng):
    return b"\xff" * rng.randint(1000, 200000)


def zipf(n, exponent=1.2):
    """Cumulative weights of n choices, the k-th as likely as 1 / k ** exponent."""
    return list(itertools.accumulate(1 / (k + 1) ** exponent for k in range(n)))


def machine_code(rng, size):
    """Code of a fixed-width instruction set: each word an opcode, a register byte and a 16-bit
    immediate (a small offset, a common address or anything), opcodes and registers far from
    evenly used, and short sequences (prologues, calls) that recur. Copies in it start and end
    inside words, as in compiled code, where the longest copy at each byte is often not the
    cheapest parse; the greedy encoder stores it in about 0.6 of its size, as it stores the
    compiled programs of this machine in 0.47 to 0.57."""
    opcodes, registers = rng.sample(range(256), 48), rng.sample(range(256), 96)
    common = [rng.randrange(1 << 16) for _ in range(400)]
    opcode_weights, register_weights, common_weights = zipf(48), zipf(96), zipf(400)

    def instruction():
        kind = rng.random()
        immediate = (rng.randrange(64) * 4 if kind < 0.5 else
                     rng.choices(common, cum_weights=common_weights)[0] if kind < 0.85 else rng.randrange(1 << 16))
        return bytes((rng.choices(opcodes, cum_weights=opcode_weights)[0],
                      rng.choices(registers, cum_weights=register_weights)[0], immediate >> 8, immediate & 0xFF))

    idioms = [b"".join(instruction() for _ in range(rng.randint(2, 8))) for _ in range(600)]
    idiom_weights = zipf(600)
    parts, total = [], 0
    while total < size:
        part = b"".join(rng.choices(idioms, cum_weights=idiom_weights, k=8)) + b"".join(instruction() for _ in range(16))
        parts.append(part)
        total += len(part)
    return b"".join(parts)[:size]


def flash_image(size, seed):
    """A flash image of code, tables and erased flash, the input of the LZSS encoders' comparison."""
    rng = random.Random(seed)
    parts, total = [], 0
    while total < size:
        kind = rng.random()
        part = machine_code(rng, 64 * 1024) if kind < 0.7 else table(rng) if kind < 0.85 else erased(rng)
        parts.append(part)
        total += len(part)
    return b"".join(parts)[:size]


def first_stream(vbf_bytes):
    """The stored data of a container's first block."""
    start = vbf_bytes.index(b"\n}") + 2
    length = int.from_bytes(vbf_bytes[start + 4:start + 8], "big")
    return vbf_bytes[start + 8:start + 8 + length]


def compressed_vbf(blocks, identifier):
    """A container of (address, stored, decoded) blocks, each trailer the CRC of its decoded data."""
    header = f"vbf_version = 2.6;\nheader {{\n    sw_part_type = EXE;\n    data_format_identifier = {identifier};\n}}"
    body = b"".join(address.to_bytes(4, "big") + len(stored).to_bytes(4, "big") + stored +
                    binascii.crc_hqx(decoded, 0xFFFF).to_bytes(2, "big") for address, stored, decoded in blocks)
    return header.encode() + body


def lzss(lzss_tools, data):
    with tempfile.TemporaryDirectory() as folder:
        raw, encoded = Path(folder) / "raw", Path(folder) / "encoded"
        raw.write_bytes(data)
        subprocess.run([lzss_tools, "encode", raw, encoded], check=True)
        return encoded.read_bytes()


def xz(data, *options):
    return subprocess.run(["xz", "-c", "-T1", *options], input=data, stdout=subprocess.PIPE, check=True).stdout


def compressed_inputs(lzss_tools):
    big = lambda: firmware(256 * MiB, 5)  # noqa: E731
    yield "lzss_block", lambda: compressed_vbf([(0x80000000, lzss(lzss_tools, data), data) for data in [big()]], "0x10")

    def lzss_firmware():
        rng = random.Random(6)
        sizes = [rng.randint(256 * 1024, 2 * MiB) for _ in range(9)]
        sizes.append(12 * MiB - sum(sizes))
        blocks, address = [], 0x00800000
        for i, size in enumerate(sizes):
            data = firmware(size, 10 + i)
            blocks.append((address, lzss(lzss_tools, data), data))
            address += size + 0x100
        return compressed_vbf(blocks, "0x10")

    yield "lzss_firmware", lzss_firmware
    yield "lzma_xz", lambda: compressed_vbf([(0x80000000, xz(data, "-6"), data) for data in [big()]], "0x20")
    yield "lzma_alone", lambda: compressed_vbf([(0x80000000, xz(data, "-6", "--format=lzma"), data)
                                               for data in [big()]], "0x20")

    def bomb():
        zeros = subprocess.run("head -c 5368709120 /dev/zero | xz -c -T1 -1", shell=True, stdout=subprocess.PIPE,
                               check=True).stdout
        return compressed_vbf([(0, zeros, b"")], "0x20")  # the trailer cannot match: it is refused first

    yield "lzma_bomb", bomb


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    makers = [("full_flash", full_flash), ("huge", huge), ("many_small", many_small), ("signed_flash", signed_flash)]
    if len(sys.argv) == 4 and sys.argv[2] == "--compressed":
        makers += list(compressed_inputs(sys.argv[3]))
    for name, make in makers:
        path = folder / f"{name}.vbf"
        if not path.exists():
            path.write_bytes(make())
            if name.startswith(("lzss", "lzma")):
                (folder / f"{name}.stream").write_bytes(first_stream(path.read_bytes()))
        print(f"{path}: {path.stat().st_size} bytes")


if __name__ == "__main__":
    main()
