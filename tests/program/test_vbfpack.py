#!/usr/bin/env python3
"""The way back: vbf2bin -f unpack, an edit, vbfpack. Round trips of stored, compressed and
signed files, what one changed byte changes, and what vbfpack refuses before it writes. And
packing from a header and data files: binaries, Intel HEX and S-records as srec_cat writes
them, and VBF files.
Usage: test_vbfpack.py VBF2BIN VBFPACK [EMULATOR...] [-- unittest options]
(with an emulator, Wine, the Windows programs are run under it)"""
import lzma
import os
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import support
import vbfgen

VBF2BIN = VBFPACK = None  # the commands, from the command line
EMULATED = False  # the programs run under an emulator (Wine): no FIFOs, links or limits of this system

BLOCKS = [(0x80000000, bytes(range(256)) * 40), (0x80010000, b"calibration " * 30 + b"\xFF" * 700)]
TABLE_AT = 0x80FF0000


def lzma_alone(data):
    return lzma.compress(data, format=lzma.FORMAT_ALONE)


def spelled(digits, spelling):
    """Hex digits in one of the spellings headers use."""
    half = len(digits) // 2
    return {"bare 0x": f"0x{digits}", "bare": digits, "quoted": f'"{digits}"', "quoted 0x": f'"0x{digits}"',
            "lower case": f"0x{digits.lower()}", "list": f'{{ "{digits[:half]}", "{digits[half:]}" }}'}[spelling]


SPELLINGS = ["bare 0x", "bare", "quoted", "quoted 0x", "lower case", "list"]


def spelled_vbf(spelling, signature="ABCD"):
    """A signed file whose root hash, signature, table length and file_checksum are written in
    `spelling`, the table's length and file_checksum as real files write them (0x and 8 digits)."""
    table = support.verification_table(BLOCKS)
    content = support.signed_vbf(BLOCKS, TABLE_AT, fields=[("sw_signature_dev", spelled(signature, spelling))], statements={
        "verification_block_root_hash": spelled(support.root_hash(TABLE_AT, table), spelling),
        "verification_block_length": f"0x{len(table):08X}"})
    if spelling == "lower case":
        at = content.index(b"file_checksum = ") + len(b"file_checksum = ")
        content = content[:at] + content[at:at + 10].lower() + content[at + 10:]
    return content


class PackTest(support.ProgramTest):
    PREFIX = "vbfpack-"
    TIMEOUT = 120
    WINDOWS_LINE_ENDS = True  # the console's, where the programs run under Wine

    def unpack(self, name, *options):
        status, out, err = self.run_command(VBF2BIN, "-f", "unpack", *options, name)
        self.assertEqual((status, err), (0, ""), err)
        return self.dir / Path(name).stem

    def pack(self, folder, *options):
        status, out, err = self.run_command(VBFPACK, *options, str(folder.relative_to(self.dir)))
        self.assertEqual(status, 0, err)
        return err

    def block_files(self, folder):
        return {p.name: p.read_bytes() for p in sorted(folder.iterdir()) if p.name != "header.txt"}

    def edit_one_byte(self, content):
        """Unpacks `content` as ecu/ and changes a byte of its second block."""
        (self.dir / "ecu.vbf").write_bytes(content)
        folder = self.unpack("ecu.vbf")
        block = folder / "02_80010000.bin"
        data = bytearray(block.read_bytes())
        data[5] ^= 0x01
        block.write_bytes(bytes(data))
        return folder

    def without(self, header, name):
        return [line for line in header.splitlines() if not line.strip().startswith(name.encode())]


