"""The programs as a package installed them into a root (a fresh system, an install root of
dnf or rpm): each is run there by chroot, from where every package of the release puts it,
/usr/bin, with empty input, and must print exactly what tests/expected/ holds, byte for byte."""

from pathlib import Path

from . import ReleaseError, StrPath, facts
from .commands import call

PROGRAMS = ("kantweg", "senkweg")
EXPECTED_DIR = facts.SOURCE_DIR / "tests" / "expected"
# Where the Debian and RPM packages install the programs, inside the root.
INSTALLED_DIR = Path("usr") / "bin"


def _shown(path: Path) -> str:
    """A path of the tree as the tree names it (tests/expected/kantweg.out), another as it is."""
    return str(path.relative_to(facts.SOURCE_DIR)) if path.is_relative_to(facts.SOURCE_DIR) else str(path)


def first_difference(expected: bytes, printed: bytes) -> str:
    """Where printed first differs from expected, said in a few words: its line and byte, and both
    from there, cut short."""
    position = next((index for index, (want, got) in enumerate(zip(expected, printed)) if want != got),
                    min(len(expected), len(printed)))
    line = expected.count(b"\n", 0, position) + 1
    return (f"at byte {position + 1} (line {line}): {expected[position:position + 24]!r} expected, "
            f"{printed[position:position + 24]!r} printed")


def check_program(root: Path, program: str, expected_dir: Path = EXPECTED_DIR) -> None:
    """Fails in one line unless the program installed in the root prints exactly its expected
    output and ends with status 0."""
    installed = Path("/") / INSTALLED_DIR / program
    if not (root / INSTALLED_DIR / program).is_file():
        raise ReleaseError(f"{root / INSTALLED_DIR / program} is missing: install the package into {root} first")
    try:
        expected = (expected_dir / f"{program}.out").read_bytes()
    except OSError as error:
        raise ReleaseError(f"{_shown(expected_dir / program)}.out cannot be read ({error.strerror})") from error
    result = call("chroot", root, installed)
    if result.status != 0:
        why = result.err.strip().splitlines()[-1:] or ["nothing on standard error"]
        # chroot ends with 125 where it could not enter the root, as for a user who is not root.
        raise ReleaseError(f"{program} in {root} ended with status {result.status} ({why[0]}): it must end with 0"
                           + ("; run-programs needs root, for chroot" if result.status == 125 else ""))
    if result.stdout != expected:
        raise ReleaseError(f"{program} in {root} printed other than {_shown(expected_dir / program)}.out, "
                           f"{first_difference(expected, result.stdout)}")


def run_programs(root: StrPath, expected_dir: Path = EXPECTED_DIR) -> str:
    """Runs each program installed in the root; fails in one line at the first that prints other
    than it should. Says what it found."""
    folder = Path(root)
    if not folder.is_dir():
        raise ReleaseError(f"{folder} is no folder: name the root the package was installed into")
    for program in PROGRAMS:
        check_program(folder, program, expected_dir)
    return f"{' and '.join(PROGRAMS)} in {folder} print exactly {_shown(expected_dir)}/"
