"""The reproducibility proof's comparisons, and the one way a folder is packed, on small folders."""

import hashlib
import json
import os
import shutil
import tempfile
import unittest
from collections.abc import Callable
from pathlib import Path
from unittest import mock

from release import ReleaseError, proof, release_files, reproducible

FIXTURES = Path(__file__).parent / "fixtures"


class BuildinfoDifferencesTest(unittest.TestCase):
    recorded = (FIXTURES / "release.buildinfo").read_text(encoding="utf-8")

    def test_the_same_record_differs_nowhere(self) -> None:
        self.assertEqual(proof.differences(self.recorded, self.recorded), [])

    def test_each_changed_package_field_and_variable_is_named(self) -> None:
        here = (self.recorded.replace("libc6-dev:amd64 (= 2.36-9+deb12u15)", "libc6-dev:amd64 (= 0)")
                .replace("Build-Architecture: amd64", "Build-Architecture: arm64")
                .replace(' SOURCE_DATE_EPOCH="1797465600"', ' SOURCE_DATE_EPOCH="1"')
                .replace(" cmake (= 3.25.1-1),\n", ""))
        self.assertEqual(proof.differences(self.recorded, here), [
            ("Build-Architecture", "amd64", "arm64"), ("SOURCE_DATE_EPOCH", "1797465600", "1"),
            ("cmake", "3.25.1-1", "(none)"), ("libc6-dev:amd64", "2.36-9+deb12u15", "0")])


    def test_each_entry_is_read_as_the_checks_ask_for_it(self) -> None:
        cases = [("Source-Commit", "0123456789abcdef0123456789abcdef01234567"), ("SOURCE_DATE_EPOCH", "1797465600"),
                 ("libc6-dev:amd64", "2.36-9+deb12u15"), ("g++-12", "12.2.0-14+deb12u1")]
        for name, value in cases:
            with self.subTest(name):
                self.assertEqual(proof.buildinfo_entry(self.recorded, name), value)
        with self.assertRaisesRegex(ReleaseError, "records no RELEASE_SIGNING_TIME"):
            proof.buildinfo_entry(self.recorded, "RELEASE_SIGNING_TIME")

    def test_its_json_keeps_the_build_environments_order(self) -> None:
        found = json.loads(proof.buildinfo_json(self.recorded))
        self.assertEqual(found["packages"], [["cmake", "3.25.1-1"], ["g++-12", "12.2.0-14+deb12u1"],
                                             ["libc6-dev:amd64", "2.36-9+deb12u15"]])
        self.assertEqual(found["fields"]["Build-Architecture"], "amd64")
        self.assertEqual(found["environment"], {"SOURCE_DATE_EPOCH": "1797465600"})

    def test_a_package_at_no_exact_version_is_refused(self) -> None:
        with self.assertRaisesRegex(ReleaseError, "records cmake at no exact version"):
            proof.buildinfo_entries(self.recorded.replace("cmake (= 3.25.1-1)", "cmake (>= 3.25)"))


def relist(folder: Path, kinds: dict[str, str]) -> None:
    """The list and checksums of release "p" of the files named, of the kinds given."""
    files = [release_files.made(folder, kind, name) for name, kind in kinds.items()]
    release_files.write(folder, "p", files)
    (folder / "p-SHA256SUMS").write_text(release_files.checksums_text(folder, "p", files), encoding="utf-8")


