#!/usr/bin/env python3
"""Real files of the field: every .vbf of a folder reads with every check passing but the
signatures (whose keys are not at hand), converts to every format, unpacks and packs again
into a file that reads as well (the same bytes where its data is stored), and one changed byte
packed again changes only what it must. Prints a table of the files.
The folder is TESSARIN_FIELD_DIR, by default ../shared/field beside the project; where it
holds no .vbf file, the test is skipped (exit status 77). With an emulator (Wine), the Windows
programs are run under it, on copies of the files in a scratch folder of their own (the
emulator may see no more of this system than the scratch folders).
Usage: test_field.py VBF2BIN VBFPACK [EMULATOR...] [-- unittest options]"""
import contextlib
import json
import os
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

import support

VBF2BIN = VBFPACK = None  # the commands, from the command line
FILES = []  # the field's files
SKIPPED = 77

# What the table shows of each file, column by column, as the checks find it.
COLUMNS = ("file", "blocks", "format", "checks", "formats", "round trip", "one byte changed")
ROWS = {}

# The statements that sign a file; none can be checked here.
SIGNATURE_STATEMENTS = ("sw_signature_dev", "sw_signature")
# The statements that a changed block's data changes.
CHANGED_STATEMENTS = ("verification_block_root_hash", "file_checksum")


def field_folder():
    default = Path(__file__).resolve().parents[2].parent / "shared" / "field"
    return Path(os.environ.get("TESSARIN_FIELD_DIR") or default)


def failed_checks(report):
    """What fails in one file's `vbf2bin --info --json` report: nothing for a file that reads
    with every check passing, its signatures unchecked."""
    failed = []
    if report.get("refusal") or not report.get("converts"):
        failed.append(f"refused: {report.get('refusal') or report.get('error')}")
    if report.get("warnings"):
        failed.append(f"warnings: {report['warnings']}")
    failed += [f"block {b['block']} trailer {b['verdict']}" for b in report.get("blocks", []) if b["verdict"] != "ok"]
    checksum = report.get("file_checksum") or {"verdict": "unread"}
    if checksum["verdict"] != "ok":
        failed.append(f"file_checksum {checksum['verdict']}")
    table = report.get("verification")
    if table is None:
        failed.append("no verification table")
    else:
        if table["problem"]:
            failed.append(f"table: {table['problem']}")
        failed += [f"table entry {e['address']:#010x} {e['verdict']}" for e in table["entries"] if e["verdict"] != "ok"]
        failed += [f"block {b['block']} not in the table" for b in table["not_in_table"]]
        if table["root_hash"]["verdict"] != "ok":
            failed.append(f"root hash {table['root_hash']['verdict']}")
    failed += [f"{said['statement']} {said['verdict']}" for said in report.get("signatures", [])
               if said["verdict"] != "not_checked"]
    return failed


def changed_statements(before, after):
    """"name: old -> new" for each statement that two reports' headers write differently."""
    old, new = ({s["name"]: s["value"] for s in report["statements"]} for report in (before, after))
    shown = {name: (value[:26] + "...") if len(value) > 29 else value for name, value in {**new, **old}.items()}
    return [f"{name}: {shown[name] if name in old else '-'} -> {new[name] if name in new else '-'}"
            for name in dict.fromkeys([*old, *new]) if old.get(name) != new.get(name)]


def differences(before, after, path=""):
    """The paths at which two JSON values differ."""
    if isinstance(before, dict) and isinstance(after, dict):
        return [found for key in dict.fromkeys([*before, *after])
                for found in differences(before.get(key), after.get(key), f"{path}.{key}")]
    if isinstance(before, list) and isinstance(after, list) and len(before) == len(after):
        return [found for i, (a, b) in enumerate(zip(before, after)) for found in differences(a, b, f"{path}[{i}]")]
    return [] if before == after else [path]


