"""The release's one way of taking a file's SHA-256, and of writing the checksums of files in
sha256sum's format, which the release's SHA256SUMS is and its proof checks."""

import hashlib
from collections.abc import Iterable, Mapping
from pathlib import Path

from . import StrPath


def sha256(path: StrPath) -> str:
    """The file's SHA-256, in hexadecimal, read a block at a time."""
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def release_files(folder: StrPath) -> list[str]:
    """The path of every file below folder, relative to it, in "/" form and in order: the release's
    files, and the winget manifests in their folders."""
    return sorted(path.relative_to(folder).as_posix() for path in Path(folder).rglob("*") if path.is_file())


def sha256sums(folder: StrPath, names: Iterable[str], known: Mapping[str, str] | None = None) -> str:
    """sha256sum's lines for the files of folder named, in that order; known gives checksums
    taken already, by name."""
    known = known or {}
    return "".join(f"{known.get(name) or sha256(Path(folder) / name)}  {name}\n" for name in names)
