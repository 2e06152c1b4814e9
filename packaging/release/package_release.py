"""The next package release: a rebuild of the same version that reaches users as an upgrade,
made by one more entry at the top of the changelog, written by python3-debian's Changelog."""

import re
import time
from collections.abc import Sequence
from pathlib import Path

import debian.changelog

from . import ReleaseError, StrPath, facts

# What the entry of a rebuild says where nothing else changed.
REBUILD_CHANGE = "Rebuilt from the same sources, as the next package release."


def next_package_release(changelog_version: str, package: facts.Package) -> str:
    """The version of the next package release: the newest changelog entry's Debian revision plus
    one, of the package's own version (an entry without a revision is the first package release)."""
    upstream, _, revision = changelog_version.partition("-")
    if upstream != package.version or not re.fullmatch(r"[0-9]*", revision):
        raise ReleaseError(f"The newest changelog entry is of version {changelog_version}, not of "
                           f"{package.version} or {package.version}-N: the next entry goes after one of this version")
    return f"{package.version}-{int(revision or 1) + 1}"


def _read_changelog(path: StrPath) -> debian.changelog.Changelog:
    try:
        text = Path(path).read_text(encoding="utf-8")
    except OSError as error:
        raise ReleaseError(f"{path} cannot be read ({error.strerror}): name the package's changelog") from error
    try:
        return debian.changelog.Changelog(text, strict=True)
    except debian.changelog.ChangelogParseError as error:
        raise ReleaseError(f"{path} is no Debian changelog ({error}): name the package's changelog") from error


def add_entry(path: StrPath, package: facts.Package, version: str, changes: Sequence[str], when: float) -> None:
    """Puts the entry of version at the top of the changelog in path: its lines of changes,
    each as it stands ("  * ..."), signed by the package's maintainer at the time when."""
    changelog = _read_changelog(path)
    changelog.new_block(package=package.name, version=version, distributions="stable", urgency="medium",
                        author=package.maintainer, date=time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime(when)),
                        changes=["", *changes, ""])
    try:
        Path(path).write_text(str(changelog), encoding="utf-8")
    except OSError as error:
        raise ReleaseError(f"{path} cannot be written ({error.strerror})") from error


def next_release(path: StrPath, change: str = REBUILD_CHANGE, when: float | None = None,
                 package_file: StrPath = facts.PACKAGE_FILE) -> str:
    """Adds the entry of the next package release, saying change, to the changelog in path, whose
    newest entry must be of the programs' version in package_file; returns its version."""
    package = facts.read_package(package_file, path)
    version = next_package_release(package.package_version, package)
    add_entry(path, package, version, [f"  * {change}"], time.time() if when is None else when)
    return version