class RoundTripTest(PackTest):
    def test_unchanged_files_pack_again_to_what_they_were(self):
        """Stored: the same bytes. Compressed: the same header but file_checksum, the same
        decoded blocks, every check passing."""
        cases = [("stored", vbfgen.vbf(BLOCKS), True),
                 ("signed, stored", support.signed_vbf(BLOCKS, TABLE_AT, fields=[("sw_signature", '"ABCD"')]), True),
                 ("LZSS", support.compressed_vbf(BLOCKS, 0x10, support.lzss), False),
                 ("LZMA", support.compressed_vbf(BLOCKS, 0x20, lzma_alone), False)]
        for case, content, same_bytes in cases:
            with self.subTest(case):
                self.new_folder()
                (self.dir / "ecu.vbf").write_bytes(content)
                folder = self.unpack("ecu.vbf")
                self.assertEqual(sorted(p.name for p in folder.iterdir()),
                                 ["01_80000000.bin", "02_80010000.bin", *(["03_80FF0000.bin"] if "signed" in case else []),
                                  "header.txt"])
                self.assertEqual(self.pack(folder, "-o", "again.vbf"), "")
                again = (self.dir / "again.vbf").read_bytes()
                if same_bytes:
                    self.assertEqual(again, content)
                else:
                    self.assertEqual(self.without(again[:again.index(b"\n}") + 2], "file_checksum"),
                                     self.without(content[:content.index(b"\n}") + 2], "file_checksum"))
                status, out, err = self.run_command(VBF2BIN, "--info", "again.vbf")
                self.assertEqual((status, err), (0, ""), out)
                self.assertEqual(self.block_files(self.unpack("again.vbf")), self.block_files(folder))

    def test_every_spelling_of_a_signed_file_packs_again_byte_for_byte(self):
        """Root hash, signature, table length and file_checksum in each spelling headers use:
        vbf2bin finds every check holding, and an unchanged repack is the original."""
        for spelling in SPELLINGS:
            with self.subTest(spelling):
                self.new_folder()
                content = spelled_vbf(spelling)
                (self.dir / "ecu.vbf").write_bytes(content)
                status, out, err = self.run_command(VBF2BIN, "--info", "ecu.vbf")
                self.assertEqual((status, err), (0, ""), out)
                self.assertIn("root hash: ok", out)
                self.assertEqual(self.pack(self.unpack("ecu.vbf"), "-o", "again.vbf"), "")
                self.assertEqual((self.dir / "again.vbf").read_bytes(), content)

    def test_an_empty_block_inside_another_packs_again(self):
        """An empty block overlaps nothing, wherever it lies: what vbf2bin unpacks packs again."""
        blocks = [(0x80000000, bytes(range(256))), (0x80000010, b""), (0x80000100, b"after")]
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(blocks))
        self.assertEqual(self.pack(self.unpack("ecu.vbf"), "-o", "again.vbf"), "")
        self.assertEqual((self.dir / "again.vbf").read_bytes(), vbfgen.vbf(blocks))

    def test_a_folder_named_from_the_root_packs(self):
        """On Windows too, as MSYS and Cygwin shells pass paths: "/..." names the folder."""
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
        folder = self.unpack("ecu.vbf")
        status, out, err = self.run_command(VBFPACK, "-o", "again.vbf", str(folder))
        self.assertEqual((status, err), (0, ""))
        self.assertEqual((self.dir / "again.vbf").read_bytes(), vbfgen.vbf(BLOCKS))

    def test_overlapping_blocks_pack_again_with_a_warning(self):
        """Blocks that overlap are packed each whole, as vbf2bin unpacked them, and said."""
        blocks = [(0x80000000, bytes(range(256))), (0x80000100, b"after"), (0x80000080, b"inside" * 4)]
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(blocks))
        self.assertEqual(self.pack(self.unpack("ecu.vbf"), "-o", "again.vbf"),
                         "vbfpack: ecu: warning: 01_80000000.bin and 03_80000080.bin overlap; each is packed whole, "
                         "as a file can hold them\n")
        self.assertEqual((self.dir / "again.vbf").read_bytes(), vbfgen.vbf(blocks))

    def test_a_signature_still_verifies_after_an_unchanged_repack(self):
        keys = self.dir / "keys"
        keys.mkdir()
        subprocess.run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out",
                        keys / "dev.key"], check=True, capture_output=True)
        subprocess.run(["openssl", "pkey", "-in", keys / "dev.key", "-pubout", "-out", keys / "dev.pem"],
                       check=True, capture_output=True)
        table = support.verification_table(BLOCKS)
        (keys / "message").write_bytes(struct.pack(">II", TABLE_AT, len(table)) + table)
        signature = subprocess.run(["openssl", "dgst", "-sha256", "-sigopt", "rsa_padding_mode:pss", "-sigopt",
                                    "rsa_pss_saltlen:32", "-sign", keys / "dev.key", keys / "message"],
                                   check=True, capture_output=True).stdout.hex().upper()
        content = support.compressed_vbf(BLOCKS + [(TABLE_AT, table)], 0x10, support.lzss)
        content = content.replace(b"\n}", (f'\nverification_block_start = 0x{TABLE_AT:08X};\nverification_block_length = '
                                           f'{len(table)};\nverification_block_root_hash = '
                                           f'"{support.root_hash(TABLE_AT, table)}";\nsw_signature_dev = "{signature}";'
                                           '\n}').encode(), 1)
        (self.dir / "ecu.vbf").write_bytes(content)
        self.pack(self.unpack("ecu.vbf"), "-o", "again.vbf")
        status, out, err = self.run_command(VBF2BIN, "--public-key", "keys/dev.pem", "-f", "bin", "again.vbf")
        self.assertEqual((status, err), (0, ""))


class EditTest(PackTest):
    def test_one_changed_byte_changes_its_trailer_entry_root_hash_and_checksum(self):
        original = support.signed_vbf(BLOCKS, TABLE_AT)
        self.pack(self.edit_one_byte(original), "-o", "edited.vbf")
        edited = (self.dir / "edited.vbf").read_bytes()
        header_end = original.index(b"\n}") + 2
        changed = [(a.decode(), b.decode()) for a, b in zip(original[:header_end].splitlines(),
                                                             edited[:edited.index(b"\n}") + 2].splitlines()) if a != b]
        self.assertEqual([a.split("=")[0].strip() for a, _ in changed],
                         ["verification_block_root_hash", "file_checksum"])
        old_blocks, new_blocks = support.blocks_of(original), support.blocks_of(edited)
        self.assertEqual(old_blocks[0], new_blocks[0])
        table = support.verification_table([BLOCKS[0], (BLOCKS[1][0], new_blocks[1][1])])
        self.assertEqual(new_blocks[2], (TABLE_AT, table))
        status, out, err = self.run_command(VBF2BIN, "-f", "bin", "edited.vbf")
        self.assertEqual((status, err), (0, ""))

    def test_a_changed_signed_file_is_refused_unless_its_signatures_go(self):
        folder = self.edit_one_byte(support.signed_vbf(BLOCKS, TABLE_AT, fields=[("sw_signature", '"ABCD"')]))
        status, out, err = self.run_command(VBFPACK, "-o", "edited.vbf", "ecu")
        self.assertEqual((status, out), (1, ""))
        self.assertIn("vbfpack: ecu: the signed data changed", err)
        self.assertFalse((self.dir / "edited.vbf").exists())
        self.assertEqual(self.pack(folder, "-o", "edited.vbf", "--drop-signature"),
                         "vbfpack: ecu: warning: sw_signature no longer verifies, and is left out\n")
        edited = (self.dir / "edited.vbf").read_bytes()
        self.assertNotIn(b"sw_signature", edited[:edited.index(b"\n}")])
        status, out, err = self.run_command(VBF2BIN, "-f", "bin", "edited.vbf")
        self.assertEqual((status, err), (0, ""))

    def test_a_signature_stays_only_over_the_root_hash_written(self):
        """A table block edited to match the edited data is a new signed message: the
        signature is not kept for it. The same header and data packed from files are the same
        message: the signature is kept, and the file is the original."""
        signed = support.signed_vbf(BLOCKS, TABLE_AT, fields=[("sw_signature_dev", "0xABCD")])
        folder = self.edit_one_byte(signed)
        edited = [(0x80000000, (folder / "01_80000000.bin").read_bytes()),
                  (0x80010000, (folder / "02_80010000.bin").read_bytes())]
        (folder / "03_80FF0000.bin").write_bytes(support.verification_table(edited))
        status, out, err = self.run_command(VBFPACK, "-o", "edited.vbf", "ecu")
        self.assertEqual((status, out), (1, ""))
        self.assertIn("vbfpack: ecu: the signed data changed", err)
        self.assertFalse((self.dir / "edited.vbf").exists())

        (self.dir / "header.txt").write_bytes(signed[:signed.index(b"\n}") + 2])
        status, out, err = self.run_command(VBFPACK, "--header", "header.txt", "--from", "ecu.vbf", "-o", "same.vbf")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual((self.dir / "same.vbf").read_bytes(), signed)

    def test_a_table_that_grows_into_the_next_block_is_refused(self):
        """A block added makes the table 40 bytes longer, into the block that follows it."""
        after_table = TABLE_AT + 4 + 40 * 3
        (self.dir / "ecu.vbf").write_bytes(support.signed_vbf([*BLOCKS, (after_table, b"tail")], TABLE_AT))
        folder = self.unpack("ecu.vbf")
        (folder / "05_80020000.bin").write_bytes(b"new")
        status, out, err = self.run_command(VBFPACK, "-o", "grown.vbf", "ecu")
        self.assertEqual((status, out), (1, ""))
        self.assertEqual(err, "vbfpack: ecu: the verification table made anew would reach into another block or past "
                              "address 0xFFFFFFFF\n")
        self.assertFalse((self.dir / "grown.vbf").exists())

    def test_renaming_a_block_file_moves_the_block_and_an_editors_line_end_is_dropped(self):
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
        folder = self.unpack("ecu.vbf")
        (folder / "02_80010000.bin").rename(folder / "02_80020000.bin")
        header = folder / "header.txt"
        header.write_bytes(header.read_bytes() + b"\n")
        (self.dir / "ecu.vbf").unlink()
        self.pack(folder)
        self.assertEqual([address for address, _ in support.blocks_of((self.dir / "ecu.vbf").read_bytes())],
                         [0x80000000, 0x80020000])


