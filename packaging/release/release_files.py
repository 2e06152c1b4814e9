"""The release's files, one typed list beside them (NAME-files.json, described by
packaging/release-files.schema.json): each file the release program made, by its kind, platform
and architecture, with its path in the release's folder and its SHA-256. Each platform's packing
puts its files into it, and the release's finish its own; the checksums, the bill of materials,
the signing, the repositories and every check take their files from it, by kind. It leaves out
itself, the checksums and their signature, which are made of it."""

import dataclasses
import fcntl
import functools
import json
import os
from collections.abc import Callable, Iterable, Iterator, Sequence
from contextlib import contextmanager
from pathlib import Path, PurePosixPath
from typing import Any

from . import ReleaseError, StrPath, facts
from .checksums import sha256, sha256sums

SCHEMA_FILE = facts.SOURCE_DIR / "packaging" / "release-files.schema.json"


@functools.cache
def kinds() -> tuple[str, ...]:
    """The kinds of file a release holds, as the schema names them."""
    schema = facts.read_json(SCHEMA_FILE)
    try:
        return tuple(schema["$defs"]["file"]["properties"]["kind"]["enum"])
    except (KeyError, TypeError) as error:
        raise ReleaseError(f"{SCHEMA_FILE} names no kinds of file ($defs.file.properties.kind.enum)") from error


@dataclasses.dataclass(frozen=True)
class ReleaseFile:
    """One file of the release: its kind, the platform and architecture it is of (None for a file
    of the whole release), its path relative to the release's folder, and its SHA-256."""
    kind: str
    platform: str | None
    architecture: str | None
    path: str
    sha256: str

    def taken_again(self, folder: StrPath) -> "ReleaseFile":
        """The entry with the checksum the file has now, after a change in place (a signature)."""
        return dataclasses.replace(self, sha256=sha256(Path(folder) / self.path))


def made(folder: StrPath, kind: str, path: str, platform: str | None = None,
         architecture: str | None = None) -> ReleaseFile:
    """The entry of a file just made in folder, its checksum taken."""
    return ReleaseFile(kind, platform, architecture, path, sha256(Path(folder) / path))


def list_name(release: str) -> str:
    return f"{release}-files.json"


def checksums_name(release: str) -> str:
    return f"{release}-SHA256SUMS"


def signature_name(release: str) -> str:
    return f"{checksums_name(release)}.sig"


def unlisted_names(release: str) -> tuple[str, ...]:
    """The release's files that the list leaves out: itself, the checksums and their signature."""
    return list_name(release), checksums_name(release), signature_name(release)


def _checked_path(path: str, where: str) -> str:
    parts = PurePosixPath(path).parts
    if not parts or path.startswith("/") or any(part in (".", "..") for part in parts) or "\\" in path:
        raise ReleaseError(f"{where}: the path {path!r} is not one below the release's folder")
    return path


def _entry(value: Any, where: str) -> ReleaseFile:
    if not isinstance(value, dict) or set(value) != {field.name for field in dataclasses.fields(ReleaseFile)}:
        raise ReleaseError(f"{where} needs kind, platform, architecture, path and sha256, and nothing else")
    kind, checksum = facts.text_field(value, "kind", where), facts.text_field(value, "sha256", where)
    if kind not in kinds():
        raise ReleaseError(f"{where}: the kind {kind!r} is none of {' '.join(kinds())}")
    if len(checksum) != 64 or any(digit not in "0123456789abcdef" for digit in checksum):
        raise ReleaseError(f"{where}: {checksum!r} is no SHA-256 in hexadecimal")
    for field in ("platform", "architecture"):
        if value[field] is not None and (not isinstance(value[field], str) or not value[field]):
            raise ReleaseError(f"{where} needs \"{field}\" as a name or null")
    return ReleaseFile(kind, value["platform"], value["architecture"],
                       _checked_path(facts.text_field(value, "path", where), where), checksum)


