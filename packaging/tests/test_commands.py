"""The one command runner, and what the release program does when a Debian tool fails or answers
what it should not, shown by a fake runner in the real one's place."""

import fcntl
import os
import tempfile
import unittest
from collections.abc import Callable
from pathlib import Path
from unittest import mock

from release import ReleaseError, commands, debian_tools, unpacked
from release.checksums import sha256
from release.commands import Command, Result

# What a fake tool does: its result, after doing to the command's folder what it does there.
Answer = Result | Callable[[Command], Result]


class FakeRunner:
    """Answers each command by the first entry whose arguments begin it; a command no entry
    names fails the test. Records every command it was given."""

    def __init__(self, answers: list[tuple[tuple[str, ...], Answer]]) -> None:
        self.answers = answers
        self.commands: list[Command] = []

    def __call__(self, command: Command) -> Result:
        self.commands.append(command)
        for start, answer in self.answers:
            if command.arguments[:len(start)] == start:
                return answer(command) if callable(answer) else answer
        raise AssertionError(f"No fake answer for {command}")


def _ok(stdout: str = "") -> Result:
    return Result(0, stdout.encode(), b"")


class RunnerTest(unittest.TestCase):
    def test_a_failing_command_is_named_with_what_it_printed(self) -> None:
        with commands.replaced(FakeRunner([(("tar",), Result(2, b"partial\n", b"tar: no space\n"))])):
            with self.assertRaisesRegex(ReleaseError, "^partial\ntar: no space\n"
                                                      "tar -x -C /tmp failed with status 2, printing the above$"):
                commands.run("tar", "-x", "-C", Path("/tmp"))

    def test_a_real_command_gets_its_input_folder_and_settings(self) -> None:
        with tempfile.TemporaryDirectory() as folder:
            out = commands.run("sh", "-c", 'cat; pwd; echo "$RELEASE_TEST_SETTING"', cwd=folder, input=b"in\n",
                               env={"RELEASE_TEST_SETTING": "set"})
            self.assertEqual(out, f"in\n{Path(folder).resolve()}\nset\n")

    def test_a_program_that_is_not_there_fails_as_in_a_shell(self) -> None:
        result = commands.call("no-such-program-of-the-release")
        self.assertEqual(result.status, 127)
        self.assertIn("no-such-program-of-the-release", result.err)


RECORD = debian_tools.IndexRecord("libc6-dev:armel=2.36-9", "2.36-9", "0" * 64, "libc6-dev_2.36-9_armel.deb",
                                  "")