class SetTest(PackTest):
    def test_set_changes_or_adds_statements_and_compression_follows(self):
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
        folder = self.unpack("ecu.vbf")
        self.pack(folder, "-o", "lzss.vbf", "--set", "data_format_identifier=0x10", "--set", 'sw_version="2.0 beta"')
        packed = (self.dir / "lzss.vbf").read_bytes()
        header = packed[:packed.index(b"\n}") + 2]
        self.assertIn(b"\n    data_format_identifier = 0x10;\n", header)
        self.assertIn(b'\n    sw_version = "2.0 beta";\n', header)
        self.assertLess(len(packed), len(vbfgen.vbf(BLOCKS)))  # the repeated data shrinks
        status, out, err = self.run_command(VBF2BIN, "--info", "lzss.vbf")
        self.assertEqual((status, err), (0, ""), out)
        self.assertIn("data format: 0x10, LZSS", out)
        self.assertEqual(self.block_files(self.unpack("lzss.vbf")), self.block_files(folder))

    def test_what_set_cannot_place_is_a_usage_error(self):
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
        self.unpack("ecu.vbf")
        for argument, said in (("sw_version", "--set takes NAME=VALUE, not sw_version"),
                               ("file_checksum=0x1", "--set cannot set file_checksum, which vbfpack writes"),
                               ("erase=1; x=2", "--set erase=1; x=2 cannot stand in a header as one statement"),
                               ("a b=1", "--set a b=1 cannot stand"), ("note=// x", "--set note=// x cannot stand"),
                               ('sw_version="2.0\nbeta"', "--set sw_version=...: a value stands on one line"),
                               ("sw_version=2\r", "--set sw_version=...: a value stands on one line")):
            with self.subTest(argument):
                status, out, err = self.run_command(VBFPACK, "-o", "x.vbf", "--set", argument, "ecu")
                self.assertEqual((status, out), (2, ""))
                self.assertTrue(err.startswith(f"vbfpack: {said}"), err)
                self.assertFalse((self.dir / "x.vbf").exists())


