"""Every command of the release program, given bad input, ends in one line on standard error that
names what failed and what to do, and status 1, never a traceback; a bad argument gets argparse's
status 2."""

import argparse
import contextlib
import io
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path
from unittest import mock

from release import cli, commands, proof
from release.commands import Result
from tests.test_commands import FakeRunner

MAKE_RELEASE = Path(__file__).resolve().parents[1] / "make_release.py"
NOWHERE = "/nonexistent/kantweg-senkweg"

# (arguments, what the last line says after "make_release.py COMMAND: ", whether lines of
# detail may come before it). Every command has a case.
FAILURES: list[tuple[tuple[str, ...], str, bool]] = [
    (("pack", "--tree", NOWHERE, "--platform", "nosuch", "--output", NOWHERE),
     "has no platform nosuch: name one of linux-x86_64 ", False),
    (("pack", "--tree", NOWHERE, "--platform", "linux-x86_64", "--output", NOWHERE),
     f"{NOWHERE}/THIRD-PARTY-NOTICES.txt is missing: a release build makes it", False),
    (("finish", "--packages", NOWHERE, "--trees", NOWHERE, "--platforms", "nosuch"), "has no platform nosuch", False),
    (("repository", "--packages", NOWHERE, "--output", NOWHERE), "need a key and their address: set ", False),
    (("repository", "--renew-rpm-index", NOWHERE), f"{NOWHERE} holds no RPM repository", False),
    (("repository", "--packages", NOWHERE), "needs --packages and --output, or --renew-rpm-index alone", False),
    (("verify", "--packages", NOWHERE), f"is missing: {NOWHERE} holds no signed release", False),
    (("files", "--packages", NOWHERE), f"{NOWHERE} holds no list of the release's files", False),
    (("files", "--packages", NOWHERE, "--kind", "deb", "nosuch"),
     "holds no files of the kind nosuch: name one of program-archive deb ", False),
    (("files", "--packages", NOWHERE, "--platform", "nosuch"), "has no platform nosuch: name one of ", False),
    (("check-files", "--packages", "/tmp"), "/tmp holds no list of the release's files", False),
    (("compare", NOWHERE, "/tmp"), f"{NOWHERE} holds no release: make it first", False),
    (("changelog-entry", "--changelog", NOWHERE), f"{NOWHERE} cannot be read", False),
    (("changelog-entry", "--changelog", sys.executable), "is no Debian changelog", False),
    (("differences", NOWHERE, NOWHERE), f"{NOWHERE} cannot be read (No such file or directory): name the file", False),
    (("buildinfo", NOWHERE), f"{NOWHERE} cannot be read", False),
    (("buildinfo", sys.executable), "is no UTF-8 text: name the file the command asks for", False),
    (("notices", "--tree", NOWHERE, "--maps", NOWHERE), f"{NOWHERE} cannot be read", False),
    (("check-notices", "--tree", NOWHERE, "--maps", NOWHERE), f"{NOWHERE} cannot be read", False),
    (("check-c-library", "--tree", NOWHERE, "--map", NOWHERE, "--package", "nosuch:amd64"),
     "does not lock nosuch:amd64: /usr/bin/python3 packaging/make_release.py update-lock --add nosuch:amd64", False),
    (("unpack", "--tree", NOWHERE, "--why", "a test needs it", "--platform", "linux-x86_64"),
     "The platform linux-x86_64 unpacks no Debian package", False),
    (("unpack", "--tree", NOWHERE, "--why", "a test needs it", "--platform", "nosuch"), "has no platform nosuch",
     False),
    (("check-lock", "--platforms", "nosuch"), "has no platform nosuch", False),
    (("missing-tools", "--platforms", "nosuch"), "has no platform nosuch", False),
    (("next-release", "--changelog", NOWHERE), f"{NOWHERE} cannot be read", False),
    (("run-programs", "--root", NOWHERE), f"{NOWHERE} is no folder: name the root", False),
    (("update-lock", "--add", "cmake"), "cmake is locked already", False),
    (("update-lock", "--debian", "nosuch", "--add", "nosuch"),
     "Debian 'nosuch' is neither this machine's release nor one packaging/apt/ configures: name one of bookworm",
     False),
    (("locked", "--debian", "nosuch"), "Debian 'nosuch' is neither", False),
]

