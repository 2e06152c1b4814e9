"""The ways the release makes the same bytes of the same commit, whoever makes it, wherever and
whenever: one time for every time stored (SOURCE_DATE_EPOCH, the last commit's unless it is set),
fixed owners and modes, entries in the order of their names, and the one way a folder is packed
into a tar archive."""

import os
from pathlib import Path

from . import ReleaseError, StrPath
from .commands import call, run
from .facts import SOURCE_DIR


def source_date_epoch() -> int:
    """SOURCE_DATE_EPOCH where it is set, else the last commit's time: the one time of the release."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        result = call("git", "-C", SOURCE_DIR, "log", "-1", "--format=%ct")
        epoch = result.out.strip()
        if result.status != 0 or not epoch:
            raise ReleaseError(f"{SOURCE_DIR} is no git checkout: set SOURCE_DATE_EPOCH to the time of the release, "
                               "in seconds since 1970")
    if not epoch.isdigit():
        raise ReleaseError(f"SOURCE_DATE_EPOCH is {epoch!r}, and must be seconds since 1970")
    return int(epoch)


def epoch_setting(epoch: int) -> dict[str, str]:
    """The variable that has a tool that stores times (dpkg-deb, rpmbuild) store the release's."""
    return {"SOURCE_DATE_EPOCH": str(epoch)}


def entries(folder: StrPath, directories: bool = True) -> list[Path]:
    """Every entry below folder, in the order of their names."""
    found = sorted(Path(folder).rglob("*"), key=str)
    return found if directories else [entry for entry in found if not entry.is_dir()]


def normalise_modes(folder: StrPath, programs_dir: StrPath | None = None) -> None:
    """Everything in folder readable by all and writable by its owner; the folder itself, every
    folder below it and the programs in programs_dir, if any, executable too, whatever the umask."""
    for entry in entries(folder):
        entry.chmod(0o755 if entry.is_dir() else 0o644)
    Path(folder).chmod(0o755)
    for program in Path(programs_dir).iterdir() if programs_dir else ():
        program.chmod(0o755)


def set_times(folder: StrPath, epoch: int) -> None:
    """Every entry's time, the folder's too, to epoch: dpkg-deb and rpmbuild bring only later
    times back to it, and zip stores them as they are."""
    for entry in [Path(folder), *entries(folder)]:
        os.utime(entry, (epoch, epoch), follow_symlinks=False)


def pack_folder(directory: StrPath, entry: str, output: StrPath, epoch: int) -> None:
    """Packs entry, a folder in directory, into output, a .tar or, by its name, a .tar.gz:
    entries sorted by name, every time epoch, owners 0, modes by the owner's read and execute
    bits, and no time or name in the gzip header."""
    Path(output).parent.mkdir(parents=True, exist_ok=True)
    compress = ["--use-compress-program=gzip -9n"] if str(output).endswith(".gz") else []
    run("tar", "--sort=name", f"--mtime=@{epoch}", "--owner=0", "--group=0", "--numeric-owner",
        "--mode=u=rwX,go=rX", "--format=gnu", *compress, "-C", directory, "-cf", output, entry)