class SignTest(PackTest):
    """--private-key signs a changed file anew: RSASSA-PSS, SHA-256, salt 32, as the host's
    openssl checks it too. Keys in PKCS#8 and PKCS#1; an encrypted key is refused."""
    @classmethod
    def setUpClass(cls):
        cls.keys = Path(tempfile.mkdtemp(prefix="vbfpack-keys-"))
        run = lambda *args: subprocess.run(["openssl", *map(str, args)], check=True, capture_output=True)
        run("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", cls.keys / "pkcs8.key")
        run("pkey", "-in", cls.keys / "pkcs8.key", "-pubout", "-out", cls.keys / "key.pem")
        run("pkey", "-in", cls.keys / "pkcs8.key", "-traditional", "-out", cls.keys / "pkcs1.key")
        run("pkey", "-in", cls.keys / "pkcs8.key", "-aes128", "-passout", "pass:secret", "-out",
            cls.keys / "encrypted.key")

    @classmethod
    def tearDownClass(cls):
        for key in cls.keys.iterdir():
            key.unlink()
        cls.keys.rmdir()

    def test_a_changed_file_is_signed_anew(self):
        for key in ("pkcs8.key", "pkcs1.key"):
            with self.subTest(key):
                self.new_folder()
                signed = support.signed_vbf(BLOCKS, TABLE_AT, fields=[("sw_signature_dev", '"ABCD"'),
                                                                       ("sw_signature", '"EF01"')])
                folder = self.edit_one_byte(signed)
                self.assertEqual(self.pack(folder, "-o", "signed.vbf", "--private-key", str(self.keys / key)),
                                 "vbfpack: ecu: warning: sw_signature no longer verifies, and is left out\n")
                status, out, err = self.run_command(VBF2BIN, "--public-key", str(self.keys / "key.pem"), "--info",
                                                    "signed.vbf")
                self.assertEqual((status, err), (0, ""), out)
                self.assertIn(f"signature sw_signature_dev: ok (key {self.keys / 'key.pem'})", out)
                content = (self.dir / "signed.vbf").read_bytes()
                header = content[:content.index(b"\n}")].decode()
                signature = header.split('sw_signature_dev = "')[1].split('"')[0]
                table = support.blocks_of(content)[2][1]
                (self.dir / "message").write_bytes(struct.pack(">II", TABLE_AT, len(table)) + table)
                (self.dir / "signature").write_bytes(bytes.fromhex(signature))
                subprocess.run(["openssl", "dgst", "-sha256", "-sigopt", "rsa_padding_mode:pss", "-sigopt",
                                "rsa_pss_saltlen:32", "-verify", self.keys / "key.pem", "-signature",
                                self.dir / "signature", self.dir / "message"], check=True, capture_output=True)

    def test_signing_anew_keeps_each_spelling(self):
        """The new signature and root hash take the spelling the file had."""
        shape = lambda value: re.sub("[0-9A-Fa-f]", "h", re.sub("0[xX]", "P", value))
        case = lambda value: "lower" if re.search("[a-f]", value) else "upper" if re.search("[A-F]", value) else None
        for spelling in SPELLINGS:
            with self.subTest(spelling):
                self.new_folder()
                original = spelled_vbf(spelling, signature="AB" * 256)
                folder = self.edit_one_byte(original)
                self.assertEqual(self.pack(folder, "-o", "signed.vbf", "--private-key", str(self.keys / "pkcs8.key")), "")
                signed = (self.dir / "signed.vbf").read_bytes()
                status, out, err = self.run_command(VBF2BIN, "--public-key", str(self.keys / "key.pem"), "--info",
                                                    "signed.vbf")
                self.assertEqual((status, err), (0, ""), out)
                self.assertIn("signature sw_signature_dev: ok", out)
                values = lambda content: {line.split(b"=")[0].strip(): line.split(b"=", 1)[1].strip().decode()
                                          for line in content[:content.index(b"\n}")].splitlines() if b"=" in line}
                before, after = values(original), values(signed)
                for statement in (b"sw_signature_dev", b"verification_block_root_hash", b"file_checksum"):
                    self.assertNotEqual(after[statement], before[statement])
                    self.assertEqual(shape(after[statement]), shape(before[statement]), statement)
                    self.assertIn(case(after[statement]), (case(before[statement]), None), statement)

    def test_the_output_is_never_the_key(self):
        self.edit_one_byte(support.signed_vbf(BLOCKS, TABLE_AT))
        shutil.copy(self.keys / "pkcs8.key", self.dir / "my.key")
        (self.dir / "header.txt").write_bytes(HEADER)
        (self.dir / "first.bin").write_bytes(FIRST)
        for way in (["ecu"], ["--header", "header.txt", "--block", "0:first.bin",
                              "--set", "verification_block_start=0x80FF0000"]):
            with self.subTest(way[0]):
                status, out, err = self.run_command(VBFPACK, "--private-key", "my.key", "-o", "my.key", *way)
                self.assertEqual((status, out), (1, ""), err)
                self.assertIn("the output my.key", err)
                self.assertEqual((self.dir / "my.key").read_bytes(), (self.keys / "pkcs8.key").read_bytes())

    def test_an_encrypted_key_is_refused_as_such(self):
        self.edit_one_byte(support.signed_vbf(BLOCKS, TABLE_AT))
        status, out, err = self.run_command(VBFPACK, "--private-key", str(self.keys / "encrypted.key"), "ecu")
        self.assertEqual((status, out), (2, ""))
        self.assertIn("not a private key: the key is encrypted", err)

    def key(self, name, algorithm, *options):
        """A key made by openssl genpkey with -pkeyopt `options`, as NAME.key, once."""
        key = self.keys / f"{name}.key"
        if not key.exists():
            subprocess.run(["openssl", "genpkey", "-algorithm", algorithm,
                            *[word for option in options for word in ("-pkeyopt", option)], "-out", key],
                           check=True, capture_output=True)
        return key

    def refused(self, key, said):
        """vbfpack refuses `key` as a usage error, saying `said` of it, and writes nothing."""
        self.new_folder()
        self.edit_one_byte(support.signed_vbf(BLOCKS, TABLE_AT))
        status, out, err = self.run_command(VBFPACK, "--private-key", str(key), "-o", "signed.vbf", "ecu")
        self.assertEqual((status, out, err), (2, "", f"vbfpack: {key}: {said}\n"))
        self.assertFalse((self.dir / "signed.vbf").exists())

    def test_a_key_that_does_not_fit_the_table_is_refused(self):
        for bits in (1024, 4096):
            with self.subTest(bits=bits):
                self.refused(self.key(f"rsa{bits}", "RSA", f"rsa_keygen_bits:{bits}"),
                             f"a {bits}-bit RSA key, where the verification table (format 0x0000) is signed with a "
                             "2048-bit one")

    def test_a_file_of_several_private_keys_is_refused(self):
        (self.dir / "two.key").write_bytes((self.keys / "pkcs8.key").read_bytes() + (self.keys / "pkcs1.key").read_bytes())
        self.refused(self.dir / "two.key", "not a private key: it holds 2 keys, and one key signs: give that key alone")

    def test_a_key_file_is_read_up_to_1_mib(self):
        (self.dir / "large.key").write_bytes((self.keys / "pkcs8.key").read_bytes() + b" " * (1 << 20))
        self.refused(self.dir / "large.key", "not a key file: it runs past 1 MiB")
        if len(VBFPACK) > 1:
            self.skipTest("a Windows program under an emulator reads no /dev/zero nor /dev/stdin")
        self.refused("/dev/zero", "not a key file: it runs past 1 MiB")
        self.new_folder()
        self.edit_one_byte(support.signed_vbf(BLOCKS, TABLE_AT))
        done = subprocess.run([*VBFPACK, "--private-key", "/dev/stdin", "-o", "signed.vbf", "ecu"], cwd=self.dir,
                              input=(self.keys / "pkcs8.key").read_bytes(), capture_output=True, timeout=120)
        self.assertEqual((done.returncode, done.stderr), (0, b""))

    def test_rsa_pss_keys_sign_where_their_restrictions_allow(self):
        for name, options in (("pss", []), ("pss-sha256", ["rsa_pss_keygen_md:sha256", "rsa_pss_keygen_mgf1_md:sha256",
                                                            "rsa_pss_keygen_saltlen:32"])):
            with self.subTest(name):
                self.new_folder()
                key = self.key(name, "RSA-PSS", "rsa_keygen_bits:2048", *options)
                public = key.with_suffix(".pem")
                subprocess.run(["openssl", "pkey", "-in", key, "-pubout", "-out", public], check=True,
                               capture_output=True)
                self.pack(self.edit_one_byte(support.signed_vbf(BLOCKS, TABLE_AT)), "-o", "signed.vbf",
                          "--private-key", str(key))
                status, out, err = self.run_command(VBF2BIN, "--public-key", str(public), "--info", "signed.vbf")
                self.assertEqual((status, err), (0, ""), out)
                self.assertIn(f"signature sw_signature_dev: ok (key {public})", out)
        for name, options, said in (
                ("pss-sha512", ["rsa_pss_keygen_md:sha512", "rsa_pss_keygen_mgf1_md:sha512"], "SHA-512"),
                ("pss-salt64", ["rsa_pss_keygen_md:sha256", "rsa_pss_keygen_mgf1_md:sha256", "rsa_pss_keygen_saltlen:64"],
                 "salts of at least 64 bytes")):
            with self.subTest(name):
                self.refused(self.key(name, "RSA-PSS", "rsa_keygen_bits:2048", *options),
                             f"not a private key: its RSA-PSS parameters restrict it to {said}, and signatures here "
                             "are made with SHA-256, MGF1 with SHA-256 and a 32-byte salt")