class DebianToolsTest(unittest.TestCase):
    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = Path(folder.name)

    def test_a_package_only_unpacked_on_the_machine_is_not_installed(self) -> None:
        unpacked = _ok("unpacked\tlibc6-dev:amd64\tamd64\t2.36-9\tglibc\t2.36-9\t\n")
        with commands.replaced(FakeRunner([(("dpkg-query",), unpacked)])):
            with self.assertRaisesRegex(ReleaseError, "libc6-dev:amd64 is not installed: install it"):
                debian_tools.package_facts("libc6-dev:amd64")

    def test_a_package_installed_into_a_tree_is_taken_from_its_database(self) -> None:
        database = self.folder / "debian-packages" / "root" / "var" / "lib" / "dpkg"
        fake = FakeRunner([(("dpkg-query", f"--admindir={database}"),
                            _ok("installed\tlibc6-dev:armel\tarmel\t2.36-9\tglibc\t2.36-9\t\n"))])
        with commands.replaced(fake):
            facts = debian_tools.package_facts("libc6-dev:armel", [database])
        copyright = self.folder / "debian-packages" / "root" / "usr" / "share" / "doc" / "libc6-dev" / "copyright"
        self.assertEqual(facts, debian_tools.PackageFacts("libc6-dev:armel", "2.36-9", "glibc", "2.36-9", "",
                                                          copyright))
        self.assertEqual(len(fake.commands), 1)

    def test_packages_are_asked_of_each_database_once_and_the_machine_for_the_rest(self) -> None:
        database = self.folder / "debian-packages" / "root" / "var" / "lib" / "dpkg"
        tree_answer = _ok("installed\tlibc6-dev:armel\tarmel\t2.36-9\tglibc\t2.36-9\t\n")
        # As dpkg lists them: by name, each of its architectures, whatever the order asked.
        machine_answer = _ok("installed\tcmake\tamd64\t3.25.1-1\tcmake\t3.25.1-1\t\n"
                             "not-installed\tgzip\tamd64\t\t\t\t\n"
                             "installed\tlibc6:amd64\tamd64\t2.36-9\tglibc\t2.36-9\t\n"
                             "installed\tlibc6:i386\ti386\t2.36-8\tglibc\t2.36-8\t\n")
        fake = FakeRunner([(("dpkg-query", f"--admindir={database}"), tree_answer), (("dpkg-query",), machine_answer)])
        with commands.replaced(fake):
            found = debian_tools.packages_facts(["libc6:i386", "libc6-dev", "libc6", "cmake:amd64"], [database])
            with self.assertRaisesRegex(ReleaseError, "packages gzip nodejs are not installed nor unpacked in "
                                                      ".*: install them, apt-get install gzip nodejs$"):
                debian_tools.packages_facts(["gzip", "cmake", "nodejs"], [database])
        self.assertEqual([(facts.package, facts.version) for facts in found],
                         [("libc6:i386", "2.36-8"), ("libc6-dev:armel", "2.36-9"), ("libc6:amd64", "2.36-9"),
                          ("cmake", "3.25.1-1")])
        asked = [command.arguments[command.arguments.index("-W") + 2:] for command in fake.commands[:2]]
        self.assertEqual(asked,
                         [("libc6:i386", "libc6-dev", "libc6", "cmake:amd64"), ("libc6:i386", "libc6", "cmake:amd64")])
        self.assertEqual(len(fake.commands), 4)

    def test_an_index_record_without_its_checksum_is_refused(self) -> None:
        record = _ok("Package: libc6-dev\nVersion: 2.36-9\nFilename: pool/main/g/glibc/libc6-dev_2.36-9_armel.deb\n")
        with commands.replaced(FakeRunner([(("apt-cache",), record)])):
            with self.assertRaisesRegex(ReleaseError, "without Version, SHA256 or Filename"):
                debian_tools.index_record("libc6-dev:armel=2.36-9")

    def test_a_package_the_index_lacks_has_no_record(self) -> None:
        with commands.replaced(FakeRunner([(("apt-cache",), Result(100, b"", b"E: No packages found\n"))])):
            self.assertIsNone(debian_tools.index_record("no-such-package"))

    def test_a_fetched_package_of_another_checksum_is_refused_and_not_kept(self) -> None:
        def download(command: Command) -> Result:
            Path(command.cwd or ".", RECORD.file_name).write_bytes(b"not the package the index names")
            return _ok()
        cache = self.folder / "cache"
        with commands.replaced(FakeRunner([(("apt-get",), download)])):
            with self.assertRaisesRegex(ReleaseError, f"could not be fetched. Needed: .* put {RECORD.file_name} into"):
                debian_tools.fetch(RECORD, cache, "Needed")
        self.assertFalse((cache / RECORD.file_name).exists())

    def test_a_cached_package_of_the_index_checksum_is_not_fetched_again(self) -> None:
        cached = self.folder / RECORD.file_name
        cached.write_bytes(b"the package")
        record = debian_tools.IndexRecord(RECORD.wanted, RECORD.version, sha256(cached), RECORD.file_name, "")
        with commands.replaced(FakeRunner([])):
            self.assertEqual(debian_tools.fetch(record, self.folder, "Needed"), cached)

    def test_an_index_that_cannot_be_updated_says_what_it_needs(self) -> None:
        failed = Result(100, b"", b"E: The repository is not signed.\n")
        with mock.patch.dict(os.environ, {"XDG_CACHE_HOME": str(self.folder)}), \
                commands.replaced(FakeRunner([(("apt-get",), failed)])):
            with self.assertRaisesRegex(ReleaseError, "(?s)not signed.*apt-get update of Debian trixie's signed index "
                                                      "failed.*debian-archive-keyring"):
                debian_tools.update_index("trixie")


    def test_an_index_is_updated_by_one_build_at_a_time(self) -> None:
        # apt-get update gives up where another holds the index: while one runs, the lock that
        # builds side by side take turns by is held.
        def update(command: Command) -> Result:
            with open(self.folder / "kantweg-senkweg" / "apt" / "trixie" / "update.lock") as other:
                with self.assertRaises(BlockingIOError):
                    fcntl.flock(other, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return _ok()
        runner = FakeRunner([(("apt-get",), update)])
        with mock.patch.dict(os.environ, {"XDG_CACHE_HOME": str(self.folder)}), commands.replaced(runner):
            debian_tools.update_index("trixie")
        self.assertEqual([command.arguments[-1] for command in runner.commands], ["update"])

    def test_a_locked_package_the_index_no_longer_has_stops_the_unpack_naming_the_fix(self) -> None:
        with commands.replaced(FakeRunner([(("apt-cache",), Result(0, b"", b""))])):
            with self.assertRaisesRegex(ReleaseError, "(?s)has no libc6-dev:armel=.*dpkg --add-architecture armel.*"
                                                      "update-lock"):
                unpacked.unpack(self.folder, ["libc6-dev:armel"], "the programs for arm-linux-gnueabi are linked "
                                                                   "with it")
        self.assertFalse((self.folder / "debian-packages").exists())

    def test_a_package_the_lock_lacks_is_not_unpacked(self) -> None:
        with commands.replaced(FakeRunner([])):
            with self.assertRaisesRegex(ReleaseError, "does not lock libc6-dev:m68k, which the programs .* --add "
                                                      "libc6-dev:m68k"):
                unpacked.unpack(self.folder, ["libc6-dev:m68k"], "the programs for m68k are linked with it")


if __name__ == "__main__":
    unittest.main()