class CompareTest(unittest.TestCase):
    kinds = {"p.tar": "program-archive", "p.txt": "key", "manifests/p.yaml": "manifests"}

    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.top = Path(folder.name)
        self.first = self.release("first", {"p.tar": None, "p.txt": b"text\n", "manifests/p.yaml": b"a: b\n"})
        self.second = self.top / "second" / "build" / "packages"
        shutil.copytree(self.first, self.second)

    def release(self, name: str, files: dict[str, bytes | None]) -> Path:
        folder = self.top / name / "build" / "packages"
        (folder / "manifests").mkdir(parents=True)
        for file, content in files.items():
            if content is None:
                content_dir = self.top / "content"
                (content_dir / "p").mkdir(parents=True, exist_ok=True)
                (content_dir / "p" / "file").write_text("inside\n", encoding="utf-8")
                reproducible.pack_folder(content_dir, "p", folder / file, 0)
            else:
                (folder / file).write_bytes(content)
        relist(folder, self.kinds)
        return folder

    def test_the_same_files_pass_with_their_sizes_and_checksums(self) -> None:
        listed = proof.compare(self.first, self.second, "p")
        self.assertEqual([name for name, _, _ in listed],
                         ["manifests/p.yaml", "p-SHA256SUMS", "p-files.json", "p.tar", "p.txt"])
        self.assertEqual(listed[4][1:], (5, hashlib.sha256(b"text\n").hexdigest()))

    def test_each_fault_of_the_proof_is_named(self) -> None:
        def in_both(fault: Callable[[Path], object]) -> Callable[[], None]:
            def both() -> None:
                for folder in (self.first, self.second):
                    fault(folder)
            return both

        def built_in_first(folder: Path) -> None:
            (folder / "p.txt").write_text(f"built in {self.top}/first\n", encoding="utf-8")
            relist(folder, self.kinds)
        cases: list[tuple[str, Callable[[], object], str]] = [
            ("a file differs", lambda: (self.second / "p.txt").write_bytes(b"other\n"),
             "different release files: p.txt$"),
            ("a file is missing", lambda: (self.second / "p.txt").unlink(), "different release files: p.txt$"),
            ("a file in a folder differs", lambda: (self.second / "manifests" / "p.yaml").write_bytes(b"a: c\n"),
             "different release files: manifests/p.yaml$"),
            ("a file holds where it was built", in_both(built_in_first),
             "hold the path they were built in: p.txt/p.txt"),
            ("a file is not the one listed", in_both(lambda folder: (folder / "p.txt").write_bytes(b"changed\n")),
             "and its list differ: p.txt: listed with SHA-256 "),
            ("a file is not listed", in_both(lambda folder: (folder / "p.extra").write_bytes(b"")),
             "and its list differ: p.extra: not listed"),
            ("the checksums are not those of the files", in_both(lambda folder: (
                folder / "p-SHA256SUMS").write_text("0  p.txt\n", encoding="utf-8")),
             "p-SHA256SUMS: not the checksums of each listed file and of the list"),
            ("there are no checksums", in_both(lambda folder: (folder / "p-SHA256SUMS").unlink()),
             "holds no p-SHA256SUMS"),
            ("there is no list", in_both(lambda folder: (folder / "p-files.json").unlink()), "holds no release"),
        ]
        for name, fault, message in cases:
            with self.subTest(name):
                self.setUp()
                fault()
                # diffoscope, where it is installed, shows what differs: not wanted here.
                with mock.patch("release.proof.shutil.which", return_value=None), \
                     self.assertRaisesRegex(ReleaseError, message):
                    proof.compare(self.first, self.second, "p")


class PackFolderTest(unittest.TestCase):
    def test_the_same_files_give_the_same_bytes_whatever_their_times_modes_and_the_umask(self) -> None:
        packed = []
        for umask, mode, time in ((0o022, 0o644, 1), (0o077, 0o600, 2_000_000_000)):
            with tempfile.TemporaryDirectory() as work:
                previous = os.umask(umask)
                try:
                    (Path(work) / "p" / "bin").mkdir(parents=True)
                    for name in ("b", "a"):
                        file = Path(work) / "p" / name
                        file.write_text(name, encoding="utf-8")
                        file.chmod(mode)
                        os.utime(file, (time, time))
                    reproducible.pack_folder(work, "p", Path(work) / "p.tar.gz", 1797465600)
                    packed.append((Path(work) / "p.tar.gz").read_bytes())
                finally:
                    os.umask(previous)
        self.assertEqual(packed[0], packed[1])


if __name__ == "__main__":
    unittest.main()