def read(folder: StrPath, release: str) -> list[ReleaseFile]:
    """The release's files, as the list in folder names them."""
    path = Path(folder) / list_name(release)
    if not path.is_file():
        raise ReleaseError(f"{folder} holds no list of the release's files, {path.name}: make the release there "
                           "first (cmake --workflow --preset packages, or a platform's target packages)")
    value = facts.read_json(path)
    entries = value.get("files") if isinstance(value, dict) else None
    if not isinstance(entries, list) or value.get("release") != release:
        raise ReleaseError(f"{path} is no list of the files of {release}: make the release again")
    files = [_entry(entry, f"{path}, file {index}") for index, entry in enumerate(entries)]
    paths = [file.path for file in files]
    if len(set(paths)) != len(paths):
        raise ReleaseError(f"{path} names a file twice: make the release again")
    return files


def text(release: str, files: Iterable[ReleaseFile]) -> str:
    """The list's JSON, its files in the order of their paths."""
    entries = [dataclasses.asdict(file) for file in sorted(files, key=lambda file: file.path)]
    return json.dumps({"release": release, "files": entries}, indent=2) + "\n"


def write(folder: StrPath, release: str, files: Iterable[ReleaseFile]) -> Path:
    path = Path(folder) / list_name(release)
    path.write_text(text(release, files), encoding="utf-8")
    return path


def of(files: Iterable[ReleaseFile], kinds_wanted: Sequence[str] = (), platform: str | None = None
       ) -> list[ReleaseFile]:
    """The files of the kinds wanted (every kind, given none) and of the platform, where it is given."""
    return [file for file in files
            if (not kinds_wanted or file.kind in kinds_wanted) and (platform is None or file.platform == platform)]


def checksums_text(folder: StrPath, release: str, files: Iterable[ReleaseFile]) -> str:
    """SHA256SUMS: the checksum of each listed file, and of the list itself."""
    known = {file.path: file.sha256 for file in files}
    return sha256sums(folder, sorted([*known, list_name(release)]), known)


def paths(folder: StrPath, files: Iterable[ReleaseFile]) -> list[Path]:
    return [Path(folder) / file.path for file in files]


@contextmanager
def _held(folder: Path) -> Iterator[None]:
    """The folder to itself while the list is changed: platforms are packed side by side."""
    descriptor = os.open(folder, os.O_RDONLY)
    try:
        fcntl.flock(descriptor, fcntl.LOCK_EX)
        yield
    finally:
        os.close(descriptor)


def replace(folder_name: StrPath, release: str, replaced: Callable[[ReleaseFile], bool],
            new: Sequence[ReleaseFile]) -> list[ReleaseFile]:
    """Puts new into the list in folder in place of the entries replaced picks, and takes away the
    files of those that new does not make again; returns the list."""
    folder = Path(folder_name)
    with _held(folder):
        before = read(folder, release) if (folder / list_name(release)).exists() else []
        new_paths = {file.path for file in new}
        for file in before:
            if replaced(file) and file.path not in new_paths:
                (folder / file.path).unlink(missing_ok=True)
        kept = [file for file in before if not replaced(file) and file.path not in new_paths]
        files = [*kept, *new]
        write(folder, release, files)
    return sorted(files, key=lambda file: file.path)


def problems(folder_name: StrPath, release: str) -> list[str]:
    """Where the folder and its list differ: a listed file missing or of another checksum, or a
    file the list does not name."""
    folder = Path(folder_name)
    files = read(folder, release)
    found = []
    for file in files:
        path = folder / file.path
        if not path.is_file():
            found.append(f"{file.path}: listed, and missing")
        elif sha256(path) != file.sha256:
            found.append(f"{file.path}: listed with SHA-256 {file.sha256}, and is {sha256(path)}")
    checksums = folder / checksums_name(release)
    if checksums.exists() and checksums.read_text(encoding="utf-8") != checksums_text(folder, release, files):
        found.append(f"{checksums.name}: not the checksums of each listed file and of the list")
    listed = {file.path for file in files} | set(unlisted_names(release))
    found += [f"{path}: not listed" for path in sorted(str(entry.relative_to(folder).as_posix())
                                                        for entry in folder.rglob("*") if entry.is_file())
              if path not in listed]
    return found