HEADER = b"""vbf_version = 2.6;
header {
    sw_part_number = "32218870AA";
    sw_part_type = EXE;
    data_format_identifier = 0x00;
    ecu_address = 0x7A1;
    erase = { { 0x80000000, 0x00002000 } };
}
"""
# Two runs of data, 16 bytes apart.
FIRST = bytes(range(256)) * 15 + bytes(range(240))
SECOND = b"calibration " * 40
SECOND_AT = 0x80001000


class FromFilesTest(PackTest):
    def setUp(self):
        super().setUp()
        (self.dir / "header.txt").write_bytes(HEADER)
        (self.dir / "first.bin").write_bytes(FIRST)
        (self.dir / "second.bin").write_bytes(SECOND)

    def pack_files(self, *options):
        status, out, err = self.run_command(VBFPACK, "--header", "header.txt", *options, "-o", "out.vbf")
        self.assertEqual((status, err), (0, ""), err)
        self.assertEqual(out, f"header.txt -> out.vbf ({(self.dir / 'out.vbf').stat().st_size} bytes)\n")
        status, out, err = self.run_command(VBF2BIN, "--info", "out.vbf")
        self.assertEqual((status, err), (0, ""), out)
        return self.block_files(self.unpack("out.vbf")), out

    def test_hex_s_records_and_vbf_give_a_block_for_each_run(self):
        """Inputs written by srec_cat (the reference reader and writer of these formats) and a VBF;
        --join-gap joins runs closer than its bytes, filling with --fill."""
        runs = ["first.bin", "-binary", "-offset", "0x80000000", "second.bin", "-binary", "-offset", hex(SECOND_AT)]
        subprocess.run(["srec_cat", *runs, "-o", "data.hex", "-intel"], cwd=self.dir, check=True)
        subprocess.run(["srec_cat", *runs, "-o", "data.s19", "-motorola", "-address-length=4"], cwd=self.dir, check=True)
        (self.dir / "data.vbf").write_bytes(vbfgen.vbf([(0x80000000, FIRST), (SECOND_AT, SECOND)]))
        # A signed file's table is of its blocks, not data: it is left out.
        (self.dir / "signed.vbf").write_bytes(support.signed_vbf([(0x80000000, FIRST), (SECOND_AT, SECOND)], TABLE_AT))
        apart = {"01_80000000.bin": FIRST, "02_80001000.bin": SECOND}
        joined = {"01_80000000.bin": FIRST + b"\xEE" * 16 + SECOND}
        for source in ("data.hex", "data.s19", "data.vbf", "signed.vbf"):
            for options, blocks in (([], apart), (["--join-gap", "16", "--fill", "0xEE"], apart),
                                    (["--join-gap", "17", "--fill", "0xEE"], joined)):
                with self.subTest(source=source, options=options):
                    self.assertEqual(self.pack_files("--from", source, *options)[0], blocks)
                    (self.dir / "out.vbf").unlink()
                    shutil.rmtree(self.dir / "out")

    def test_a_vbf_whose_findings_only_warn_is_packed_with_the_warnings(self):
        """Bytes after the last block, too few to be one, and a repeated statement that the first one
        overrules: vbf2bin converts such a file with warnings, and vbfpack takes its blocks so."""
        ok = vbfgen.vbf([(0x80000000, FIRST)], with_checksum=False)
        header_end = ok.index(b"\n}") + 1
        repeated = ok[:header_end] + b"data_format_identifier = 0x10;\n" + ok[header_end:]
        for name, data, warning in (
                ("tail.vbf", ok + b"abc", "the file ends with 3 bytes after the last block, too few to be a block; "
                                          "they are ignored"),
                ("twice.vbf", repeated, "another data_format_identifier statement (0x10) is ignored; the first "
                                        "(0x00) counts")):
            with self.subTest(name):
                (self.dir / name).write_bytes(data)
                status, out, err = self.run_command(VBFPACK, "--header", "header.txt", "--from", name, "-o", "out.vbf")
                self.assertEqual((status, err), (0, f"vbfpack: {name}: warning: {warning}\n"), out)
                self.assertEqual(self.block_files(self.unpack("out.vbf")), {"01_80000000.bin": FIRST})
                (self.dir / "out.vbf").unlink()
                shutil.rmtree(self.dir / "out")

    def test_runs_of_different_files_stay_apart(self):
        subprocess.run(["srec_cat", "first.bin", "-binary", "-offset", "0x80000000", "-o", "one.hex", "-intel"],
                       cwd=self.dir, check=True)
        subprocess.run(["srec_cat", "second.bin", "-binary", "-offset", hex(0x80000000 + len(FIRST)), "-o", "two.hex",
                        "-intel"], cwd=self.dir, check=True)
        blocks = self.pack_files("--from", "one.hex", "--from", "two.hex", "--join-gap", "100")[0]
        self.assertEqual(blocks, {"01_80000000.bin": FIRST, f"02_{0x80000000 + len(FIRST):08X}.bin": SECOND})

    def test_files_joined_into_one_are_refused(self):
        """`cat one.hex two.hex > both.hex`: the second file's data after the first's end record would
        be lost, so the file is refused at the second file's first line and nothing is written."""
        for form, options in (("hex", ["-intel"]), ("s19", ["-motorola"])):
            with self.subTest(form):
                texts = []
                for name, at in (("first.bin", 0x80000000), ("second.bin", SECOND_AT)):
                    texts.append(subprocess.run(["srec_cat", name, "-binary", "-offset", hex(at), "-o", "-", *options],
                                                cwd=self.dir, check=True, capture_output=True).stdout)
                (self.dir / f"both.{form}").write_bytes(b"".join(texts))
                status, out, err = self.run_command(VBFPACK, "--header", "header.txt", "--from", f"both.{form}",
                                                    "-o", "out.vbf")
                self.assertEqual((status, out), (1, ""), err)
                second_starts = texts[0].count(b"\n") + 1
                self.assertTrue(err.startswith(f"vbfpack: both.{form}: line {second_starts}: the file goes on after "
                                               "its end"), err)
                self.assertFalse((self.dir / "out.vbf").exists())

    def test_blocks_packed_signed_table_and_compression_from_set(self):
        """--block files in address order, LZSS and a verification table asked for by --set: the
        table's block made last from the others, its root hash checked by vbf2bin."""
        blocks, info = self.pack_files("--block", f"{SECOND_AT:#x}:second.bin", "--block", "0x80000000:first.bin",
                                       "--set", "data_format_identifier=0x10",
                                       "--set", "verification_block_start=0x80FF0000")
        table = support.verification_table([(0x80000000, FIRST), (SECOND_AT, SECOND)])
        self.assertEqual(blocks, {"01_80000000.bin": FIRST, "02_80001000.bin": SECOND, "03_80FF0000.bin": table})
        self.assertIn("data format: 0x10, LZSS", info)
        self.assertIn("root hash: ok", info)

    def test_an_option_value_is_passed_as_typed(self):
        """On Windows the program expands * and ? in DIR, never in an option's value: each value
        here, expanded, would name first.bin, header.txt or nothing, and the run would go another
        way. (-o is left out: Windows takes no such name for a file, other systems do.)"""
        for arguments, said in (
            (["--header", "header.tx?", "--block", "0:first.bin"], "header.tx?: cannot read: "),
            (["--header", "header.txt", "--block", "0x80000000:first.bi?"], "first.bi?: cannot read: "),
            (["--header", "header.txt", "--from", "first.bi?"], "first.bi?: cannot read: "),
            (["--header", "header.txt", "--block", "0:first.bin", "--private-key", "first.bi?"],
             "first.bi?: cannot open: "),
            (["--header", "header.txt", "--block", "0:first.bin", "--private-key", "first.bin",
              "--sign-as", "sw_signature*"], "--sign-as: sw_signature* not in "),
            (["--header", "header.txt", "--block", "0:first.bin", "--set", "sw_part_typ?=EXE"],
             "--set sw_part_typ?=EXE cannot stand in a header"),
            (["--header", "header.txt", "--from", "first.bin", "--join-gap", "1?"], "--join-gap takes a number"),
            (["--header", "header.txt", "--from", "first.bin", "--fill", "0x?"], "--fill: not a byte"),
        ):
            with self.subTest(arguments):
                status, out, err = self.run_command(VBFPACK, *arguments, "-o", "out.vbf")
                self.assertNotEqual(status, 0)
                self.assertTrue(err.startswith(f"vbfpack: {said}"), err)
                self.assertFalse((self.dir / "out.vbf").exists())

    def test_a_folder_that_is_not_there_is_named_by_vbfpack(self):
        """Also where the Windows entry finds no file for a pattern, before the program runs."""
        for folder in ("missing", "missing*"):
            with self.subTest(folder):
                status, out, err = self.run_command(VBFPACK, "-o", "out.vbf", folder)
                self.assertNotEqual(status, 0)
                self.assertTrue(err.startswith(f"vbfpack: {folder}: "), err)
                self.assertFalse((self.dir / "out.vbf").exists())

    def test_each_refusal_writes_nothing(self):
        """(case, arguments before -o, what stderr says after "vbfpack: ")"""
        cases = [
            ("overlap", ["--block", "0x80000000:first.bin", "--block", "0x80000F00:second.bin"],
             "second.bin: the data at 0x80000F00 is given twice, by first.bin and by second.bin"),
            ("past 0xFFFFFFFF", ["--block", "0xFFFFFF00:first.bin"], "first.bin: its data runs past address 0xFFFFFFFF"),
            ("a missing file", ["--block", "0:missing.bin"], "missing.bin: cannot read: "),
            ("a file of neither kind", ["--from", "first.bin"],
             "first.bin: neither Intel HEX, S-records nor a VBF file"),
            ("a broken record", ["--from", "bad.hex"], "bad.hex: line 2: the record's checksum does not match"),
            ("a cut HEX file", ["--from", "cut.hex"], "cut.hex: the file ends before its end record"),
            ("a VBF whose checks fail", ["--from", "bad.vbf"], "bad.vbf: checksum mismatch: "),
            ("no vbf in the header", ["--header", "novbf.txt", "--block", "0:first.bin"],
             'novbf.txt: the header does not hold "vbf"'),
            ("an unclosed brace", ["--header", "open.txt", "--block", "0:first.bin"],
             "open.txt: the header's braces never close"),
            ("the table over data", ["--block", "0x80000000:first.bin", "--set", "verification_block_start=0x80000010"],
             "header.txt: the verification table at verification_block_start 0x80000010 would lie over data of "
             "first.bin"),
            ("data where the table goes", ["--block", "0x80000000:first.bin",
                                           "--set", "verification_block_start=0x80000000"],
             "header.txt: the verification table at verification_block_start 0x80000000 would lie over data of "
             "first.bin"),
            ("the table past the top", ["--block", "0x80000000:first.bin", "--set", "verification_block_start=0xFFFFFFF0"],
             "header.txt: the verification table at verification_block_start 0xFFFFFFF0 would run past address "
             "0xFFFFFFFF"),
            ("a cut S-record file", ["--from", "cut.s19"], "cut.s19: the file ends before its end record"),
            ("a VBF cut in a trailer", ["--from", "cut.vbf"],
             "cut.vbf: block 1 at 0x80000000: the file ends inside its trailer"),
            ("the output is an input", ["--block", "0:first.bin", "-o", "first.bin"],
             "first.bin: the output first.bin is the input file; choose another output with -o"),
        ]
        (self.dir / "bad.hex").write_text(":020000040000FA\n:0400000001020304F1\n:00000001FF\n")
        (self.dir / "cut.hex").write_text(":0400000001020304F2\n")
        (self.dir / "cut.s19").write_text("S00600004844521B\nS30980000000010203046C\n")
        (self.dir / "cut.vbf").write_bytes(vbfgen.vbf([(0x80000000, FIRST)], with_checksum=False)[:-1])
        broken = bytearray(vbfgen.vbf([(0x80000000, FIRST)]))
        broken[-5] ^= 1
        (self.dir / "bad.vbf").write_bytes(bytes(broken))
        (self.dir / "novbf.txt").write_bytes(HEADER.replace(b"vbf_version", b"version"))
        (self.dir / "open.txt").write_bytes(HEADER.replace(b"\n}", b"\n"))
        for case, arguments, said in cases:
            with self.subTest(case):
                before = {p: p.read_bytes() for p in self.dir.rglob("*") if p.is_file()}
                header = [] if "--header" in arguments else ["--header", "header.txt"]
                output = [] if "-o" in arguments else ["-o", "out.vbf"]
                status, out, err = self.run_command(VBFPACK, *header, *arguments, *output)
                self.assertEqual((status, out), (1, ""), err)
                self.assertTrue(err.startswith(f"vbfpack: {said}"), err)
                self.assertEqual({p: p.read_bytes() for p in self.dir.rglob("*") if p.is_file()}, before)

    def test_usage_errors(self):
        for arguments in (["--header", "header.txt", "--block", "0:first.bin"],  # no -o
                          ["--header", "header.txt", "-o", "out.vbf"],  # no data
                          ["--header", "header.txt", "--block", "first.bin", "-o", "out.vbf"],
                          ["--header", "header.txt", "--from", "first.bin", "--join-gap", "x", "-o", "out.vbf"],
                          ["--block", "0:first.bin", "-o", "out.vbf"],  # no header
                          ["--header", "header.txt", "--block", "0:first.bin", "-o", "out.vbf", "folder"]):
            with self.subTest(arguments):
                status, out, err = self.run_command(VBFPACK, *arguments)
                self.assertEqual((status, out), (2, ""), err)
                self.assertIn("usage: vbfpack", err)


