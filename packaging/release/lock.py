"""The lock of the Debian packages whose files go into the programs or the release,
packaging/debian-packages.lock.json: each package as dpkg names it (NAME:ARCH where it is of
several architectures), its exact version and the Debian release it comes from, by codename.
The release is built with exactly these. Here are its reader and writer, how the packages of
this machine differ from it, how far it is behind what Debian offers now, and the changelog
entry of the package release that brings it up to date."""

import dataclasses
import json
import time
from collections.abc import Iterable, Mapping, Sequence
from pathlib import Path

import debian.debian_support

from . import ReleaseError, StrPath, debian_tools, facts, package_release

LOCK_FILE = facts.SOURCE_DIR / "packaging" / "debian-packages.lock.json"
# The command that brings the lock up to date, as every message that asks for it names it.
UPDATE_COMMAND = "/usr/bin/python3 packaging/make_release.py update-lock"


@dataclasses.dataclass(frozen=True)
class LockedPackage:
    package: str
    version: str
    debian: str


def read_lock(path: StrPath = LOCK_FILE) -> dict[str, LockedPackage]:
    """The locked packages by name, in the lock's order."""
    locked: dict[str, LockedPackage] = {}
    for _, values in facts.text_records(path, "packages", "entry", ("package", "version", "debian"),
                                        "locks no package: it needs a list \"packages\" of "
                                        "{\"package\", \"version\", \"debian\"}"):
        if values[0] in locked:
            raise ReleaseError(f"{path} locks {values[0]} twice: keep one entry")
        locked[values[0]] = LockedPackage(*values)
    return locked


def lock_text(locked: Mapping[str, LockedPackage]) -> str:
    """The lock's JSON, its entries sorted by name, so that a change of one is a change of one line."""
    entries = [dataclasses.asdict(entry) for entry in sorted(locked.values(), key=lambda entry: entry.package)]
    lines = ",\n".join(f"    {json.dumps(entry)}" for entry in entries)
    return f"{{\n  \"packages\": [\n{lines}\n  ]\n}}\n"


def _newest(versions: Iterable[str]) -> str | None:
    newest: str | None = None
    for version in versions:
        if newest is None or debian.debian_support.version_compare(version, newest) > 0:
            newest = version
    return newest


@dataclasses.dataclass(frozen=True)
class Stale:
    """A locked package that the release must not be made with as it is: Debian no longer serves
    its version, or serves a newer one (newest; None where Debian has no version of it at all)."""
    package: str
    locked: str
    newest: str | None
    served: bool


def stale_packages(locked: Mapping[str, LockedPackage], offered: Mapping[str, Sequence[str]]) -> list[Stale]:
    """The locked packages whose version is no longer served, or behind the newest served; offered
    maps each package to the versions its Debian release serves now."""
    stale = []
    for entry in locked.values():
        versions = offered.get(entry.package, [])
        newest = _newest(versions)
        served = entry.version in versions
        if newest is None or not served or debian.debian_support.version_compare(newest, entry.version) > 0:
            stale.append(Stale(entry.package, entry.version, newest, served))
    return stale


def stale_report(stale: Iterable[Stale]) -> str:
    """What check-lock says of the stale packages: each, and the command that brings the lock up to date."""
    lines = []
    for entry in stale:
        if entry.newest is None:
            state = "Debian serves no version of it"
        elif not entry.served:
            state = f"no longer served, Debian offers {entry.newest}"
        else:
            state = f"behind {entry.newest}, which Debian offers"
        lines.append(f"  {entry.package:<32} locked {entry.locked}: {state}")
    return ("The release is locked to Debian packages that Debian no longer offers as they are:\n" + "\n".join(lines)
            + f"\nBring the lock to the newest versions and release the rebuild: {UPDATE_COMMAND}")


def updated(locked: Mapping[str, LockedPackage], offered: Mapping[str, Sequence[str]]
            ) -> tuple[dict[str, LockedPackage], list[tuple[str, str, str]]]:
    """The lock with every package at the newest version its Debian release serves, and the
    packages that changed as (package, old version, new version)."""
    new: dict[str, LockedPackage] = {}
    changes: list[tuple[str, str, str]] = []
    for entry in locked.values():
        newest = _newest(offered.get(entry.package, []))
        if newest is None:
            raise ReleaseError(f"Debian {entry.debian} serves no version of {entry.package}: take it out of "
                               f"{LOCK_FILE.name}, or add the architecture it needs to apt (dpkg --add-architecture)")
        new[entry.package] = dataclasses.replace(entry, version=newest)
        if newest != entry.version:
            changes.append((entry.package, entry.version, newest))
    return new, sorted(changes)