class FieldTest(support.ProgramTest):
    PREFIX = "field-"
    TIMEOUT = 120
    ERRORS = "replace"
    WINDOWS_LINE_ENDS = True  # under an emulator

    def succeeds(self, command, *args):
        status, out, err = self.run_command(command, *args)
        self.assertEqual((status, err), (0, ""), f"{' '.join(map(str, args))}: {out}")
        return out

    def report(self, vbf):
        return json.loads(self.succeeds(VBF2BIN, "--info", "--json", vbf))["files"][0]

    def unpack(self, vbf, folder):
        self.succeeds(VBF2BIN, "-f", "unpack", "-O", folder, vbf)
        return self.dir / folder

    def block_files(self, folder):
        return {p.name: p.read_bytes() for p in sorted(folder.iterdir()) if p.name != "header.txt"}

    @contextlib.contextmanager
    def row_of(self, vbf, column):
        """A subtest of `vbf` in a scratch folder of its own, and its row of the table, whose
        `column` reads FAILED unless the subtest sets it."""
        row = ROWS[vbf.name]
        row[column] = "FAILED"
        with self.subTest(vbf.name):
            self.new_folder()
            yield row

    def test_every_check_passes_but_the_signatures(self):
        for vbf in FILES:
            with self.row_of(vbf, "checks") as row:
                status, out, err = self.run_command(VBF2BIN, "--info", "--json", vbf)
                report = json.loads(out)["files"][0]
                data_format = report["data_format"]
                row.update(blocks=str(len(report["blocks"])),
                           format=f"{data_format['written']} {data_format['compression']}")
                failed = failed_checks(report)
                row["checks"] = "; ".join(failed)
                self.assertEqual(failed, [])
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(report["signatures"], "no signature statement")
                self.succeeds(VBF2BIN, "--info", vbf)
                entries = len(report["verification"]["entries"])
                row["checks"] = f"ok: {len(report['blocks'])} trailers, table of {entries}, root hash, file_checksum"

    def test_every_format_converts(self):
        """image, bin and split hold the unpacked blocks where they belong; ihex and srec are
        written."""
        for vbf in FILES:
            with self.row_of(vbf, "formats") as row:
                blocks = [(int(name[3:11], 16), data)
                          for name, data in self.block_files(self.unpack(vbf, "blocks")).items()]
                (self.dir / "split").mkdir()
                for name, output in (("image", ["-O", "image.bin"]), ("bin", ["-O", "bin.bin"]),
                                     ("ihex", ["-O", "ihex.hex"]), ("srec", ["-O", "srec.srec"]),
                                     ("split", ["-o", "split"])):
                    with self.subTest(name):
                        self.succeeds(VBF2BIN, "-f", name, *output, vbf)
                self.assertEqual((self.dir / "image.bin").read_bytes(), support.image_of(blocks))
                low = min(address for address, _ in blocks)
                span = bytearray(b"\xFF" * (max(address + len(data) for address, data in blocks) - low))
                for address, data in blocks:
                    span[address - low:address - low + len(data)] = data
                self.assertEqual((self.dir / "bin.bin").read_bytes(), bytes(span))
                for records in ("ihex.hex", "srec.srec"):  # two hexadecimal digits for each byte, and more
                    self.assertGreater((self.dir / records).stat().st_size, 2 * sum(len(data) for _, data in blocks))
                self.assertEqual(sorted(p.read_bytes() for p in (self.dir / "split").iterdir()),
                                 sorted(data for _, data in blocks))
                row["formats"] = "ok: image bin ihex srec split unpack"

    def test_unpacked_files_pack_again(self):
        for vbf in FILES:
            with self.row_of(vbf, "round trip") as row:
                folder = self.unpack(vbf, "ecu")
                self.succeeds(VBFPACK, "-o", "again.vbf", "ecu")
                again = self.dir / "again.vbf"
                before, after = self.report(vbf), self.report(again)
                self.assertEqual(failed_checks(after), [])
                self.assertEqual(self.block_files(self.unpack(again, "again")), self.block_files(folder))
                changed = [said for said in changed_statements(before, after) if not said.startswith("file_checksum:")]
                row["round trip"] = "FAILED: " + "; ".join(changed)
                self.assertEqual(changed, [])
                self.assertEqual([s["name"] for s in after["statements"]], [s["name"] for s in before["statements"]])
                if before["data_format"]["identifier"] == 0:
                    row["round trip"] = "FAILED: not the same bytes"
                    self.assertEqual(again.read_bytes(), vbf.read_bytes())
                    row["round trip"] = "ok: the same bytes"
                else:
                    row["round trip"] = "ok: the same header but file_checksum, the same data"

    def test_one_changed_byte_changes_its_block_entry_root_hash_and_checksum(self):
        """Stored lengths and file offsets aside, as compressed blocks are encoded again."""
        for vbf in FILES:
            with self.row_of(vbf, "one byte changed") as row:
                before = self.report(vbf)
                table_at = int(before["verification"]["start"], 16)
                entry, listed = max(enumerate(before["verification"]["entries"]), key=lambda found: found[1]["length"])
                changed_block = listed["block"]
                folder = self.unpack(vbf, "ecu")
                original = self.block_files(folder)
                name = next(n for n in original if n.startswith(f"{changed_block:02d}_"))
                data = bytearray(original[name])
                data[len(data) // 2] ^= 0x01
                (folder / name).write_bytes(data)
                status, out, err = self.run_command(VBFPACK, "--drop-signature", "-o", "edited.vbf", "ecu")
                signed = {s["name"] for s in before["statements"]}
                signatures = [name for name in SIGNATURE_STATEMENTS if name in signed]
                self.assertEqual((status, err), (0, "".join(
                    f"vbfpack: ecu: warning: {name} no longer verifies, and is left out\n" for name in signatures)))
                after = self.report(self.dir / "edited.vbf")
                self.assertEqual(failed_checks(after), [])

                # The decoded data: the byte, and the entry's digest in the table.
                edited = self.block_files(self.unpack(self.dir / "edited.vbf", "edited"))
                table_name = next(n for n in original if int(n[3:11], 16) == table_at)
                digest_at = 4 + 40 * entry + 8
                self.assertEqual([n for n in original if original[n] != edited[n]], sorted([name, table_name]))
                self.assertEqual(edited[name], bytes(data))
                self.assertEqual(edited[table_name][:digest_at] + edited[table_name][digest_at + 32:],
                                 original[table_name][:digest_at] + original[table_name][digest_at + 32:])

                # The header: the root hash and file_checksum change, the signatures go.
                changed = [said for said in changed_statements(before, after)
                           if said.split(":")[0] not in CHANGED_STATEMENTS + SIGNATURE_STATEMENTS]
                row["one byte changed"] = "FAILED: " + "; ".join(changed)
                self.assertEqual(changed, [])
                self.assertEqual([s["name"] for s in after["statements"]],
                                 [s["name"] for s in before["statements"] if s["name"] not in SIGNATURE_STATEMENTS])
                self.assertEqual(after["signatures"], [])

                # The rest of the report: the block's trailer, the table's, its entry, the root
                # hash and the file checksum.
                for report in (before, after):
                    for key in ("file", "statements", "signatures"):
                        del report[key]
                    for block in report["blocks"]:
                        del block["file_offset"], block["length"]
                table_block = next(b["block"] for b in before["blocks"] if b["address"] == table_at)
                expected = ([f".blocks[{number - 1}].{key}" for number in (changed_block, table_block)
                             for key in ("trailer", "computed")] +
                            [f".file_checksum.{key}" for key in ("written", "stored", "computed")] +
                            [f".verification.entries[{entry}].{key}" for key in ("sha256", "computed")] +
                            [f".verification.root_hash.{key}" for key in ("written", "computed")])
                found = differences(before, after)
                row["one byte changed"] = "FAILED: " + ", ".join(sorted(set(found) ^ set(expected)))
                self.assertEqual(sorted(found), sorted(expected))
                row["one byte changed"] = f"ok: block {changed_block}"


def print_table():
    rows = [COLUMNS] + [tuple(ROWS[vbf.name].get(column, "") for column in COLUMNS) for vbf in FILES]
    widths = [max(len(row[i]) for row in rows) for i in range(len(COLUMNS))]
    for row in rows:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    vbf2bin, vbfpack, *rest = sys.argv[1:]
    emulator = rest[:rest.index("--")] if "--" in rest else rest
    options = rest[len(emulator) + 1:] if "--" in rest else []
    VBF2BIN, VBFPACK = [*emulator, str(Path(vbf2bin).resolve())], [*emulator, str(Path(vbfpack).resolve())]
    folder = field_folder()
    FILES = sorted(folder.glob("*.vbf"))
    if not FILES:
        print(f"field_files: skipped: no .vbf file in {folder} (TESSARIN_FIELD_DIR names the folder of field files)")
        sys.exit(SKIPPED)
    if emulator:
        copies = tempfile.TemporaryDirectory(prefix="field-files-")
        FILES = [Path(shutil.copy(vbf, copies.name)) for vbf in FILES]
    for vbf in FILES:
        ROWS[vbf.name] = {"file": vbf.name}
    result = unittest.main(argv=[sys.argv[0], *options], exit=False).result
    print_table()
    sys.exit(0 if result.wasSuccessful() else 1)
