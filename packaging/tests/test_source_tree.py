"""A release is made of a git commit and of nothing else: each kind of change not committed, in
a throwaway repository, is named, and stops the release in one line."""

import contextlib
import io
import subprocess
import tempfile
import unittest
from collections.abc import Callable
from pathlib import Path
from unittest import mock

from release import ReleaseError, cli, facts, source_tree


def _git(repository: Path, *arguments: str) -> None:
    subprocess.run(["git", "-C", str(repository), "-c", "user.name=Test", "-c", "user.email=test@example.invalid",
                    *arguments], check=True, capture_output=True)


class SourceTreeTest(unittest.TestCase):
    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.repository = Path(folder.name) / "checkout"
        self.repository.mkdir()
        _git(self.repository, "init", "--quiet")
        for name in ("release.json", "notes with spaces.md", "old.txt"):
            (self.repository / name).write_text(f"{name}\n", encoding="utf-8")
        (self.repository / ".gitignore").write_text("build/\n", encoding="utf-8")
        _git(self.repository, "add", ".")
        _git(self.repository, "commit", "--quiet", "-m", "First")
        # What the build leaves, ignored, is no change.
        (self.repository / "build").mkdir()
        (self.repository / "build" / "made.o").write_bytes(b"")

    def stage_change(self) -> None:
        (self.repository / "old.txt").write_text("new\n", encoding="utf-8")
        _git(self.repository, "add", "old.txt")

    def test_a_clean_checkout_is_its_commit(self) -> None:
        commit = subprocess.run(["git", "-C", str(self.repository), "rev-parse", "HEAD"], check=True,
                                capture_output=True, text=True).stdout.strip()
        self.assertEqual(source_tree.uncommitted_files(self.repository), [])
        self.assertEqual(source_tree.committed_tree(self.repository), commit)

    def test_each_change_not_committed_is_named(self) -> None:
        cases: list[tuple[str, Callable[[], object], list[str]]] = [
            ("a file changed", lambda: (self.repository / "release.json").write_text("{}\n", encoding="utf-8"),
             ["release.json"]),
            ("a change staged", self.stage_change, ["old.txt"]),
            ("a file not tracked", lambda: (self.repository / "new file.txt").write_text("", encoding="utf-8"),
             ["new file.txt"]),
            ("a file removed", lambda: (self.repository / "notes with spaces.md").unlink(), ["notes with spaces.md"]),
            ("a file renamed", lambda: _git(self.repository, "mv", "old.txt", "renamed.txt"), ["renamed.txt"]),
        ]
        for name, change, files in cases:
            with self.subTest(name):
                _git(self.repository, "reset", "--quiet", "--hard")
                _git(self.repository, "clean", "--quiet", "-f")
                change()
                self.assertEqual(source_tree.uncommitted_files(self.repository), files)
                with self.assertRaisesRegex(ReleaseError, f"changes not committed, .*: {files[0]}; commit them"):
                    source_tree.committed_tree(self.repository)

    def test_a_folder_that_is_no_checkout_is_refused(self) -> None:
        with tempfile.TemporaryDirectory() as folder:
            with self.assertRaisesRegex(ReleaseError, "is no git checkout of one: make it in a clone"):
                source_tree.committed_tree(folder)

    def test_the_release_of_a_changed_tree_ends_in_one_line_naming_the_files(self) -> None:
        (self.repository / "release.json").write_text("{}\n", encoding="utf-8")
        (self.repository / "bump notes.md").write_text("", encoding="utf-8")
        stderr, stdout = io.StringIO(), io.StringIO()
        with mock.patch.object(facts, "SOURCE_DIR", self.repository), contextlib.redirect_stderr(stderr), \
                contextlib.redirect_stdout(stdout):
            status = cli.main(["finish", "--packages", str(self.repository / "build"), "--trees",
                               str(self.repository / "build"), "--platforms", "linux-x86_64"])
        self.assertEqual(status, 1)
        self.assertEqual(stdout.getvalue(), "")
        self.assertRegex(stderr.getvalue(), r"^make_release.py finish: The tree has changes not committed, .*: "
                                            r"release.json, bump notes.md; commit them, or stash them, and make the "
                                            r"release again\n$")


if __name__ == "__main__":
    unittest.main()
