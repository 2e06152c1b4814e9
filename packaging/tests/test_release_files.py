"""The list of the release's files: written by a JSON writer as its schema describes it, read
back whole, refused where it is malformed, changed a platform at a time, and held against the
folder it lists."""

import dataclasses
import json
import tempfile
import unittest
from pathlib import Path
from typing import Any

import jsonschema

from release import ReleaseError, facts, release_files
from release.release_files import ReleaseFile

# The kinds every consumer of the list asks for by name.
KINDS = ("program-archive deb rpm msi npm web manifests sources bill-of-materials buildinfo key").split()


class ReleaseFilesTest(unittest.TestCase):
    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = Path(folder.name)
        self.files = [self.make("deb", "p_amd64.deb", "linux-x86_64", "amd64"),
                      self.make("manifests", "manifests/winget/p.yaml", "windows", "x86_64"),
                      self.make("sources", "p.tar.gz")]

    def make(self, kind: str, path: str, platform: str | None = None, architecture: str | None = None
             ) -> ReleaseFile:
        (self.folder / path).parent.mkdir(parents=True, exist_ok=True)
        (self.folder / path).write_text(f"{kind} {path}\n", encoding="utf-8")
        return release_files.made(self.folder, kind, path, platform, architecture)

    def written(self) -> Any:
        release_files.write(self.folder, "p", self.files)
        (self.folder / "p-SHA256SUMS").write_text(release_files.checksums_text(self.folder, "p", self.files),
                                                  encoding="utf-8")
        return json.loads((self.folder / "p-files.json").read_text(encoding="utf-8"))

    def test_the_kinds_are_those_of_the_schema(self) -> None:
        self.assertEqual(release_files.kinds(), tuple(KINDS))

    def test_the_list_is_valid_by_its_schema_and_reads_back_as_written(self) -> None:
        listed = self.written()
        jsonschema.validate(listed, facts.read_json(release_files.SCHEMA_FILE))
        self.assertEqual([entry["path"] for entry in listed["files"]],
                         ["manifests/winget/p.yaml", "p.tar.gz", "p_amd64.deb"])
        self.assertEqual(listed["files"][1], {"kind": "sources", "platform": None, "architecture": None,
                                              "path": "p.tar.gz", "sha256": self.files[2].sha256})
        self.assertEqual(release_files.read(self.folder, "p"), sorted(self.files, key=lambda file: file.path))

    def test_a_malformed_list_is_refused_naming_what_is_wrong(self) -> None:
        entry = dataclasses.asdict(self.files[0])
        cases: list[tuple[str, Any, str]] = [
            ("another release", {"release": "q", "files": [entry]}, "is no list of the files of p"),
            ("no files", {"release": "p"}, "is no list of the files of p"),
            ("a kind of none", {"release": "p", "files": [dict(entry, kind="exe")]}, "the kind 'exe' is none of"),
            ("no checksum", {"release": "p", "files": [dict(entry, sha256="0")]}, "'0' is no SHA-256"),
            ("a field more", {"release": "p", "files": [dict(entry, size=1)]}, "and nothing else"),
            ("an empty platform", {"release": "p", "files": [dict(entry, platform="")]}, "\"platform\" as a name"),
            ("a path above", {"release": "p", "files": [dict(entry, path="../p.deb")]}, "not one below"),
            ("a path from the root", {"release": "p", "files": [dict(entry, path="/p.deb")]}, "not one below"),
            ("a file twice", {"release": "p", "files": [entry, entry]}, "names a file twice"),
        ]
        for name, value, message in cases:
            with self.subTest(name):
                (self.folder / "p-files.json").write_text(json.dumps(value), encoding="utf-8")
                with self.assertRaisesRegex(ReleaseError, message):
                    release_files.read(self.folder, "p")
        (self.folder / "p-files.json").unlink()
        with self.assertRaisesRegex(ReleaseError, "holds no list of the release's files, p-files.json: make"):
            release_files.read(self.folder, "p")

    def test_a_platform_packed_again_replaces_its_files_and_takes_away_those_not_made_again(self) -> None:
        self.written()
        again = [self.make("rpm", "p.x86_64.rpm", "linux-x86_64", "x86_64")]
        listed = release_files.replace(self.folder, "p", lambda file: file.platform == "linux-x86_64", again)
        self.assertEqual([file.path for file in listed], ["manifests/winget/p.yaml", "p.tar.gz", "p.x86_64.rpm"])
        self.assertEqual(release_files.read(self.folder, "p"), listed)
        self.assertFalse((self.folder / "p_amd64.deb").exists())
        self.assertEqual(release_files.of(listed, ["rpm", "sources"]), [listed[1], listed[2]])
        self.assertEqual(release_files.of(listed, platform="windows"), [listed[0]])

    def test_the_folder_is_held_against_its_list(self) -> None:
        self.written()
        self.assertEqual(release_files.problems(self.folder, "p"), [])
        (self.folder / "p-SHA256SUMS.sig").write_bytes(b"signature")
        (self.folder / "manifests" / "scoop.json").write_text("{}", encoding="utf-8")
        (self.folder / "p.tar.gz").write_text("changed\n", encoding="utf-8")
        (self.folder / "p_amd64.deb").unlink()
        (self.folder / "p-SHA256SUMS").write_text(f"{'0' * 64}  p.tar.gz\n", encoding="utf-8")
        found = release_files.problems(self.folder, "p")
        self.assertEqual(len(found), 4, found)
        self.assertRegex(found[0], "^p.tar.gz: listed with SHA-256 [0-9a-f]{64}, and is [0-9a-f]{64}$")
        self.assertEqual(found[1:], ["p_amd64.deb: listed, and missing",
                                     "p-SHA256SUMS: not the checksums of each listed file and of the list",
                                     "manifests/scoop.json: not listed"])

    def test_the_checksums_name_every_listed_file_and_the_list(self) -> None:
        self.written()
        names = [line.split("  ", 1)[1] for line in
                 (self.folder / "p-SHA256SUMS").read_text(encoding="utf-8").splitlines()]
        self.assertEqual(names, ["manifests/winget/p.yaml", "p-files.json", "p.tar.gz", "p_amd64.deb"])


if __name__ == "__main__":
    unittest.main()
