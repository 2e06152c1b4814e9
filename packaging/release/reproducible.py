"""The ways the release makes the same bytes of the same commit, whoever makes it, wherever and
whenever: one time for every time stored (SOURCE_DATE_EPOCH, the last commit's unless it is set),
fixed owners and modes, entries in the order of their names, and the one way a folder is packed
into a tar archive."""

import os
import subprocess
from pathlib import Path

from . import ReleaseError
from .facts import SOURCE_DIR


def run(*command, **options):
    """Runs a command that must succeed; where it fails, says which, with what it printed."""
    result = subprocess.run([str(part) for part in command], capture_output=True, text=True, check=False, **options)
    if result.returncode != 0:
        raise ReleaseError(f"{' '.join(str(part) for part in command)} failed with status {result.returncode}:\n"
                           f"{result.stdout}{result.stderr}")
    return result.stdout


def source_date_epoch():
    """SOURCE_DATE_EPOCH, set for every command run from here on to the last commit's time
    unless it is set already."""
    if "SOURCE_DATE_EPOCH" not in os.environ:
        result = subprocess.run(["git", "-C", str(SOURCE_DIR), "log", "-1", "--format=%ct"],
                                capture_output=True, text=True, check=False)
        if result.returncode != 0 or not result.stdout.strip():
            raise ReleaseError(f"{SOURCE_DIR} is no git checkout: set SOURCE_DATE_EPOCH to the time of the release, "
                               "in seconds since 1970")
        os.environ["SOURCE_DATE_EPOCH"] = result.stdout.strip()
    epoch = os.environ["SOURCE_DATE_EPOCH"]
    if not epoch.isdigit():
        raise ReleaseError(f"SOURCE_DATE_EPOCH is {epoch!r}, and must be seconds since 1970")
    return int(epoch)


def entries(folder, directories=True):
    """Every entry below folder, in the order of their names."""
    found = sorted(Path(folder).rglob("*"), key=str)
    return found if directories else [entry for entry in found if not entry.is_dir()]


def normalise_modes(folder, programs_dir=None):
    """Everything in folder readable by all and writable by its owner; the folder itself, every
    folder below it and the programs in programs_dir, if any, executable too, whatever the umask."""
    for entry in entries(folder):
        entry.chmod(0o755 if entry.is_dir() else 0o644)
    Path(folder).chmod(0o755)
    for program in Path(programs_dir).iterdir() if programs_dir else ():
        program.chmod(0o755)


def set_times(folder, epoch):
    """Every entry's time, the folder's too, to epoch: dpkg-deb and rpmbuild bring only later
    times back to it, and zip stores them as they are."""
    for entry in [Path(folder), *entries(folder)]:
        os.utime(entry, (epoch, epoch), follow_symlinks=False)


def pack_folder(directory, entry, output, epoch):
    """Packs entry, a folder in directory, into output, a .tar or, by its name, a .tar.gz:
    entries sorted by name, every time epoch, owners 0, modes by the owner's read and execute
    bits, and no time or name in the gzip header."""
    Path(output).parent.mkdir(parents=True, exist_ok=True)
    tar = ["tar", "--sort=name", f"--mtime=@{epoch}", "--owner=0", "--group=0", "--numeric-owner",
           "--mode=u=rwX,go=rX", "--format=gnu", "-C", str(directory), "-cf", "-", entry]
    with open(output, "wb") as file:
        if str(output).endswith(".gz"):
            packer = subprocess.Popen(tar, stdout=subprocess.PIPE)
            gzip = subprocess.run(["gzip", "-9n"], stdin=packer.stdout, stdout=file, check=False)
            packer.stdout.close()
            if packer.wait() != 0 or gzip.returncode != 0:
                raise ReleaseError(f"Packing {directory}/{entry} into {output} failed")
        elif subprocess.run(tar, stdout=file, check=False).returncode != 0:
            raise ReleaseError(f"Packing {directory}/{entry} into {output} failed")
