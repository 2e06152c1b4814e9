"""The npm package: its version must sort as an upgrade under npm's semver, its package.json
is made of the project's facts, and npm pack gives the same bytes of the same files wherever
and whenever it runs."""

import json
import os
import shutil
import tarfile
import tempfile
import unittest
from pathlib import Path

from release import ReleaseError, facts, npm

PACKAGE = facts.Package(name="kantweg-senkweg", version="1.0.0", maintainer="M <m@example.org>",
                        summary="two programs", description=(), revision="1")


class NpmVersionTest(unittest.TestCase):
    def test_only_a_plain_version_goes_to_npm_its_package_release_in_the_patch(self) -> None:
        # npm sorts 1.0.0-2 before 1.0.0: a package release number appended would read as older.
        cases = [("plain", "1.0.0", "1", "1.0.0"), ("later", "2.10.3", "1", "2.10.3000"),
                 ("a rebuild", "1.0.0", "2", "1.0.1"), ("the last rebuild it holds", "1.0.0", "1000", "1.0.999"),
                 ("the next version", "1.0.1", "1", "1.0.1000"), ("a rebuild too many", "1.0.0", "1001", None),
                 ("a suffix", "1.0.0-2", "1", None), ("two parts", "1.0", "1", None),
                 ("a leading zero", "1.01.0", "1", None)]
        for name, version, revision, expected in cases:
            with self.subTest(name):
                package = facts.Package(**dict(PACKAGE.__dict__, version=version, revision=revision))
                if expected is None:
                    with self.assertRaisesRegex(ReleaseError, "sorts as an upgrade|more than npm's version holds"):
                        npm.npm_version(package)
                else:
                    self.assertEqual(npm.npm_version(package), expected)


class PackageJsonTest(unittest.TestCase):
    def test_it_names_a_command_per_program_its_pages_and_the_tested_node(self) -> None:
        manifest = json.loads(npm.package_json(PACKAGE, ["kantweg", "senkweg"], ["kantweg.1", "senkweg.1"]))
        npm_facts = facts.read_npm_facts()
        self.assertEqual((manifest["name"], manifest["version"], manifest["description"], manifest["author"]),
                         ("kantweg-senkweg", "1.0.0", "two programs", "M <m@example.org>"))
        self.assertEqual(manifest["bin"], {"kantweg": "bin/kantweg.js", "senkweg": "bin/senkweg.js"})
        self.assertEqual(manifest["man"], ["man/kantweg.1", "man/senkweg.1"])
        self.assertEqual(manifest["engines"], {"node": npm_facts.node})
        self.assertEqual(manifest["license"], npm_facts.license)

    def test_malformed_npm_facts_say_what_they_lack(self) -> None:
        cases = [("no engines", {"license": "x"}, "needs \"node\""),
                 ("no lower bound", {"license": "x", "engines": {"node": "18"}}, "as \">=VERSION\""),
                 ("no license", {"engines": {"node": ">=18.0.0"}}, "needs \"license\"")]
        with tempfile.TemporaryDirectory() as folder:
            for name, content, message in cases:
                with self.subTest(name):
                    path = Path(folder) / "npm-package.json"
                    path.write_text(json.dumps(content), encoding="utf-8")
                    with self.assertRaisesRegex(ReleaseError, message):
                        facts.read_npm_facts(path)


@unittest.skipUnless(shutil.which("npm"), "needs npm")
class PackTest(unittest.TestCase):
    def pack(self, folder: Path, umask: int) -> Path:
        """Packs a small install of two programs below folder, with the umask given."""
        install = folder / "install"
        for path, content in [("bin/kantweg.wasm", b"\0asm k"), ("bin/senkweg.wasm", b"\0asm s"),
                              ("share/man/man1/kantweg.1", b".TH K"), ("share/man/man1/senkweg.1", b".TH S")]:
            (install / path).parent.mkdir(parents=True, exist_ok=True)
            (install / path).write_bytes(content)
        (folder / "THIRD-PARTY-NOTICES.txt").write_text("notices\n", encoding="utf-8")
        output = folder / "out"
        output.mkdir()
        old_umask = os.umask(umask)
        try:
            name = npm.pack(PACKAGE, install, facts.SOURCE_DIR / "README.md", folder / "THIRD-PARTY-NOTICES.txt",
                            folder / "stage", output, shutil.which("npm") or "npm")
        finally:
            os.umask(old_umask)
        return output / name

    def test_two_packs_give_the_same_bytes_with_executable_commands(self) -> None:
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            one = self.pack(Path(first), 0o022)
            other = self.pack(Path(second) / "at" / "a" / "longer" / "path", 0o077)
            self.assertEqual(one.name, "kantweg-senkweg-1.0.0-1.tgz")
            self.assertEqual(one.read_bytes(), other.read_bytes())
            with tarfile.open(one) as archive:
                modes = {member.name: member.mode for member in archive.getmembers()}
            self.assertEqual(modes["package/bin/kantweg.js"], 0o755)
            self.assertEqual(modes["package/lib/kantweg.wasm"], 0o644)
            self.assertEqual(sorted(modes), sorted(f"package/{name}" for name in [
                "README.md", "THIRD-PARTY-NOTICES.txt", "package.json", "bin/kantweg.js", "bin/senkweg.js",
                "lib/run.js", "lib/node_check.js", "lib/kantweg.wasm", "lib/senkweg.wasm", "man/kantweg.1", "man/senkweg.1"]))


if __name__ == "__main__":
    unittest.main()