class RefusalTest(PackTest):
    def test_each_refusal_writes_nothing(self):
        """(case, change to the unpacked folder, what stderr says after "vbfpack: ecu: ")"""
        def rename(old, new):
            return lambda folder: (folder / old).rename(folder / new)

        def header(old, new):
            return lambda folder: (folder / "header.txt").write_bytes(
                (folder / "header.txt").read_bytes().replace(old, new))

        cases = [
            ("past 0xFFFFFFFF", rename("02_80010000.bin", "02_FFFFFF00.bin"), "02_FFFFFF00.bin runs past address"),
            ("a stray file", lambda folder: (folder / "notes.txt").write_text("x"), "notes.txt is neither"),
            ("one place twice", rename("02_80010000.bin", "01_80020000.bin"),
             "01_80000000.bin and 01_80020000.bin take the same place"),
            *((f"place {place}", rename("02_80010000.bin", f"{place}_80010000.bin"),
               f"{place}_80010000.bin is neither header.txt nor a block's file")
              for place in ("00", "1", "001", "002")),
            ("no header", lambda folder: (folder / "header.txt").unlink(), "no header.txt in it"),
            ("no block", lambda folder: [p.unlink() for p in folder.glob("0*.bin")], "no block's file in it"),
            ("no vbf in the header", header(b"vbf_version", b"version"), 'header.txt: the header does not hold "vbf"'),
            ("an unclosed brace", header(b"\n}", b"\n"), "header.txt: the header's braces never close"),
            ("encrypted data", header(b"data_format_identifier = 0x00", b"data_format_identifier = 0x01"),
             "header.txt: data_format_identifier names encrypted data"),
            ("the output is an input", None, "the output ecu/header.txt would replace one of the inputs"),
            ("the default output exists", None, "ecu.vbf exists; give -o ecu.vbf to replace it"),
        ]
        for case, change, said in cases:
            with self.subTest(case):
                self.new_folder()
                (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
                folder = self.unpack("ecu.vbf")
                if change:
                    change(folder)
                    (self.dir / "ecu.vbf").unlink()
                before = {p: p.read_bytes() for p in self.dir.rglob("*") if p.is_file()}
                output = ["-o", "ecu/header.txt"] if case == "the output is an input" else []
                status, out, err = self.run_command(VBFPACK, *output, "ecu")
                self.assertEqual((status, out), (1, ""), err)
                self.assertTrue(err.startswith(f"vbfpack: ecu: {said}"), err)
                self.assertEqual({p: p.read_bytes() for p in self.dir.rglob("*") if p.is_file()}, before)

    def test_unpacking_never_replaces_a_folder(self):
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
        (self.dir / "ecu").mkdir()
        status, out, err = self.run_command(VBF2BIN, "-f", "unpack", "ecu.vbf")
        self.assertEqual((status, out), (1, ""))
        self.assertIn("the folder ecu exists", err)
        self.assertEqual(list((self.dir / "ecu").iterdir()), [])
        self.assertEqual(self.run_command(VBFPACK)[0], 2)


def limited_memory():
    """A preexec_fn that keeps the program below 1 GiB of address space, so that a file read
    whole where it should not be fails the test instead of filling the machine's memory."""
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))


