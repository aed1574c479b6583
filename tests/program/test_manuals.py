#!/usr/bin/env python3
"""The manual pages and the bash completion keep step with the programs: every option that
--help lists is in the program's manual page and in its completion, and the completion offers
the options, vbf2bin's formats and .vbf files.
Usage: test_manuals.py VBF2BIN VBFPACK"""
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

DIST = Path(__file__).resolve().parents[2] / "dist"
BASH_COMPLETION = Path("/usr/share/bash-completion/bash_completion")
PROGRAMS = {}  # name: path, from the command line


def options_in_help(program):
    """The options that --help lists, in its Options section."""
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    section = text.split("Options:")[1].split("\n\n")[0]
    return set(re.findall(r"^\s+((?:-\w|--[\w-]+)(?:,--[\w-]+)?)", section, re.MULTILINE))


def split(options):
    return {option for names in options for option in names.split(",")}


class ManualTest(unittest.TestCase):
    def test_every_option_of_help_is_in_the_manual_page_and_the_completion(self):
        for name, program in PROGRAMS.items():
            with self.subTest(name):
                options = split(options_in_help(program))
                self.assertIn("--version", options)
                page = (DIST / "man" / f"{name}.1").read_text().replace("\\-", "-")
                completion = (DIST / "completion" / name).read_text()
                for option in options:
                    self.assertRegex(page, rf"(?<![\w-]){re.escape(option)}(?![\w-])", f"{option} not in {name}.1")
                    self.assertRegex(completion, rf"(?<![\w-]){re.escape(option)}(?![\w-])",
                                     f"{option} not in the completion of {name}")

    def test_the_manual_pages_format_without_warnings(self):
        for name in PROGRAMS:
            with self.subTest(name):
                done = subprocess.run(["man", "--warnings", "-l", "-E", "UTF-8", DIST / "man" / f"{name}.1"],
                                      capture_output=True, text=True, env={"MANWIDTH": "80", "PATH": "/usr/bin:/bin"})
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                self.assertIn("EXIT STATUS", done.stdout)


@unittest.skipUnless(BASH_COMPLETION.exists(), "bash-completion is not installed (scripts/install-deps.sh)")
class CompletionTest(unittest.TestCase):
    def complete(self, folder, line):
        """What the completion offers for `line` (the word under the cursor last), in `folder`."""
        words = line.split(" ")
        script = (f"source {BASH_COMPLETION}; source {DIST / 'completion' / words[0]}; "
                  f"COMP_WORDS=({' '.join(repr(w) for w in words)}); COMP_CWORD={len(words) - 1}; "
                  f"COMP_LINE={line!r}; COMP_POINT={len(line)}; _{words[0]}; printf '%s\\n' \"${{COMPREPLY[@]}}\"")
        done = subprocess.run(["bash", "-c", script], cwd=folder, capture_output=True, text=True, check=True)
        return sorted(filter(None, done.stdout.split("\n")))

    def test_options_formats_and_files(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in ("ecu.vbf", "other.vbf", "notes.txt"):
                (Path(folder) / name).write_text("")
            (Path(folder) / "unpacked").mkdir()
            cases = [("vbf2bin --i", ["--info"]), ("vbf2bin -f ", ["bin", "ihex", "image", "split", "srec", "unpack"]),
                     ("vbf2bin -f s", ["split", "srec"]), ("vbf2bin ", ["ecu.vbf", "other.vbf", "unpacked"]),
                     ("vbfpack --sign-as sw_signature_", ["sw_signature_dev"]), ("vbfpack --dr", ["--drop-signature"]),
                     ("vbfpack ", ["unpacked"])]
            for line, offered in cases:
                with self.subTest(line):
                    self.assertEqual(self.complete(folder, line), offered)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    PROGRAMS.update(vbf2bin=sys.argv[1], vbfpack=sys.argv[2])
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])
