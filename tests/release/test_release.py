#!/usr/bin/env python3
"""The release artefacts that scripts/release.sh made in RELEASE_DIR.

The Debian package holds exactly the programs, manual pages, completion and documentation,
its dependencies computed; it is installed, and the installed vbf2bin prints its version,
converts the sample as the build does, and man finds its page; then it is removed, and leaves
nothing. It installs on this machine (apt install ./file.deb, as a user does) when run as root
where no tessarin package is installed; otherwise into a throw-away root (dpkg -x), and apt
only simulates the installation, so that a user's own installation is never touched.

The Windows zip holds exactly the files listed; its programs are 32-bit and pass the static
checks of the Windows builds (this machine runs no 32-bit Windows code).
usage: test_release.py RELEASE_DIR"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
RELEASE = None  # the folder, from the command line
VERSION = re.search(r"project\(Tessarin VERSION ([\d.]+)", (ROOT / "CMakeLists.txt").read_text()).group(1)

INSTALLED = {
    "usr/bin/vbf2bin", "usr/bin/vbfpack", "usr/bin/tessarin",
    "usr/share/man/man1/vbf2bin.1.gz", "usr/share/man/man1/vbfpack.1.gz",
    "usr/share/bash-completion/completions/vbf2bin", "usr/share/bash-completion/completions/vbfpack",
    "usr/share/doc/tessarin/copyright", "usr/share/doc/tessarin/README.md", "usr/share/doc/tessarin/THIRD-PARTY.txt",
}


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, check=True, **options).stdout


def the_one(pattern):
    found = sorted(Path(RELEASE).glob(pattern))
    if len(found) != 1:
        raise AssertionError(f"{RELEASE}: expected one {pattern}, found {found}")
    return found[0]


def installs_for_real():
    """As root, where neither a tessarin package nor any file it would install is there: nothing
    of the user's is replaced, or removed with the package."""
    installed = subprocess.run(["dpkg-query", "-W", "tessarin"], capture_output=True).returncode == 0
    return os.geteuid() == 0 and not installed and not any((Path("/") / f).exists() for f in INSTALLED)


class DebianPackageTest(unittest.TestCase):
    def setUp(self):
        self.deb = the_one("tessarin_*.deb")

    def test_fields_and_files(self):
        fields = run("dpkg-deb", "-f", self.deb, "Package", "Version", "Architecture", "Depends", "Description")
        self.assertIn("Package: tessarin\n", fields)
        self.assertIn(f"Version: {VERSION}\n", fields)
        # Computed from the programs' shared libraries.
        depends = re.search(r"^Depends: (.*)$", fields, re.MULTILINE).group(1)
        for library in ("libc6", "libssl3", "liblzma5"):
            self.assertIn(library, depends)
        self.assertRegex(fields, r"Description: .+\n .+")
        listed = run("dpkg-deb", "-c", self.deb).splitlines()
        files = {line.split()[-1].removeprefix("./") for line in listed if not line.startswith("d")}
        self.assertEqual(files, INSTALLED)

    def test_installed_programs_work_and_removal_leaves_nothing(self):
        with tempfile.TemporaryDirectory() as scratch:
            scratch = Path(scratch)
            if installs_for_real():
                env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
                try:
                    run("apt-get", "install", "-y", "-q", "--no-install-recommends", str(self.deb.resolve()), env=env)
                    self.check_installed(Path("/"), scratch, ["man", "-w", "vbf2bin"])
                finally:
                    run("apt-get", "purge", "-y", "-q", "tessarin", env=env)
                self.assertEqual([f for f in INSTALLED if (Path("/") / f).exists()], [])
            else:
                run("apt-get", "install", "-s", "-q", str(self.deb.resolve()))
                root = scratch / "root"
                run("dpkg", "-x", self.deb, root)
                self.check_installed(root, scratch, ["man", "-M", str(root / "usr/share/man"), "-w", "vbf2bin"])

    def check_installed(self, root, scratch, man):
        vbf2bin = root / "usr/bin/vbf2bin"
        self.assertEqual(run(vbf2bin, "--version"), f"vbf2bin {VERSION} (Tessarin)\n")
        self.assertEqual(run(root / "usr/bin/vbfpack", "--version"), f"vbfpack {VERSION} (Tessarin)\n")
        shutil.copy(ROOT / "examples/sample.vbf", scratch)
        run(vbf2bin, "-f", "bin", "sample.vbf", cwd=scratch)
        self.assertEqual((scratch / "sample.bin").read_bytes(), self.built_conversion(scratch))
        page = root / "usr/share/man/man1/vbf2bin.1.gz"
        self.assertEqual(run(*man).strip(), str(page))
        self.assertIn(f'"Tessarin {VERSION}"', gzip.decompress(page.read_bytes()).decode())

    def built_conversion(self, scratch):
        """The sample converted by the release build's own vbf2bin."""
        run(Path(RELEASE).resolve() / "linux/vbf2bin", "-f", "bin", "-O", "built.bin", "sample.vbf", cwd=scratch)
        return (scratch / "built.bin").read_bytes()


class WindowsZipTest(unittest.TestCase):
    def test_files_and_static_checks(self):
        archive = the_one(f"tessarin-{VERSION}-win32.zip")
        folder = f"tessarin-{VERSION}"
        with zipfile.ZipFile(archive) as opened, tempfile.TemporaryDirectory() as scratch:
            self.assertEqual(sorted(opened.namelist()), sorted(
                f"{folder}/{name}" for name in ("tessarin.exe", "vbf2bin.exe", "vbfpack.exe", "README.txt",
                                                "LICENSE.txt")))
            opened.extractall(scratch)
            programs = Path(scratch) / folder
            check = [sys.executable, ROOT / "tests/windows/check_pe.py"]
            run(*check, "--subsystem", "gui", "--resources", programs / "tessarin.exe")
            for program in ("vbf2bin.exe", "vbfpack.exe"):
                run(*check, "--subsystem", "console", "--large-address-aware", programs / program)
            readme = (programs / "README.txt").read_bytes()
            self.assertIn(f"Tessarin {VERSION} for Windows\r\n".encode(), readme)
            self.assertNotIn(b"\n", readme.replace(b"\r\n", b""))
            self.assertIn(b"All rights reserved", (programs / "LICENSE.txt").read_bytes())


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    RELEASE = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]])
