"""The release program's one way of running a command. Every tool it calls, Debian's and the
others, is run here: so a test can put a fake in the real runner's place (replaced) and show
what the program does when a tool fails or answers what it should not."""

import contextlib
import dataclasses
import os
import subprocess
from collections.abc import Callable, Iterator, Mapping

from . import ReleaseError

# What a command line is made of: texts, paths and numbers, each one argument.
Argument = str | os.PathLike[str] | int


@dataclasses.dataclass(frozen=True)
class Command:
    """A command line, the folder it runs in, the variables set for it besides the program's own
    environment, and the bytes it is given on its standard input."""
    arguments: tuple[str, ...]
    cwd: str | None = None
    env: Mapping[str, str] = dataclasses.field(default_factory=dict)
    input: bytes = b""

    def __str__(self) -> str:
        return " ".join(self.arguments)


@dataclasses.dataclass(frozen=True)
class Result:
    """What a command did: its exit status and what it wrote."""
    status: int
    stdout: bytes
    stderr: bytes

    @property
    def out(self) -> str:
        return self.stdout.decode("utf-8", errors="replace")

    @property
    def err(self) -> str:
        return self.stderr.decode("utf-8", errors="replace")


Runner = Callable[[Command], Result]


def _subprocess_runner(command: Command) -> Result:
    try:
        completed = subprocess.run(command.arguments, cwd=command.cwd, env={**os.environ, **command.env},
                                   input=command.input, capture_output=True, check=False)
    except OSError as error:
        # A program that is not there fails as a shell says so, with status 127.
        return Result(127, b"", f"{command.arguments[0]}: {error.strerror}\n".encode())
    return Result(completed.returncode, completed.stdout, completed.stderr)


_runner: Runner = _subprocess_runner


@contextlib.contextmanager
def replaced(runner: Runner) -> Iterator[None]:
    """Runs every command by runner instead, for as long as the context lasts."""
    global _runner
    previous, _runner = _runner, runner
    try:
        yield
    finally:
        _runner = previous


def call(*arguments: Argument, cwd: str | os.PathLike[str] | None = None, env: Mapping[str, str] | None = None,
         input: bytes = b"") -> Result:
    """Runs a command, whatever its status."""
    return _runner(Command(tuple(str(argument) for argument in arguments), str(cwd) if cwd is not None else None,
                           dict(env or {}), input))


def run(*arguments: Argument, cwd: str | os.PathLike[str] | None = None, env: Mapping[str, str] | None = None,
        input: bytes = b"") -> str:
    """Runs a command that must succeed, and gives its output; where it fails, says what it
    printed and then, on the last line, which command failed."""
    return run_bytes(*arguments, cwd=cwd, env=env, input=input).decode("utf-8", errors="replace")


def run_bytes(*arguments: Argument, cwd: str | os.PathLike[str] | None = None,
              env: Mapping[str, str] | None = None, input: bytes = b"") -> bytes:
    """run, for a command whose output is bytes."""
    result = call(*arguments, cwd=cwd, env=env, input=input)
    if result.status != 0:
        printed = f"{result.out}{result.err}".rstrip("\n")
        raise ReleaseError(f"{printed}\n" * bool(printed) + f"{' '.join(str(argument) for argument in arguments)} "
                           f"failed with status {result.status}" + (", printing the above" if printed else ""))
    return result.stdout
