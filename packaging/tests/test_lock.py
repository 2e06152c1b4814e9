"""The lock of the Debian packages: its reader and writer, how it is compared with what Debian
offers, the next package release and its changelog entry, on small fixtures and without apt."""

import json
import re
import shutil
import tempfile
import unittest
from pathlib import Path
from typing import Any
from unittest import mock

import debian.changelog

from release import ReleaseError, debian_tools, facts, lock, package_release

FIXTURES = Path(__file__).parent / "fixtures"
PACKAGE = facts.Package(name="kantweg-senkweg", version="1.0.0", maintainer="Example Maintainers <m@example.org>",
                        summary="two programs", description=("two programs",), revision="1")
# 2026-12-16 00:00:00 UTC, a Wednesday.
WHEN = 1797379200


class Folder(unittest.TestCase):
    def setUp(self) -> None:
        self.folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.folder)

    def write(self, name: str, text: str) -> Path:
        (self.folder / name).write_text(text, encoding="utf-8")
        return self.folder / name


class ReadLockTest(Folder):
    def test_each_entry_is_a_package_its_version_and_its_debian_release(self) -> None:
        locked = lock.read_lock(FIXTURES / "debian-packages.lock.json")
        self.assertEqual(list(locked), ["binutils-x86-64-linux-gnu", "libc6-dev:amd64", "libc6-dev:riscv64",
                                        "libstdc++-12-dev:amd64"])
        self.assertEqual(locked["libc6-dev:riscv64"], lock.LockedPackage("libc6-dev:riscv64", "2.41-12+deb13u5", "trixie"))

    def test_unusable_locks_fail_saying_why(self) -> None:
        entry = {"package": "dpkg", "version": "1.21.22", "debian": "bookworm"}
        cases = [
            ("no JSON", "{", "is no JSON"),
            ("no list", json.dumps({"packages": {}}), "locks no package"),
            ("empty", json.dumps({"packages": []}), "locks no package"),
            ("a field missing", json.dumps({"packages": [{"package": "dpkg", "version": "1"}]}), "needs \"debian\""),
            ("a version no string", json.dumps({"packages": [dict(entry, version=1)]}), "needs \"version\""),
            ("a field empty", json.dumps({"packages": [dict(entry, version="")]}), "has an empty"),
            ("a package twice", json.dumps({"packages": [entry, entry]}), "locks dpkg twice"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(ReleaseError, message):
                    lock.read_lock(self.write("lock.json", text))

    def test_the_written_lock_reads_back_sorted_one_entry_a_line(self) -> None:
        locked = lock.read_lock(FIXTURES / "debian-packages.lock.json")
        reversed_lock = dict(reversed(list(locked.items())))
        text = lock.lock_text(reversed_lock)
        self.assertEqual(lock.read_lock(self.write("lock.json", text)), locked)
        self.assertEqual(text, (FIXTURES / "debian-packages.lock.json").read_text(encoding="utf-8"))

    def test_the_projects_lock_reads(self) -> None:
        locked = lock.read_lock()
        self.assertIn("libc6-dev:amd64", locked)
        self.assertEqual(lock.lock_text(locked), lock.LOCK_FILE.read_text(encoding="utf-8"))


class ComparisonTest(unittest.TestCase):
    locked = lock.read_lock(FIXTURES / "debian-packages.lock.json")
    current = {"binutils-x86-64-linux-gnu": ["2.40-2"], "libc6-dev:amd64": ["2.36-9+deb12u14"],
               "libc6-dev:riscv64": ["2.41-12+deb13u5"], "libstdc++-12-dev:amd64": ["12.2.0-14+deb12u1"]}

    def test_packages_at_the_newest_version_served_are_current(self) -> None:
        self.assertEqual(lock.stale_packages(self.locked, self.current), [])

    def test_each_package_behind_or_no_longer_served_is_named(self) -> None:
        cases: list[tuple[str, str, list[str], lock.Stale]] = [
            ("a newer version beside the locked one", "libc6-dev:amd64", ["2.36-9+deb12u14", "2.36-9+deb12u15"],
             lock.Stale("libc6-dev:amd64", "2.36-9+deb12u14", "2.36-9+deb12u15", True)),
            ("the locked version replaced", "libc6-dev:riscv64", ["2.41-12+deb13u6"],
             lock.Stale("libc6-dev:riscv64", "2.41-12+deb13u5", "2.41-12+deb13u6", False)),
            ("an older version only", "binutils-x86-64-linux-gnu", ["2.40-1"],
             lock.Stale("binutils-x86-64-linux-gnu", "2.40-2", "2.40-1", False)),
            ("no version at all", "libstdc++-12-dev:amd64", [],
             lock.Stale("libstdc++-12-dev:amd64", "12.2.0-14+deb12u1", None, False)),
        ]
        for name, package, versions, stale in cases:
            with self.subTest(name):
                self.assertEqual(lock.stale_packages(self.locked, {**self.current, package: versions}), [stale])

    def test_versions_compare_as_debian_orders_them(self) -> None:
        # A string comparison would take 12.2.0-9 for newer than 12.2.0-14.
        offered = {**self.current, "libstdc++-12-dev:amd64": ["12.2.0-9", "12.2.0-14+deb12u1"]}
        self.assertEqual(lock.stale_packages(self.locked, offered), [])

    def test_the_report_names_each_package_and_the_command_that_updates_the_lock(self) -> None:
        report = lock.stale_report([lock.Stale("libc6-dev:amd64", "2.36-9+deb12u14", "2.36-9+deb12u15", True),
                                    lock.Stale("dpkg", "1.21.22", "1.21.23", False),
                                    lock.Stale("gone", "1", None, False)])
        self.assertRegex(report, r"libc6-dev:amd64 +locked 2.36-9\+deb12u14: behind 2.36-9\+deb12u15")
        self.assertRegex(report, r"dpkg +locked 1.21.22: no longer served, Debian offers 1.21.23")
        self.assertRegex(report, r"gone +locked 1: Debian serves no version of it")
        self.assertTrue(report.endswith(lock.UPDATE_COMMAND))

    def test_the_updated_lock_takes_the_newest_version_and_names_each_change(self) -> None:
        offered = {**self.current, "libc6-dev:amd64": ["2.36-9+deb12u15", "2.36-9+deb12u14"]}
        new, changes = lock.updated(self.locked, offered)
        self.assertEqual(changes, [("libc6-dev:amd64", "2.36-9+deb12u14", "2.36-9+deb12u15")])
        self.assertEqual(new["libc6-dev:amd64"].version, "2.36-9+deb12u15")
        self.assertEqual(new["libc6-dev:riscv64"], self.locked["libc6-dev:riscv64"])

    def test_a_package_debian_no_longer_has_cannot_be_updated(self) -> None:
        with self.assertRaisesRegex(ReleaseError, "Debian trixie serves no version of libc6-dev:riscv64"):
            lock.updated(self.locked, {**self.current, "libc6-dev:riscv64": []})


class InstalledDifferencesTest(unittest.TestCase):
    """This machine's packages against the lock, dpkg's answers faked."""

    def differences(self, installed: dict[str, str], packages: list[str], unpacked: list[str], strict: bool) -> str:
        facts_of = {name: debian_tools.PackageFacts(name, version, name, version, "", Path("/copyright"))
                    for name, version in installed.items()}
        with mock.patch.object(debian_tools, "installed_facts_of", return_value=facts_of):
            return lock.installed_differences(packages, unpacked, strict, FIXTURES / "debian-packages.lock.json") or ""

    def test_each_difference_is_named_and_every_package_to_lock_is_in_one_command(self) -> None:
        at_lock = {"binutils-x86-64-linux-gnu": "2.40-2", "libc6-dev:amd64": "2.36-9+deb12u14",
                   "libstdc++-12-dev:amd64": "12.2.0-14+deb12u1"}
        packages = [*at_lock, "libc6-dev:riscv64"]
        cases: list[tuple[str, dict[str, str], list[str], bool, list[str], str]] = [
            ("the machine as the lock", at_lock, packages, True, [], ""),
            ("a version of its own", {**at_lock, "libc6-dev:amd64": "2.36-9+deb12u13"}, packages, True,
             ["  libc6-dev:amd64: locked 2.36-9+deb12u14, installed 2.36-9+deb12u13"],
             "The lock and this machine differ in 1: install the locked versions: apt-get install --allow-downgrades "
             "libc6-dev:amd64=2.36-9+deb12u14"),
            ("packages not locked", {**at_lock, "dpkg": "1.21.23", "tar": "1.34"}, [*packages, "dpkg", "tar"], True,
             ["  dpkg: not locked", "  tar: not locked"],
             f"The lock and this machine differ in 2: lock them: {lock.UPDATE_COMMAND} --add dpkg tar"),
            ("a locked package nothing takes", at_lock, packages[1:], True,
             ["  binutils-x86-64-linux-gnu: locked, but nothing takes it; take its entry out of the lock"],
             "The lock and this machine differ in 1: put each right as it says"),
            ("a developer's, without a platform's packages", {"libc6-dev:amd64": "2.36-9+deb12u14"},
             [*packages, "dpkg"], False, [], ""),
        ]
        for name, installed, taken, strict, problems, last in cases:
            with self.subTest(name):
                said = self.differences(installed, taken, ["libc6-dev:riscv64"], strict)
                lines = said.splitlines()
                self.assertEqual(lines[1:-1], problems)
                self.assertEqual(lines[-1:], [last] if last else [])


class ServedVersionsTest(unittest.TestCase):
    # A package's versions in apt's cache, newest first, each with the codenames of the suites that serve it.
    libc = [("2.40-3", ["bookworm-backports"]), ("2.36-9+deb12u15", ["bookworm-security"]),
            ("2.36-9+deb12u14", ["bookworm", "bookworm-updates"]), ("2.36-9+deb12u14", ["bookworm"])]

    def test_only_the_suites_of_the_release_count_each_version_once(self) -> None:
        cases = [("its own, its updates and its security suite", "bookworm", self.libc,
                  ["2.36-9+deb12u15", "2.36-9+deb12u14"]),
                 ("another project's suite", "bookworm", [("20.19.0-1nodesource1", ["nodistro"])], []),
                 ("another release", "trixie", self.libc, []),
                 ("a version in two suites", "trixie",
                  [("6.12.121-1", ["trixie-security"]), ("6.12.117-1", ["trixie", "trixie-security"])],
                  ["6.12.121-1", "6.12.117-1"])]
        for name, release, versions, served in cases:
            with self.subTest(name):
                self.assertEqual(debian_tools.served_versions(versions, release), served)

    def test_apts_cache_names_each_package_as_asked(self) -> None:
        # This machine's own cache, by python3-apt: a package it does not know is served in no version.
        offered = debian_tools.offered_versions(["no-such-package-of-debian", "dpkg:all"], "bookworm")
        self.assertEqual(list(offered), ["no-such-package-of-debian", "dpkg:all"])
        self.assertEqual(offered["no-such-package-of-debian"], [])
        self.assertTrue(all(isinstance(version, str) for version in offered["dpkg:all"]))


class AptOptionsTest(unittest.TestCase):
    def test_the_machines_own_release_is_asked_as_the_machine_configures_it(self) -> None:
        # Only where apt keeps what it read of the index is the tree's: the user's cache.
        for release in ("", "bookworm"):
            with self.subTest(release), mock.patch.dict("os.environ", {"XDG_CACHE_HOME": "/cache"}):
                self.assertFalse(debian_tools.other_release(release))
                self.assertEqual(debian_tools.apt_options(release),
                                 ["-o", "Dir::Cache::pkgcache=/cache/kantweg-senkweg/apt/machine/pkgcache.bin",
                                  "-o", "Dir::Cache::srcpkgcache=/cache/kantweg-senkweg/apt/machine/srcpkgcache.bin"])

    def test_another_release_is_asked_through_the_trees_sources_and_the_users_cache(self) -> None:
        with mock.patch.dict("os.environ", {"XDG_CACHE_HOME": "/cache"}):
            options = debian_tools.apt_options("trixie")
        settings = dict(option.split("=", 1) for option in options[1::2])
        self.assertEqual(options[0::2], ["-o"] * len(settings))
        self.assertEqual(settings["Dir::Etc::SourceList"], "/dev/null")
        sources = Path(settings["Dir::Etc::SourceParts"])
        self.assertEqual(sources, debian_tools.APT_SOURCES_DIR / "trixie")
        self.assertIn("Suites: trixie-security", "".join(f.read_text() for f in sources.glob("*.sources")))
        self.assertTrue(debian_tools.other_release("trixie"))
        for key in ("Dir::State::Lists", "Dir::State::status", "Dir::Cache", "Dir::Cache::pkgcache",
                    "Dir::Cache::srcpkgcache"):
            self.assertTrue(settings[key].startswith("/cache/kantweg-senkweg/apt/trixie/"), key)


class PackageReleaseTest(unittest.TestCase):
    def test_the_next_package_release_counts_up_from_the_newest_entry(self) -> None:
        cases = [("1.0.0", "1.0.0-2"), ("1.0.0-1", "1.0.0-2"), ("1.0.0-9", "1.0.0-10")]
        for newest, following in cases:
            with self.subTest(newest):
                self.assertEqual(package_release.next_package_release(newest, PACKAGE), following)

    def test_an_entry_of_another_version_or_revision_is_refused(self) -> None:
        for newest in ("0.9.0-3", "1.0.0-1a", "1.0.0-1-2", "1.0.0~rc1"):
            with self.subTest(newest):
                with self.assertRaisesRegex(ReleaseError, f"version {re.escape(newest)}, not of 1.0.0"):
                    package_release.next_package_release(newest, PACKAGE)

    def test_the_entry_names_each_library_with_its_new_version_and_every_platform(self) -> None:
        libraries = [facts.Library("glibc", "GNU C Library", "LGPL-2.1-or-later", re.compile("^libc6-dev")),
                     facts.Library("gcc-12", "GCC runtime libraries", "GPL-3.0-or-later", re.compile("^libstdc"))]
        changes = [("binutils-x86-64-linux-gnu", "2.40-2", "2.40-3"),
                   ("libc6-dev:amd64", "2.36-9+deb12u14", "2.36-9+deb12u15")]
        changelog = Path(tempfile.mkdtemp()) / "changelog"
        self.addCleanup(shutil.rmtree, changelog.parent)
        shutil.copyfile(FIXTURES / "changelog", changelog)
        package_release.add_entry(changelog, PACKAGE, "1.0.0-2", lock.rebuild_changes(
            changes, ["Linux on x86-64", "Windows, 64-bit"], libraries), WHEN)
        entry = debian.changelog.Changelog(changelog.read_text(encoding="utf-8"), strict=True)[0]
        self.assertEqual((entry.package, str(entry.version), entry.distributions, entry.urgency),
                         ("kantweg-senkweg", "1.0.0-2", "stable", "medium"))
        self.assertEqual((entry.author, entry.date), (PACKAGE.maintainer, "Wed, 16 Dec 2026 00:00:00 +0000"))
        self.assertEqual([line for line in entry.changes() if line], [
            "  * Rebuilt with the newest Debian packages, for:", "    - Linux on x86-64", "    - Windows, 64-bit",
            "  * The Debian packages it is built with that changed, at their new versions:",
            "    - binutils-x86-64-linux-gnu 2.40-3", "    - GNU C Library: libc6-dev:amd64 2.36-9+deb12u15"])


class UpdateTest(Folder):
    def setUp(self) -> None:
        super().setUp()
        self.lock_file = self.folder / "lock.json"
        shutil.copyfile(FIXTURES / "debian-packages.lock.json", self.lock_file)
        self.changelog = self.folder / "changelog"
        shutil.copyfile(FIXTURES / "changelog", self.changelog)
        self.offered = {entry.package: [entry.version] for entry in lock.read_lock(self.lock_file).values()}

    def update(self, **options: Any) -> list[tuple[str, str, str]]:
        with mock.patch.object(lock, "offered_versions", return_value=self.offered):
            return lock.update(self.lock_file, self.changelog, package=PACKAGE, titles=["Linux on riscv64"],
                               when=WHEN, **options)

    def test_a_newer_version_goes_into_the_lock_and_a_new_changelog_entry(self) -> None:
        self.offered["libc6-dev:riscv64"] = ["2.41-12+deb13u5", "2.41-12+deb13u6"]
        old_changelog = self.changelog.read_text(encoding="utf-8")
        self.assertEqual(self.update(), [("libc6-dev:riscv64", "2.41-12+deb13u5", "2.41-12+deb13u6")])
        self.assertEqual(lock.read_lock(self.lock_file)["libc6-dev:riscv64"].version, "2.41-12+deb13u6")
        changelog = debian.changelog.Changelog(self.changelog.read_text(encoding="utf-8"), strict=True)
        self.assertEqual([str(block.version) for block in changelog], ["1.0.0-2", "1.0.0-1"])
        self.assertIn("    - GNU C Library: libc6-dev:riscv64 2.41-12+deb13u6", changelog[0].changes())
        self.assertTrue(self.changelog.read_text(encoding="utf-8").endswith(old_changelog))

    def test_a_current_lock_changes_nothing(self) -> None:
        lock_text, changelog = self.lock_file.read_bytes(), self.changelog.read_bytes()
        self.assertEqual(self.update(), [])
        self.assertEqual((self.lock_file.read_bytes(), self.changelog.read_bytes()), (lock_text, changelog))

    def test_a_package_added_is_locked_at_its_newest_version(self) -> None:
        self.offered["dpkg"] = ["1.21.22", "1.21.23"]
        self.assertEqual(self.update(added=["dpkg"]), [("dpkg", "", "1.21.23")])
        self.assertEqual(lock.read_lock(self.lock_file)["dpkg"], lock.LockedPackage("dpkg", "1.21.23", "bookworm"))

    def test_packages_added_together_make_one_package_release(self) -> None:
        self.offered |= {"dpkg": ["1.21.23"], "tar": ["1.34+dfsg-1.2+deb12u1"], "gzip": ["1.12-1"]}
        self.assertEqual(self.update(added=["dpkg", "tar", "gzip"]),
                         [("dpkg", "", "1.21.23"), ("gzip", "", "1.12-1"), ("tar", "", "1.34+dfsg-1.2+deb12u1")])
        changelog = debian.changelog.Changelog(self.changelog.read_text(encoding="utf-8"), strict=True)
        self.assertEqual([str(block.version) for block in changelog], ["1.0.0-2", "1.0.0-1"])
        self.assertTrue({"    - dpkg 1.21.23", "    - gzip 1.12-1", "    - tar 1.34+dfsg-1.2+deb12u1"}
                        <= set(changelog[0].changes()))

    def test_a_package_locked_already_cannot_be_added(self) -> None:
        with self.assertRaisesRegex(ReleaseError, "libc6-dev:amd64 is locked already"):
            self.update(added=["libc6-dev:amd64"])


if __name__ == "__main__":
    unittest.main()
