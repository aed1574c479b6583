"""What both programs must do with a file the user already has: the cases of a write that
succeeds, fails, or is cut short by the end of the process, and how to stage them."""
import resource
import signal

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
