#!/usr/bin/env python3
"""The terminal form of tessarin driven as a user would drive it, through its standard input:
what it shows, its exit status and the files it leaves behind.

    python3 tests/program/test_tessarin.py [path/to/tessarin] [unittest options]
"""
import os
import queue
import resource
import shlex
import signal
import subprocess
import sys
import threading
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "examples"))
import vbfgen  # noqa: E402
import support  # noqa: E402

PROGRAM = ROOT / "build" / "native" / "tessarin"
# A command that every run of the program goes through, such as a memory checker.
WRAPPER = shlex.split(os.environ.get("TESSARIN_TEST_WRAPPER", ""))
TIMEOUT = 30

FORM = ["Tessarin v-1.1", "1) Button1: Convert VBF to BIN", "2) Label1: www.example.com", "q) close"]
PROMPT = ["[Message] Open file", "[Open] vbf|*.vbf"]
DONE = "[Сообщение] Converting vbf - ok"


def image_of(vbf: bytes) -> bytes:
    """What the conversion of `vbf` must write."""
    return support.image_of(support.blocks_of(vbf))


OTHER_VBF = vbfgen.vbf([(0x00010000, b"\xA5" * 40), (0xFF000008, b"top byte dropped")])


class TerminalFormTest(support.ProgramTest):
    PREFIX = "tessarin-program-"
    TIMEOUT = TIMEOUT  # the same as for a Session

    def new_folder(self):
        """Makes a new current folder for the program, holding the sample as ecu.vbf."""
        super().new_folder()
        (self.dir / "ecu.vbf").write_bytes(vbfgen.sample())

    def run_script(self, script, **options):
        """Runs the program on `script` as its whole input; returns its exit status and lines."""
        status, out, err = self.run_command(WRAPPER + [str(PROGRAM)], input=script.encode(), **options)
        self.assertEqual(err, "")
        self.assertNotIn("Form1", out, "the layout's caption was shown")
        return status, out.splitlines()

    def files(self):
        return sorted(p.name for p in self.dir.iterdir())

    def test_closing_the_window_ends_with_status_zero(self):
        cases = {
            "q\n": FORM,
            "close\n": FORM,
            "": FORM,  # end of input
            "Close\n\nq\n": FORM + ["No such choice: Close"] + FORM + FORM,
        }
        for script, shown in cases.items():
            with self.subTest(script=script):
                self.assertEqual(self.run_script(script), (0, shown))
                self.assertEqual(self.files(), ["ecu.vbf"])

    def test_converts_a_file_from_another_folder_into_the_current_one(self):
        (self.dir / "in").mkdir()
        (self.dir / "ecu.vbf").rename(self.dir / "in" / "flash.vbf")
        status, lines = self.run_script(f"1\n\n{self.dir / 'in' / 'flash.vbf'}\n\nq\n")
        self.assertEqual((status, lines), (0, FORM + PROMPT + [DONE] + FORM))
        self.assertEqual(self.files(), ["flash.bin", "in"])
        self.assertEqual((self.dir / "flash.bin").read_bytes(), image_of(vbfgen.sample()))

    def test_answers_may_end_in_carriage_returns(self):
        # A script written on Windows: every answer ends in CR LF.
        status, lines = self.run_script("1\r\n\r\necu.vbf\r\n\r\n2\r\nq\r\n")
        self.assertEqual((status, lines),
                         (0, FORM + PROMPT + [DONE] + FORM + ["[Shell] open http://www.example.com"] + FORM))
        self.assertEqual((self.dir / "ecu.bin").read_bytes(), image_of(vbfgen.sample()))

    def test_buttons_and_labels_go_by_name_too(self):
        status, lines = self.run_script("Button1\n\necu.vbf\n\nLabel1\nq\n")
        self.assertEqual((status, lines), (0, FORM + PROMPT + [DONE] + FORM + ["[Shell] open http://www.example.com"] + FORM))

    def test_a_first_run_with_the_dialog_cancelled_ends_the_program(self):
        status, lines = self.run_script("1\n\n\n\nq\n")
        self.assertEqual((status, lines), (0, FORM + PROMPT + ["[Message] Error open file"]))
        self.assertEqual(self.files(), ["ecu.vbf"])

    def test_two_runs_in_one_session_convert_two_files(self):
        (self.dir / "other.vbf").write_bytes(OTHER_VBF)
        status, lines = self.run_script("1\n\necu.vbf\n\n1\n\nother.vbf\n\nq\n")
        self.assertEqual((status, lines), (0, FORM + PROMPT + [DONE] + FORM + PROMPT + [DONE] + FORM))
        self.assertEqual((self.dir / "ecu.bin").read_bytes(), image_of(vbfgen.sample()))
        self.assertEqual((self.dir / "other.bin").read_bytes(), image_of(OTHER_VBF))

    def test_a_cancelled_dialog_after_a_success_converts_the_same_file_again(self):
        with Session(self.dir) as session:
            self.assertEqual(session.read(4), FORM)
            for answer, shown in [("1", PROMPT[0]), ("", PROMPT[1]), ("ecu.vbf", DONE)]:
                session.send(answer)
                self.assertEqual(session.read(1), [shown])
            # The file changes under the same name; the next run must read it anew.
            (self.dir / "ecu.vbf").write_bytes(OTHER_VBF)
            for answer, shown in [("", FORM), ("1", PROMPT[:1]), ("", PROMPT[1:]), ("", [DONE])]:
                session.send(answer)
                self.assertEqual(session.read(len(shown)), shown)
            self.assertEqual((self.dir / "ecu.bin").read_bytes(), image_of(OTHER_VBF))
            session.send("")
            self.assertEqual(session.read(4), FORM)
            self.assertEqual(session.close(), 0)

    def test_the_label_opens_the_address_and_changes_nothing(self):
        status, lines = self.run_script("2\nq\n")
        self.assertEqual((status, lines), (0, FORM + ["[Shell] open http://www.example.com"] + FORM))
        self.assertEqual(self.files(), ["ecu.vbf"])

    def test_every_failure_shows_its_message_and_ends_the_program_with_status_zero(self):
        cases = [
            ("missing.vbf", None, "[Message] Error open file"),
            ("empty.vbf", lambda: (self.dir / "empty.vbf").write_bytes(b""), "[Message] Length file 0 byte"),
            ("folder.vbf", lambda: (self.dir / "folder.vbf").mkdir(), "[Message] Error read file"),
            ("pipe.vbf", lambda: os.mkfifo(self.dir / "pipe.vbf"), "[Message] Error open file"),
            ("one.vbf", lambda: (self.dir / "one.vbf").write_bytes(b"v"), "[Error] Header vbf is not found"),
            ("other.vbf", lambda: (self.dir / "other.vbf").write_bytes(b"VBF\n}" + vbfgen.block(0, b"A")),
             "[Error] Is not vbf"),
            ("none.vbf", lambda: (self.dir / "none.vbf").write_bytes(vbfgen.header([]) + b"xy"),
             "[Ошибка] Нет блоков данных"),
            ("cut.vbf", lambda: (self.dir / "cut.vbf").write_bytes(vbfgen.vbf([(0, b"abcdef")])[:-5]),
             "[Error] Data block runs past end of file"),
            ("ecu.vbf", lambda: (self.dir / "ecu.bin").mkdir(), "[Ошибка] Error write file"),
            ("ecu.vbf", lambda: (self.dir / "ecu.bin").symlink_to("/dev/full"), "[Ошибка] Error write file"),
        ]
        for answer, prepare, message in cases:
            with self.subTest(message=message, answer=answer):
                self.new_folder()
                if prepare:
                    prepare()
                before = {p.name: p.stat().st_size for p in self.dir.iterdir() if p.is_file()}
                status, lines = self.run_script(f"1\n\n{answer}\n\nq\n")
                self.assertEqual((status, lines), (0, FORM + PROMPT + [message]))
                after = {p.name: p.stat().st_size for p in self.dir.iterdir() if p.is_file()}
                self.assertEqual(after, before, "a failed run left a file behind")

    def test_an_image_replaces_the_old_one_whole_or_not_at_all(self):
        old_image = b"the image of an earlier run"
        shown = {"written": (0, FORM + PROMPT + [DONE] + FORM),
                 "refused": (0, FORM + PROMPT + ["[Ошибка] Error write file"]),
                 "killed": (-signal.SIGXFSZ, FORM + PROMPT)}
        for old in (None, old_image):
            for outcome in support.OUTCOMES:
                with self.subTest(old=old, outcome=outcome):
                    self.new_folder()
                    if old:
                        (self.dir / "ecu.bin").write_bytes(old)
                    result = self.run_script("1\n\necu.vbf\n\nq\n", preexec_fn=support.staging(outcome))
                    self.assertEqual(result, shown[outcome])
                    support.check_folder(self, self.dir, "ecu.bin", outcome, image_of(vbfgen.sample()), old)
                    self.assertEqual((self.dir / "ecu.vbf").read_bytes(), vbfgen.sample())

    def test_an_input_named_like_its_image_is_never_replaced(self):
        # The input is x.bin, or the image's name leads to it through a link.
        cases = [("x.bin", None), ("sub/../x.bin", None), ("ecu.vbf", "symlink"), ("ecu.vbf", "hardlink")]
        for answer, link in cases:
            with self.subTest(answer=answer, link=link):
                self.new_folder()
                (self.dir / "sub").mkdir()
                if link is None:
                    (self.dir / "ecu.vbf").rename(self.dir / "x.bin")
                elif link == "symlink":
                    (self.dir / "ecu.bin").symlink_to("ecu.vbf")
                else:
                    os.link(self.dir / "ecu.vbf", self.dir / "ecu.bin")
                before = sorted(p.name for p in self.dir.iterdir())
                status, lines = self.run_script(f"1\n\n{answer}\n\nq\n")
                self.assertEqual((status, lines), (0, FORM + PROMPT + ["[Ошибка] Output file is the input file"]))
                self.assertEqual(sorted(p.name for p in self.dir.iterdir()), before)
                input_name = "x.bin" if link is None else "ecu.vbf"
                self.assertEqual((self.dir / input_name).read_bytes(), vbfgen.sample())

    def test_backslashes_and_colons_belong_to_the_file_name(self):
        (self.dir / "ecu.vbf").rename(self.dir / "ecu_10:00\\x.vbf")
        status, lines = self.run_script("1\n\necu_10:00\\x.vbf\n\nq\n")
        self.assertEqual((status, lines), (0, FORM + PROMPT + [DONE] + FORM))
        self.assertEqual((self.dir / "ecu_10:00\\x.bin").read_bytes(), image_of(vbfgen.sample()))

    def test_running_out_of_memory_in_a_run_is_shown_and_the_next_run_works(self):
        if WRAPPER:
            self.skipTest("a memory checker reserves more address space than the limit allows")
        if reason := support.why_memory_limits_cannot_be_tested(PROGRAM):
            self.skipTest(reason)
        # 200 MB of input cannot be held in 128 MB of address space.
        with open(self.dir / "large.vbf", "wb") as large:
            large.truncate(200 << 20)

        def limit_memory():
            resource.setrlimit(resource.RLIMIT_AS, (128 << 20, 128 << 20))

        # After the failed run, the next one converts as usual.
        status, lines = self.run_script("1\n\nlarge.vbf\n\n1\n\necu.vbf\n\nq\n", preexec_fn=limit_memory)
        self.assertEqual((status, lines),
                         (0, FORM + PROMPT + ["[Exception] Out of memory"] + FORM + PROMPT + [DONE] + FORM))
        self.assertEqual(self.files(), ["ecu.bin", "ecu.vbf", "large.vbf"])
        self.assertEqual((self.dir / "ecu.bin").read_bytes(), image_of(vbfgen.sample()))


class Session:
    """The program in a conversation: each answer is sent once the lines before it are read."""

    def __init__(self, cwd):
        self.process = subprocess.Popen(WRAPPER + [str(PROGRAM)], cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        encoding="utf-8")
        self.lines = queue.Queue()
        threading.Thread(target=self._collect, daemon=True).start()

    def _collect(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def read(self, count):
        try:
            return [self.lines.get(timeout=TIMEOUT) for _ in range(count)]
        except queue.Empty:
            raise AssertionError("the program stopped talking") from None

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def close(self):
        self.process.stdin.close()
        return self.process.wait(timeout=TIMEOUT)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        PROGRAM = Path(sys.argv.pop(1)).resolve()
    unittest.main()