def rebuild_changes(changes: Iterable[tuple[str, str, str]], titles: Iterable[str],
                    libraries: Iterable[facts.Library]) -> list[str]:
    """The changelog lines of a rebuild with the changed packages, naming the library of each that
    libraries holds (pattern, name), and every platform by its title."""
    items = []
    for name, _, new in changes:
        library = next((entry.name for entry in libraries if entry.packages.search(name)), None)
        items.append(f"    - {f'{library}: ' if library else ''}{name} {new}")
    return ["  * Rebuilt with the newest Debian packages, for:", *(f"    - {title}" for title in titles),
            "  * The Debian packages it is built with that changed, at their new versions:", *items]


def offered_versions(locked: Mapping[str, LockedPackage]) -> dict[str, list[str]]:
    """The versions each locked package's Debian release serves now, its indexes refreshed where
    they are the release program's own."""
    by_release: dict[str, list[str]] = {}
    for entry in locked.values():
        by_release.setdefault(entry.debian, []).append(entry.package)
    offered: dict[str, list[str]] = {}
    for release, names in by_release.items():
        debian_tools.update_index(release)
        offered.update(debian_tools.offered_versions(names, release))
    return offered


def installed_differences(packages: Sequence[str], unpacked: Sequence[str], strict: bool,
                          path: StrPath = LOCK_FILE) -> str | None:
    """Where this machine's Debian packages differ from the lock, said with what fixes it, or None.
    packages are those the builds take from the machine; unpacked those of them a tree installs
    into its own root at the locked version, which need only be locked. Strict, for a release,
    a package not installed or not locked, and a locked one nothing takes, differ too; else, for
    a developer's build, a package not installed or not locked is one of a platform the release
    does not make yet, and is passed over."""
    locked = read_lock(path)
    problems: list[str] = []
    installs: list[str] = []
    unlocked: list[str] = []
    taken: list[str] = []
    on_machine = debian_tools.installed_facts_of([package for package in packages if package not in unpacked])
    for package in packages:
        name, installed = package, None
        if package not in unpacked:
            here = on_machine.get(package)
            if here is None and not strict:
                continue
            name, installed = (here.package, here.version) if here else (package, "not installed")
        taken.append(name)
        entry = locked.get(name)
        if entry is None and strict:
            problems.append(f"  {name}: not locked")
            unlocked.append(name)
        elif entry is not None and installed is not None and installed != entry.version:
            problems.append(f"  {name}: locked {entry.version}, installed {installed}")
            installs.append(f"{name}={entry.version}")
    if strict:
        problems += [f"  {name}: locked, but nothing takes it; take its entry out of the lock"
                     for name in locked if name not in taken]
    if not problems:
        return None
    where = "packaging/debian-packages.lock.json"
    consequence = (f"A release is built with exactly the Debian packages {where} names" if strict
                   else f"These programs are not built as a release is, with the Debian packages of {where}")
    # Every package to lock in one command, which makes one package release of them all.
    fixes = [*([f"lock {'it' if len(unlocked) == 1 else 'them'}: {UPDATE_COMMAND} --add {' '.join(unlocked)}"]
               if unlocked else []),
             *([f"install the locked versions: apt-get install --allow-downgrades {' '.join(installs)}"]
               if installs else [])]
    fix = "; ".join(fixes) or "put each right as it says"
    return (f"{consequence}, and here they differ:\n" + "\n".join(problems)
            + f"\nThe lock and this machine differ in {len(problems)}: {fix}")


def check(path: StrPath = LOCK_FILE) -> dict[str, LockedPackage]:
    """Fails, naming each, where a locked package is no longer served or is behind."""
    locked = read_lock(path)
    stale = stale_packages(locked, offered_versions(locked))
    if stale:
        raise ReleaseError(stale_report(stale))
    return locked


def update(lock_path: StrPath = LOCK_FILE, changelog_path: StrPath = facts.CHANGELOG_FILE, added: Iterable[str] = (),
           added_release: str = debian_tools.MACHINE_RELEASE, package: facts.Package | None = None,
           titles: Sequence[str] | None = None, when: float | None = None) -> list[tuple[str, str, str]]:
    """Brings the lock, with the packages added, to the newest versions Debian offers and, where
    any changed, adds the changelog entry of the next package release of package (the project's
    own by default), naming the platforms by their titles (the table's), dated when (now).
    Returns the changes, an added package's old version ""."""
    locked = read_lock(lock_path)
    for name in added:
        if name in locked:
            raise ReleaseError(f"{name} is locked already")
        locked[name] = LockedPackage(name, "", added_release)
    new, changes = updated(locked, offered_versions(locked))
    if not changes:
        return changes
    package = package or facts.read_package(changelog_path=changelog_path)
    newest = facts.read_newest_changelog_entry(package, changelog_path)
    if titles is None:
        titles = [platform.title for platform in facts.read_platforms().values()]
    lines = rebuild_changes(changes, titles, facts.read_libraries())
    Path(lock_path).write_text(lock_text(new), encoding="utf-8")
    package_release.add_entry(changelog_path, package, package_release.next_package_release(newest.version, package),
                              lines, time.time() if when is None else when)
    return changes
