"""The readers of the release's facts: good input gives its records, and an empty, short or
malformed input is an error that names the file and what it lacks."""

import json
import tempfile
import unittest
from pathlib import Path

from release import ReleaseError, facts

FIXTURES = Path(__file__).parent / "fixtures"


class TemporaryFiles(unittest.TestCase):
    def setUp(self) -> None:
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, name: str, text: str) -> Path:
        path = Path(self.folder.name) / name
        path.write_text(text, encoding="utf-8")
        return path


class ComponentsTest(TemporaryFiles):
    def test_each_line_is_one_library_of_its_package(self) -> None:
        components = facts.read_components(FIXTURES / "bundled_components.tsv")
        self.assertEqual([c.package for c in components],
                         ["libgcc-12-dev:amd64", "libstdc++-12-dev:amd64", "libc6-dev:amd64"])
        glibc = components[2]
        self.assertEqual((glibc.upstream, glibc.upstream_version, glibc.license),
                         ("glibc", "2.36-9+deb12u15", "LGPL-2.1-or-later"))
        self.assertEqual([c.is_lgpl for c in components], [False, False, True])

    def test_unusable_tables_fail_saying_why(self) -> None:
        line = (FIXTURES / "bundled_components.tsv").read_text(encoding="utf-8").splitlines()[0]
        cases = [
            ("empty", "", "names no library"),
            ("a field short", line.rsplit("\t", 1)[0] + "\n", ":1 is no component: it needs 9 fields"),
            ("a field empty", line.replace("\tgcc-12\t", "\t\t", 1) + "\n", ":1 is no component"),
            ("a field too many", line + "\textra\n", ":1 is no component"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(ReleaseError, message):
                    facts.read_components(self.write("components.tsv", text))

    def test_a_missing_table_says_to_build_the_tree(self) -> None:
        with self.assertRaisesRegex(ReleaseError, "build the release tree first"):
            facts.read_components(Path(self.folder.name) / "none.tsv")


class PlatformsTest(TemporaryFiles):
    def test_the_projects_table_names_each_platforms_packages(self) -> None:
        platforms = facts.read_platforms()
        self.assertIn("linux-x86_64", platforms)
        for platform in platforms.values():
            with self.subTest(platform.name):
                self.assertTrue(platform.title and platform.archive)
        self.assertEqual((platforms["linux-armel"].debian, platforms["linux-armel"].processor),
                         (("armhf", "armel"), "arm"))
        self.assertEqual(platforms["windows"].rpm, "")
        self.assertEqual((platforms["windows"].archive_format, platforms["wasm32-wasi"].extra_outputs),
                         ("zip", ("npm", "web")))
        self.assertEqual((platforms["linux-armel"].c_library, platforms["linux-armel"].unpacked),
                         ("libc6-dev:armel", True))

    def test_a_malformed_table_names_the_platform_and_field(self) -> None:
        entry = {"name": "linux-x", "title": "Linux on x", "archive": "linux-x", "archive_format": "tar.gz",
                 "debian": ["x"], "rpm": "", "extra_outputs": [], "system": "Linux", "processor": "x",
                 "build_tools": ["g++-x-linux-gnu"], "run_tools": ["qemu-user-static"], "c_library": "libc6-dev:x",
                 "unpacked": False, "recorded": ["g++-12-x-linux-gnu"]}
        cases = [
            ("no JSON", "{", "is no JSON"),
            ("no platforms", json.dumps({"platforms": []}), "names no platform"),
            ("a field missing", json.dumps({"platforms": [dict(entry, title=None)]}),
             "platform linux-x needs \"title\" as a str"),
            ("a list of another kind", json.dumps({"platforms": [dict(entry, debian="x")]}),
             "needs \"debian\" as a list of strings"),
            ("an archive of no format", json.dumps({"platforms": [dict(entry, archive_format="rar")]}),
             "platform linux-x: \"archive_format\" is 'rar', not one of tar.gz, zip"),
            ("a flag of another kind", json.dumps({"platforms": [dict(entry, unpacked="no")]}),
             "platform linux-x needs \"unpacked\" as true or false"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(ReleaseError, message):
                    facts.read_platforms(self.write("platforms.json", text))


class PackageTest(TemporaryFiles):
    def test_the_projects_facts_are_read_whole(self) -> None:
        package = facts.read_package()
        self.assertEqual(package.release, f"{package.name}-{package.version}-{package.revision}")
        self.assertIn("", package.description)

    def test_the_package_release_is_the_newest_changelog_entrys(self) -> None:
        package = facts.read_package(FIXTURES / "release.json", FIXTURES / "changelog")
        self.assertEqual((package.version, package.revision, package.package_version), ("1.0.0", "1", "1.0.0-1"))
        self.assertEqual(package.release, "kantweg-senkweg-1.0.0-1")

    # Of the fixtures' version, 1.0.0, so that the project's own version may be any.
    def test_a_changelog_entry_that_is_no_package_release_of_the_version_fails(self) -> None:
        entry = (FIXTURES / "changelog").read_text(encoding="utf-8")
        cases = [
            ("no revision, a native version", "(1.0.0)"),
            ("another version", "(1.0.1-1)"),
            ("an epoch", "(1:1.0.0-1)"),
            ("a revision that does not count", "(1.0.0-1+b1)"),
            ("a revision from 0", "(1.0.0-0)"),
            ("a revision with a leading zero", "(1.0.0-01)"),
        ]
        for name, version in cases:
            with self.subTest(name):
                changelog = self.write("changelog", entry.replace("(1.0.0-1)", version, 1))
                with self.assertRaisesRegex(ReleaseError, "must begin with an entry for kantweg-senkweg 1.0.0-N"):
                    facts.read_package(FIXTURES / "release.json", changelog)
        other = self.write("changelog", entry.replace("kantweg-senkweg (", "other (", 1))
        with self.assertRaisesRegex(ReleaseError, "not other 1.0.0-1"):
            facts.read_package(FIXTURES / "release.json", other)

    def test_a_missing_fact_is_named(self) -> None:
        facts_text = json.dumps({"name": "p", "version": "1", "maintainer": "m", "summary": "s"})
        with self.assertRaisesRegex(ReleaseError, "needs \"description\""):
            facts.read_package(self.write("release.json", facts_text))


class ChangelogTest(TemporaryFiles):
    package = facts.Package(name="kantweg-senkweg", version="1.0.0", maintainer="m", summary="s", description=(),
                            revision="1")

    def test_the_newest_entry_gives_rpms_items_author_and_day(self) -> None:
        entry = facts.read_newest_changelog_entry(self.package, FIXTURES / "changelog")
        self.assertEqual(entry.items, ("- First release, for every platform.", "- Second item, which runs on to",
                                       "  a second line."))
        self.assertEqual(entry.author, "Example Maintainers <maintainers@example.org>")
        self.assertEqual(entry.rpm_day, "Fri Dec 4 2026")

    def test_an_entry_of_another_version_or_none_fails(self) -> None:
        other = facts.Package(name="kantweg-senkweg", version="1.0.0", maintainer="m", summary="s", description=(),
                              revision="2")
        with self.assertRaisesRegex(ReleaseError, "must begin with an entry for kantweg-senkweg 1.0.0-2"):
            facts.read_newest_changelog_entry(other, FIXTURES / "changelog")
        with self.assertRaisesRegex(ReleaseError, "has no entry|is no Debian changelog"):
            facts.read_newest_changelog_entry(self.package, self.write("changelog", ""))


class TreeRecordTest(TemporaryFiles):
    def test_a_record_reads_back_as_written(self) -> None:
        record = facts.TreeRecord(platform="linux-x86_64", programs=(facts.Program("kantweg", "00" * 32),))
        facts.write_tree_record(self.folder.name, record)
        self.assertEqual(facts.read_tree_record(self.folder.name), record)

    def test_a_tree_without_its_packages_says_to_make_them(self) -> None:
        with self.assertRaisesRegex(ReleaseError, "make that tree's packages first"):
            facts.read_tree_record(self.folder.name)
        self.write(facts.RECORD_NAME, json.dumps({"platform": "p", "files": [], "programs": []}))
        with self.assertRaisesRegex(ReleaseError, "names no program: make that tree.s packages again"):
            facts.read_tree_record(self.folder.name)


if __name__ == "__main__":
    unittest.main()
