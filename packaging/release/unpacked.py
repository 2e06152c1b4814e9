"""The C library a cross build links against where multiarch cannot hold it (at an older version
than Debian 12's other architectures have, or from another Debian release): the packages its
platform's entry unpacks, each at the version packaging/debian-packages.lock.json locks, fetched
once, checked against apt's signed index of its Debian release and kept in the user's cache, and
installed by dpkg into the build tree's own root, whose dpkg database then knows them."""

import sys
from collections.abc import Sequence
from pathlib import Path

from . import ReleaseError, StrPath, debian_tools, lock


def _locked(packages: Sequence[str], why: str) -> dict[str, lock.LockedPackage]:
    locked = lock.read_lock()
    unlocked = [package for package in packages if package not in locked]
    if unlocked:
        raise ReleaseError(f"{lock.LOCK_FILE.name} does not lock {' '.join(unlocked)}, which {why}: "
                           f"{lock.UPDATE_COMMAND} --add {' '.join(unlocked)}")
    return {package: locked[package] for package in packages}


def _record(entry: lock.LockedPackage, wanted: str) -> debian_tools.IndexRecord | None:
    """apt's record of wanted in the index of the entry's Debian release, read first where the
    release is one of the tree's own whose index was never read."""
    if debian_tools.other_release(entry.debian) and not debian_tools.index_read(entry.debian):
        debian_tools.update_index(entry.debian)
    return debian_tools.index_record(wanted, entry.debian)


def fetchable(packages: Sequence[str]) -> list[str]:
    """Those of the packages that apt's index of the Debian release each is locked from lacks:
    apt has no index of its architecture there, or the lock does not name it."""
    locked = lock.read_lock()
    return [package for package in packages
            if package not in locked or _record(locked[package], package) is None]


def unpack(tree: StrPath, packages: Sequence[str], why: str) -> Path:
    """The tree's root, with the packages installed into it at their locked versions, unless its
    database has them at those versions already; why says what the packages are for."""
    locked = _locked(packages, why)
    database = Path(tree) / debian_tools.TREE_DATABASE
    installed = debian_tools.installed_facts_of(packages, database) if database.is_dir() else {}
    if all(package in installed and installed[package].version == locked[package].version for package in packages):
        return Path(tree) / debian_tools.TREE_ROOT
    debs = []
    for package, entry in locked.items():
        wanted = f"{package}={entry.version}"
        record = _record(entry, wanted)
        if record is None:
            architecture = package.partition(":")[2]
            raise ReleaseError(f"apt's index of Debian {entry.debian} has no {wanted}, which the lock names and "
                               f"{why}: Debian no longer serves it, or apt has no index of its architecture "
                               f"(dpkg --add-architecture {architecture} && apt-get update). Bring the lock up to "
                               f"date: {lock.UPDATE_COMMAND}")
        debs.append(debian_tools.fetch(record, debian_tools.cache_dir() / "debian-packages", why[:1].upper() + why[1:]))
    debian_tools.install_into_tree(tree, debs)
    for package, entry in locked.items():
        print(f"Installed {package} {entry.version} into {Path(tree) / debian_tools.TREE_ROOT}", file=sys.stderr,
              flush=True)
    return Path(tree) / debian_tools.TREE_ROOT