BAD_ARGUMENTS = [(), ("nosuch",), ("compare", "/tmp"), ("pack", "--tree", "/tmp"),
                 ("locked", "--debian", "bookworm", "--other-releases"), ("apt-plan", "--platforms", "windows"),
                 ("next-release",), ("run-programs",)]
# Commands that take no input to get wrong, each run here with a Debian tool that fails: (arguments,
# the tool, what it prints, what the last line says).
FAILING_TOOLS: list[tuple[tuple[str, ...], str, str, str]] = [
    (("apt-plan",), "dpkg", "dpkg: no database here", "dpkg --print-architecture failed with status 2"),
]


def _run(*arguments: str) -> subprocess.CompletedProcess[str]:
    with tempfile.TemporaryDirectory() as cache:
        settings = {name: value for name, value in os.environ.items() if not name.startswith("RELEASE_")}
        return subprocess.run([sys.executable, str(MAKE_RELEASE), *arguments], capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, check=False, timeout=120,
                              env={**settings, "XDG_CACHE_HOME": cache})


class CommandLineTest(unittest.TestCase):
    def test_every_command_has_a_case_of_bad_input(self) -> None:
        parser = cli._parser()
        commands = next(action for action in parser._actions if isinstance(action, argparse._SubParsersAction))
        self.assertEqual(set(commands.choices), {arguments[0] for arguments, _, _ in FAILURES}
                         | {arguments[0] for arguments, _, _, _ in FAILING_TOOLS})

    def test_each_failure_ends_in_one_line_and_status_1(self) -> None:
        for arguments, said, details in FAILURES:
            with self.subTest(" ".join(arguments)):
                result = _run(*arguments)
                lines = result.stderr.splitlines()
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertTrue(lines, "nothing on standard error")
                self.assertTrue(details or len(lines) == 1, result.stderr)
                self.assertTrue(lines[-1].startswith(f"make_release.py {arguments[0]}: "), lines[-1])
                self.assertIn(said, lines[-1])

    def test_a_failing_tool_ends_a_command_in_one_line_after_what_it_printed(self) -> None:
        for arguments, tool, printed, said in FAILING_TOOLS:
            with self.subTest(" ".join(arguments)):
                stderr = io.StringIO()
                failing = FakeRunner([((tool,), Result(2, b"", f"{printed}\n".encode()))])
                with commands.replaced(failing), contextlib.redirect_stderr(stderr):
                    self.assertEqual(cli.main(list(arguments)), 1)
                *before, last = stderr.getvalue().splitlines()
                self.assertIn(printed, before)
                self.assertTrue(last.startswith(f"make_release.py {arguments[0]}: {said}"), last)

    def test_a_bad_argument_gets_argparse_status_2(self) -> None:
        for arguments in BAD_ARGUMENTS:
            with self.subTest(" ".join(arguments)):
                result = _run(*arguments)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertIn("error: ", result.stderr.splitlines()[-1])

    def test_an_unforeseen_failure_is_one_line_too(self) -> None:
        unforeseen = [
            (ValueError("no value"), "failed unexpectedly (ValueError: no value): this is a fault of the release "
                                     "program; report it with the command that led to it"),
            (FileNotFoundError(2, "No such file or directory", "/nonexistent"),
             "/nonexistent does not exist: name one that does, or make it first"),
            (PermissionError(13, "Permission denied", "/root/x"),
             "/root/x may not be read or written by this user: give it the permission, or run as its owner"),
            (OSError(28, "No space left on device", "/tmp/x"),
             "/tmp/x: No space left on device: put that right and run the command again")]
        for error, said in unforeseen:
            with self.subTest(said), mock.patch.object(proof, "compare", side_effect=error):
                stderr = io.StringIO()
                with contextlib.redirect_stderr(stderr):
                    status = cli.main(["compare", "/tmp", "/tmp"])
                self.assertEqual(status, 1)
                self.assertEqual(stderr.getvalue(), f"make_release.py compare: {said}\n")

    def test_what_a_failed_tool_printed_comes_before_the_last_line(self) -> None:
        with mock.patch.object(proof, "compare", side_effect=cli.ReleaseError("printed\ntar failed with status 2")):
            stderr = io.StringIO()
            with contextlib.redirect_stderr(stderr):
                self.assertEqual(cli.main(["compare", "/tmp", "/tmp"]), 1)
        self.assertEqual(stderr.getvalue(), "printed\nmake_release.py compare: tar failed with status 2\n")


if __name__ == "__main__":
    unittest.main()
