"""What the program tests of both programs share: a test case that runs a program in a scratch
folder, the image a conversion must write, and the cases of a write that succeeds, fails, or
is cut short by the end of the process."""
import hashlib
import platform
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "examples"))
import vbfgen  # noqa: E402


class ProgramTest(unittest.TestCase):
    """Runs programs in a scratch folder of the test's own (self.dir), removed after the test;
    new_folder() moves the test to a fresh one. A subclass sets what differs between programs:
    PREFIX, how the folders' names start; TIMEOUT, the seconds a run may take; ERRORS, the codecs
    error handler for bytes of the output that are not UTF-8 ("strict": an error); and
    WINDOWS_LINE_ENDS, whether the "\\r\\n" that ends a Windows console's lines reads as "\\n"."""
    PREFIX = "tessarin-"
    TIMEOUT = 60
    ERRORS = "strict"
    WINDOWS_LINE_ENDS = False

    def setUp(self):
        self.new_folder()

    def new_folder(self):
        scratch = tempfile.TemporaryDirectory(prefix=self.PREFIX)
        self.addCleanup(scratch.cleanup)
        self.dir = Path(scratch.name)

    def run_command(self, command, *args, stdout=subprocess.PIPE, **options):
        """Runs `command` (a program, after the emulator or wrapper that runs it, if any) with
        `args` in the folder; returns its exit status and what it printed (stdout: "" when it
        went elsewhere)."""
        done = subprocess.run([*command, *args], cwd=self.dir, stdout=stdout, stderr=subprocess.PIPE,
                              timeout=self.TIMEOUT, **options)
        return done.returncode, self.decoded(done.stdout or b""), self.decoded(done.stderr)

    def decoded(self, printed):
        text = printed.decode("utf-8", self.ERRORS)
        return text.replace("\r\n", "\n") if self.WINDOWS_LINE_ENDS else text


def why_memory_limits_cannot_be_tested(program):
    """Why a limit on `program`'s address space tests nothing here, or None: a memory checker
    reserves more than such a limit allows, and an i386 program on a 64-bit host runs inside
    qemu, whose own memory the limit counts."""
    image = Path(program).read_bytes()
    if b"__asan_init" in image:
        return "a memory checker reserves more address space than the limit allows"
    if image[4] == 1 and platform.machine() == "x86_64":  # ELFCLASS32
        return "a 32-bit program runs here under qemu, whose own memory the limit counts"
    return None


def blocks_of(vbf):
    """The (address, data) of every block of a well-formed VBF file, in file order."""
    body = vbf[vbf.index(b"\n}") + 2:]
    blocks, p = [], 0
    while p + 8 < len(body):
        address, length = struct.unpack_from(">II", body, p)
        blocks.append((address, body[p + 8:p + 8 + length]))
        p += 10 + length
    return blocks


def lzss(data):
    """`data` compressed as the LZSS of compressed VBF blocks: a 1 bit and a literal byte, or
    a 0 bit, a 10-bit ring position P (copy from P - 1 on) and a 4-bit count (count + 2
    bytes); P = 0 ends. Output byte i sits at ring position i % 1024 once written."""
    bits = []

    def put(value, width):
        bits.extend((value >> shift) & 1 for shift in range(width - 1, -1, -1))

    i = 0
    while i < len(data):
        best_length, best_from = 0, 0
        for start in range(max(0, i - 1023), i):
            if start % 1024 == 1023:
                continue  # ring position 1023 cannot be named
            length = 0
            while length < 17 and i + length < len(data) and data[start + length] == data[i + length]:
                length += 1
            if length > best_length:
                best_length, best_from = length, start
        if best_length >= 2:
            put(0, 1)
            put(best_from % 1024 + 1, 10)
            put(best_length - 2, 4)
            i += best_length
        else:
            put(1, 1)
            put(data[i], 8)
            i += 1
    put(0, 15)  # the end: P = 0
    bits.extend([0] * (-len(bits) % 8))
    return bytes(int("".join(map(str, bits[k:k + 8])), 2) for k in range(0, len(bits), 8))


