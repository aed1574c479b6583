"""What the program tests of both programs share: the image a conversion must write, and the
cases of a write that succeeds, fails, or is cut short by the end of the process."""
import resource
import signal
import struct


def blocks_of(vbf):
    """The (address, data) of every block of a well-formed VBF file, in file order."""
    body = vbf[vbf.index(b"\n}") + 2:]
    blocks, p = [], 0
    while p + 8 < len(body):
        address, length = struct.unpack_from(">II", body, p)
        blocks.append((address, body[p + 8:p + 8 + length]))
        p += 10 + length
    return blocks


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
    `folder` held before, and, after a kill, one temporary file named after the target."""
    path = folder / target
    if outcome == "written":
        test.assertEqual(path.read_bytes(), new)
    elif old is None:
        test.assertFalse(path.exists(), "the failed run left an image")
    else:
        test.assertEqual(path.read_bytes(), old, "the old image did not survive")
    strays = [p.name for p in folder.iterdir() if p.name.startswith(target + ".")]
    if outcome == "killed":
        test.assertEqual(len(strays), 1, strays)
        test.assertTrue(strays[0].endswith(".tmp"), strays)
    else:
        test.assertEqual(strays, [])
