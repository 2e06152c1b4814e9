"""The next package release's changelog entry, written by python3-debian, and the programs as a
package installed them into a root, run by a fake chroot."""

import shutil
import tempfile
import unittest
from pathlib import Path

import debian.changelog

from release import ReleaseError, commands, installed_programs, package_release
from release.commands import Command, Result
from tests.test_commands import FakeRunner

FIXTURES = Path(__file__).parent / "fixtures"
# 2026-12-16 00:00:00 UTC, a Wednesday.
WHEN = 1797379200


class NextReleaseTest(unittest.TestCase):
    def setUp(self) -> None:
        self.folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.folder)
        self.changelog = self.folder / "changelog"
        shutil.copyfile(FIXTURES / "changelog", self.changelog)

    def next_release(self, change: str = package_release.REBUILD_CHANGE) -> str:
        return package_release.next_release(self.changelog, change, WHEN, FIXTURES / "release.json")

    def test_the_entry_counts_the_package_release_up_and_keeps_the_older_ones_as_they_were(self) -> None:
        old = self.changelog.read_text(encoding="utf-8")
        self.assertEqual(self.next_release("Rebuilt, to check an upgrade."), "1.0.0-2")
        self.assertEqual(self.next_release(), "1.0.0-3")
        text = self.changelog.read_text(encoding="utf-8")
        self.assertTrue(text.endswith(old))
        blocks = debian.changelog.Changelog(text, strict=True)
        self.assertEqual([str(block.version) for block in blocks], ["1.0.0-3", "1.0.0-2", "1.0.0-1"])
        second = blocks[1]
        self.assertEqual((second.package, second.distributions, second.urgency, second.author, second.date),
                         ("kantweg-senkweg", "stable", "medium", "Example Maintainers <maintainers@example.org>",
                          "Wed, 16 Dec 2026 00:00:00 +0000"))
        self.assertEqual([line for line in second.changes() if line], ["  * Rebuilt, to check an upgrade."])

    def test_a_changelog_that_cannot_take_an_entry_is_named_and_left_as_it_is(self) -> None:
        cases = [("missing", None, "cannot be read"),
                 ("no changelog", "not a changelog\n", "is no Debian changelog"),
                 ("of another version", "kantweg-senkweg (0.9.0-4) stable; urgency=medium\n\n  * Old.\n\n"
                  " -- A <a@example.org>  Wed, 16 Dec 2026 00:00:00 +0000\n", "must begin with an entry for "
                  "kantweg-senkweg 1.0.0-N")]
        for name, text, message in cases:
            with self.subTest(name):
                if text is None:
                    self.changelog.unlink(missing_ok=True)
                else:
                    self.changelog.write_text(text, encoding="utf-8")
                with self.assertRaisesRegex(ReleaseError, message):
                    self.next_release()
                if text is not None:
                    self.assertEqual(self.changelog.read_text(encoding="utf-8"), text)


class RunProgramsTest(unittest.TestCase):
    def setUp(self) -> None:
        self.root = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.root)
        self.expected = self.root / "expected"
        self.expected.mkdir()
        (self.root / "usr" / "bin").mkdir(parents=True)
        for program in installed_programs.PROGRAMS:
            (self.expected / f"{program}.out").write_bytes(f"{program}: 1\r\n{program}: 2\r\n".encode())
            (self.root / "usr" / "bin" / program).write_bytes(b"")

    def chroot(self, printed: dict[str, Result]) -> FakeRunner:
        def run(command: Command) -> Result:
            self.assertEqual(command.arguments[:2], ("chroot", str(self.root)))
            self.assertEqual(command.input, b"")
            return printed[Path(command.arguments[2]).name]
        return FakeRunner([(("chroot",), run)])

    def expected_result(self, program: str) -> Result:
        return Result(0, (self.expected / f"{program}.out").read_bytes(), b"")

    def test_programs_that_print_their_expected_output_pass(self) -> None:
        runner = self.chroot({program: self.expected_result(program) for program in installed_programs.PROGRAMS})
        with commands.replaced(runner):
            said = installed_programs.run_programs(self.root, self.expected)
        self.assertEqual([command.arguments for command in runner.commands],
                         [("chroot", str(self.root), f"/usr/bin/{program}") for program in ("kantweg", "senkweg")])
        self.assertEqual(said, f"kantweg and senkweg in {self.root} print exactly {self.expected}/")

    def test_each_fault_is_one_line_naming_the_program(self) -> None:
        good = self.expected_result("senkweg")
        cases = [
            ("a byte changed", Result(0, b"senkweg: 1\r\nsenkweg: 3\r\n", b""),
             r"^senkweg in .* printed other than .*senkweg\.out, at byte 22 \(line 2\): b'2\\r\\n' expected, "
             r"b'3\\r\\n' printed$"),
            ("a line missing", Result(0, b"senkweg: 1\r\n", b""),
             r"at byte 13 \(line 2\): b'senkweg: 2\\r\\n' expected, b'' printed$"),
            ("LF for CR LF", Result(0, b"senkweg: 1\nsenkweg: 2\n", b""), r"at byte 11 \(line 1\)"),
            ("a failing status", Result(1, good.stdout, b"line\nEInOutError\n"),
             r"^senkweg in .* ended with status 1 \(EInOutError\): it must end with 0$"),
            ("a program that does not run there",
             Result(126, b"", b"chroot: failed to run command '/usr/bin/senkweg': Exec format error\n"),
             r"ended with status 126 \(chroot: .*Exec format error\): it must end with 0$"),
            ("no chroot for a user",
             Result(125, b"", b"chroot: cannot change root directory: Operation not permitted\n"),
             r"status 125 \(chroot: .*not permitted\).*needs root"),
        ]
        for name, result, message in cases:
            with self.subTest(name):
                runner = self.chroot({"kantweg": self.expected_result("kantweg"), "senkweg": result})
                with commands.replaced(runner), self.assertRaises(ReleaseError) as raised:
                    installed_programs.run_programs(self.root, self.expected)
                self.assertRegex(str(raised.exception), message)
                self.assertNotIn("\n", str(raised.exception))

    def test_a_root_without_the_programs_is_named_before_anything_runs(self) -> None:
        (self.root / "usr" / "bin" / "kantweg").unlink()
        runner = self.chroot({})
        for root, message in ((self.root, r"usr/bin/kantweg is missing: install the package into"),
                              (self.root / "none", r"none is no folder")):
            with self.subTest(str(root)), commands.replaced(runner):
                with self.assertRaisesRegex(ReleaseError, message):
                    installed_programs.run_programs(root, self.expected)
        self.assertEqual(runner.commands, [])


if __name__ == "__main__":
    unittest.main()