def compressed_vbf(blocks, identifier, compress):
    """A container whose blocks store `compress(data)`; trailers and the file checksum are
    those of the data as the ECU receives it, and of the bytes as stored."""
    fields = [(name, f"0x{identifier:02X}" if name == "data_format_identifier" else value)
              for name, value in vbfgen.DEFAULT_FIELDS]
    body = b"".join(vbfgen.block(address, compress(data), struct.pack(">H", vbfgen.crc16_ccitt_false(data)))
                    for address, data in blocks)
    return vbfgen.header(fields, vbfgen.crc32(body)) + body


def image_of(blocks):
    """The image the window program writes: every block's data at its address modulo
    16 MiB, zero bytes between, up to the end of the highest block."""
    placed = [(address & 0xFFFFFF, data) for address, data in blocks]
    image = bytearray(max(offset + len(data) for offset, data in placed))
    for offset, data in placed:
        image[offset:offset + len(data)] = data
    return bytes(image)


# Smaller than any image the cases convert, so that the write meets the limit.
LIMIT = 64 << 10

# How the write ends: "written"; "refused", failing with EFBIG past a file size limit while
# SIGXFSZ is ignored; "killed" by SIGXFSZ at that limit, in the middle of the write.
OUTCOMES = ("written", "refused", "killed")


def staging(outcome):
    """A preexec_fn for subprocess that stages `outcome` in the program's process."""
    if outcome == "written":
        return None

    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, LIMIT))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN if outcome == "refused" else signal.SIG_DFL)
    return limit


def check_folder(test, folder, target, outcome, new, old):
    """After a run that wrote `target` (a name in `folder`): the new image when it was
    written, else the old one (`old`, None for no file) byte for byte; nothing else but what
    `folder` held before, and, after a kill, one temporary file of the program's."""
    path = folder / target
    if outcome == "written":
        test.assertEqual(path.read_bytes(), new)
    elif old is None:
        test.assertFalse(path.exists(), "the failed run left an image")
    else:
        test.assertEqual(path.read_bytes(), old, "the old image did not survive")
    strays = [p.name for p in folder.iterdir() if p.name.startswith(".tessarin-")]
    if outcome == "killed":
        test.assertEqual(len(strays), 1, strays)
        test.assertTrue(strays[0].endswith(".tmp"), strays)
    else:
        test.assertEqual(strays, [])


def verification_table(blocks):
    """The verification table of (address, data) blocks: format 0x0000, the count, then each
    block's address, length and SHA-256, big-endian."""
    return struct.pack(">HH", 0, len(blocks)) + b"".join(
        struct.pack(">II", address, len(data)) + hashlib.sha256(data).digest() for address, data in blocks)


def root_hash(start, table):
    return hashlib.sha256(struct.pack(">II", start, len(table)) + table).hexdigest().upper()


def signed_vbf(blocks, table_at, table=None, padding=b"", fields=(), statements=None):
    """A container of `blocks` and, at `table_at`, a block holding their verification table
    (or `table`) and `padding`, with the header statements that name it and its root hash
    (`statements` overrides them by name) and a file checksum over the whole."""
    table = verification_table(blocks) if table is None else table
    said = {"verification_block_start": f"0x{table_at:08X}", "verification_block_length": str(len(table)),
            "verification_block_root_hash": f'"{root_hash(table_at, table)}"'}
    said.update(statements or {})
    header_fields = list(vbfgen.DEFAULT_FIELDS) + list(fields) + [(k, v) for k, v in said.items() if v is not None]
    body = b"".join(vbfgen.block(address, data) for address, data in [*blocks, (table_at, table + padding)])
    return vbfgen.header(header_fields, vbfgen.crc32(body)) + body