class FolderFilesTest(PackTest):
    """What vbfpack reads of a folder: its own regular files, header.txt no longer than a header
    may be, no block's file of 4 GiB or more; each refused before it is read, named."""
    def setUp(self):
        super().setUp()
        if EMULATED:
            self.skipTest("FIFOs, links and limits of this system do not reach the emulated program")
        self.unlimited = support.why_memory_limits_cannot_be_tested(VBFPACK[-1])

    def run_limited(self, *args, endless=False):
        """Runs vbfpack, its memory limited where it can be; `endless`: an input that is read
        whole would fill the memory, and is not given where the memory cannot be limited."""
        if endless and self.unlimited:
            self.skipTest(self.unlimited)
        done = subprocess.run([*VBFPACK, *args], cwd=self.dir, capture_output=True, timeout=30,
                              preexec_fn=None if self.unlimited else limited_memory)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def test_each_file_that_is_not_read_is_refused_by_name(self):
        """(case, change to the unpacked folder, what stderr says after "vbfpack: ecu: ", whether
        the file would be endless if read)"""
        def replace(name, make):
            def change(folder):
                (folder / name).unlink()
                make(folder / name)
            return change

        outside = self.dir / "outside.bin"
        cases = [
            ("a FIFO for the header", replace("header.txt", os.mkfifo), "header.txt is not a regular file", False),
            ("a FIFO for a block", replace("02_80010000.bin", os.mkfifo), "02_80010000.bin is not a regular file",
             False),
            ("the header linked to /dev/zero", replace("header.txt", lambda p: p.symlink_to("/dev/zero")),
             "header.txt is a link out of the folder, to /dev/zero;", True),
            ("a block linked out of the folder", replace("02_80010000.bin", lambda p: p.symlink_to("../outside.bin")),
             f"02_80010000.bin is a link out of the folder, to {outside.resolve()};", False),
            ("a header longer than 4 MiB", lambda folder: (folder / "header.txt").write_bytes(
                (folder / "header.txt").read_bytes() + b" " * (4 << 20)),
             "header.txt is longer than 4 MiB, more than a header may be", False),
            ("a block's file of 4 GiB", lambda folder: os.truncate(folder / "02_80010000.bin", 4 << 30),
             "02_80010000.bin holds 4 GiB or more, more than a block can hold", True),
        ]
        outside.write_bytes(b"outside")
        for case, change, said, endless in cases:
            with self.subTest(case):
                if (self.dir / "ecu").exists():
                    shutil.rmtree(self.dir / "ecu")
                (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
                change(self.unpack("ecu.vbf"))
                status, out, err = self.run_limited("-o", "out.vbf", "ecu", endless=endless)
                self.assertEqual((status, out), (1, ""), err)
                self.assertTrue(err.startswith(f"vbfpack: ecu: {said}"), err)
                self.assertFalse((self.dir / "out.vbf").exists())

    def test_a_link_that_stays_in_the_folder_is_read(self):
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
        folder = self.unpack("ecu.vbf")
        (folder / "03_80020000.bin").symlink_to("../ecu/02_80010000.bin")
        status, out, err = self.run_limited("-o", "out.vbf", "ecu")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(support.blocks_of((self.dir / "out.vbf").read_bytes())[2], (0x80020000, BLOCKS[1][1]))

    def test_header_and_block_files_given_are_bounded_as_in_a_folder(self):
        """--header may be a pipe, and is read up to the header's limit; a --block file of
        4 GiB is refused by its size; a --from device, which may never end, is refused."""
        (self.dir / "header.txt").write_bytes(HEADER)
        (self.dir / "first.bin").write_bytes(FIRST)
        with open(self.dir / "big.bin", "wb") as big:
            big.truncate(4 << 30)  # sparse: it takes no room on the disk
        for header, data, said in (
                ("/dev/zero", ["--block", "0:first.bin"], "/dev/zero: the header is longer than 4 MiB"),
                ("header.txt", ["--block", "0:big.bin"], "big.bin: its data holds 4 GiB or more"),
                ("header.txt", ["--from", "/dev/zero"], "/dev/zero: a device, not a file of data")):
            with self.subTest(header=header, data=data):
                status, out, err = self.run_limited("--header", header, *data, "-o", "out.vbf", endless=True)
                self.assertEqual((status, out), (1, ""), err)
                self.assertTrue(err.startswith(f"vbfpack: {said}"), err)
                self.assertFalse((self.dir / "out.vbf").exists())
        reading, writing = os.pipe()
        os.write(writing, HEADER)
        os.close(writing)
        try:
            done = subprocess.run([*VBFPACK, "--header", f"/dev/fd/{reading}", "--block", "0:first.bin", "-o",
                                   "out.vbf"], cwd=self.dir, capture_output=True, timeout=30, pass_fds=[reading])
        finally:
            os.close(reading)
        self.assertEqual((done.returncode, done.stderr), (0, b""))


class OutputTest(PackTest):
    def test_the_default_output_lies_beside_the_folder_named_as_the_folder_really_is(self):
        """(where vbfpack runs, the folder as given, where the output is said to be)"""
        cases = [("ecu", ".", "../ecu.vbf"), (".", "ecu/", "ecu.vbf"), ("ecu", "../ecu", "../ecu.vbf")]
        if not EMULATED:
            cases.append((".", "x/link", "x/ecu.vbf"))
        for where, folder, said in cases:
            with self.subTest(where=where, folder=folder):
                self.new_folder()
                (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
                unpacked = self.unpack("ecu.vbf")
                (self.dir / "ecu.vbf").unlink()
                (self.dir / "x").mkdir()
                if not EMULATED:
                    (self.dir / "x" / "link").symlink_to("../ecu")
                before = sorted(p.name for p in unpacked.iterdir())
                done = subprocess.run([*VBFPACK, folder], cwd=self.dir / where, capture_output=True, timeout=120)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                output = self.dir / where / said
                self.assertEqual(done.stdout.decode().replace("\r\n", "\n").replace("\\", "/"),
                                 f"{folder} -> {said} ({output.stat().st_size} bytes)\n")
                self.assertEqual(output.read_bytes(), vbfgen.vbf(BLOCKS))
                self.assertEqual(sorted(p.name for p in unpacked.iterdir()), before)

    def test_dash_writes_to_standard_output_and_nothing_else(self):
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
        self.unpack("ecu.vbf")
        (self.dir / "header.txt").write_bytes(HEADER)
        (self.dir / "first.bin").write_bytes(FIRST)
        for way, expected in ((["ecu"], vbfgen.vbf(BLOCKS)),
                              (["--header", "header.txt", "--block", "0x80000000:first.bin"], None)):
            with self.subTest(way[0]):
                done = subprocess.run([*VBFPACK, "-o", "-", *way], cwd=self.dir, capture_output=True, timeout=120)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertFalse((self.dir / "-").exists())
                self.assertEqual(support.blocks_of(done.stdout)[0][0], 0x80000000)
                if expected:
                    self.assertEqual(done.stdout, expected)

    def test_a_byte_order_mark_before_the_header_is_left_out(self):
        (self.dir / "ecu.vbf").write_bytes(vbfgen.vbf(BLOCKS))
        header = self.unpack("ecu.vbf") / "header.txt"
        header.write_bytes(b"\xEF\xBB\xBF" + header.read_bytes())
        (self.dir / "first.bin").write_bytes(FIRST)
        for way in (["ecu"], ["--header", "ecu/header.txt", "--block", "0x80000000:first.bin"]):
            with self.subTest(way[0]):
                status, out, err = self.run_command(VBFPACK, "-o", "out.vbf", *way)
                self.assertEqual((status, err), (0, ""))
                self.assertTrue((self.dir / "out.vbf").read_bytes().startswith(b"vbf_version"))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    vbf2bin, vbfpack, *rest = sys.argv[1:]
    emulator = rest[:rest.index("--")] if "--" in rest else rest
    options = rest[len(emulator) + 1:] if "--" in rest else []
    VBF2BIN = [*emulator, str(Path(vbf2bin).resolve())]
    VBFPACK = [*emulator, str(Path(vbfpack).resolve())]
    EMULATED = bool(emulator)
    unittest.main(argv=[sys.argv[0], *options])
