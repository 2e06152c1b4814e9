"""What Debian's own tools say of the packages the release holds or records: dpkg, for a
package installed on this machine or into a release tree's own root (which has its own dpkg
database), and apt's signed index, for a package the release fetches; and the one way a package
is fetched: checked against that index and kept in the user's cache, so that only the first
build needs the network.

A Debian release is named by its codename. Debian 12, this machine's own, is asked through the
machine's apt configuration; another one through a configuration of the tree's own, its sources
in packaging/apt/CODENAME/, its index and cache in the user's cache, so that the machine's
configuration stays as it is."""

import contextlib
import dataclasses
import fcntl
import os
import shutil
import sys
import tempfile
from collections.abc import Iterable, Iterator, Sequence
from pathlib import Path

import apt_pkg
import debian.deb822

from . import ReleaseError, StrPath, facts
from .checksums import sha256
from .commands import Result, call, run

# Where a release tree keeps the packages its build installed into a root of its own instead of
# on this machine (TREE_ROOT), with dpkg's database for them and dpkg's log.
TREE_PACKAGES = Path("debian-packages")
TREE_ROOT = TREE_PACKAGES / "root"
TREE_DATABASE = TREE_ROOT / "var" / "lib" / "dpkg"
_QUERY_FIELDS = ("db:Status-Status", "binary:Package", "Architecture", "Version", "source:Package", "source:Version",
                 "Built-Using")
_QUERY_FORMAT = "\t".join(f"${{{field}}}" for field in _QUERY_FIELDS) + "\n"


@dataclasses.dataclass(frozen=True)
class PackageFacts:
    """A package as dpkg names it (NAME:ARCH where it is of several architectures), its version,
    its source package and the source's version, its Built-Using, and its copyright file."""
    package: str
    version: str
    source: str
    source_version: str
    built_using: str
    copyright: Path


def tree_databases(trees: Iterable[StrPath]) -> list[Path]:
    """The dpkg databases of the trees that have one."""
    return [Path(tree) / TREE_DATABASE for tree in trees if (Path(tree) / TREE_DATABASE).is_dir()]


def _root(database: Path | None) -> Path:
    """The root whose files a dpkg database names: a tree's, or this machine's."""
    return database.parents[2] if database else Path("/")


def installed_facts_of(names: Sequence[str], database: Path | None = None) -> dict[str, PackageFacts]:
    """What dpkg knows of each package NAME or NAME:ARCH installed on this machine, or in the
    tree's root whose database is given, by one query; a package it has not installed is left
    out. A NAME of several architectures is the first that dpkg lists."""
    if not names:
        return {}
    result = call("dpkg-query", *([f"--admindir={database}"] if database else []), "-W", f"-f={_QUERY_FORMAT}",
                  *names)
    found: dict[str, PackageFacts] = {}
    for line in result.out.splitlines():
        status, package, architecture, version, source, source_version, built_using = line.split("\t")
        if status != "installed":
            continue
        package_name = package.split(":")[0]
        copyright = _root(database) / "usr" / "share" / "doc" / package_name / "copyright"
        for name in names:
            asked, _, asked_architecture = name.partition(":")
            if name not in found and asked == package_name and asked_architecture in ("", architecture):
                found[name] = PackageFacts(package, version, source, source_version, built_using, copyright)
    return found


def packages_facts(names: Sequence[str], databases: Sequence[Path] = ()) -> list[PackageFacts]:
    """What dpkg knows of each package NAME or NAME:ARCH: first in the trees' databases, then on
    this machine, by one query of each."""
    found: dict[str, PackageFacts] = {}
    for database in [*databases, None]:
        found |= installed_facts_of([name for name in names if name not in found], database)
    missing = [name for name in names if name not in found]
    if missing:
        where = ", ".join(str(database) for database in databases)
        named = " ".join(missing)
        what = f"package {named} is" if len(missing) == 1 else f"packages {named} are"
        raise ReleaseError(f"The Debian {what} not installed{f' nor unpacked in {where}' if where else ''}: "
                           f"install {'it' if len(missing) == 1 else 'them'}, apt-get install {named}")
    return [found[name] for name in names]


def package_facts(name: str, databases: Sequence[Path] = ()) -> PackageFacts:
    """packages_facts, for one package."""
    return packages_facts([name], databases)[0]


def file_owners(files: Iterable[Path], databases: Sequence[Path] = ()) -> dict[Path, str]:
    """The Debian package of each file (an absolute path, as its real path): by the database of
    the tree whose root holds it, else by this machine's. Fails where dpkg knows none."""
    owners: dict[Path, str] = {}
    remaining = list(files)
    for database in [*databases, None]:
        root = _root(database)
        # A tree's database names its files by their place below its root.
        asked = {Path("/", file.relative_to(root)): file for file in remaining if file.is_relative_to(root)}
        if not asked:
            continue
        result = call("dpkg-query", *([f"--admindir={database}"] if database else []), "-S", *asked)
        for line in result.out.splitlines():
            packages, _, path = line.partition(": ")
            if Path(path) in asked:
                owners[asked[Path(path)]] = packages.split(", ")[0]
        remaining = [file for file in remaining if file not in owners]
    if remaining:
        raise ReleaseError("dpkg names no package for some of " + " ".join(str(file) for file in remaining))
    return owners


def install_into_tree(tree: StrPath, debs: Sequence[Path]) -> None:
    """Has dpkg install the .debs into a fresh root of the tree, whose database starts empty and
    then knows their architectures and them alone. Their dependencies, which static programs do
    without (the shared C library and the tools around it), are not installed; nor could a
    maintainer script run in a root without a shell: dpkg fails on a package that has one."""
    folder, root = Path(tree) / TREE_PACKAGES, Path(tree) / TREE_ROOT
    shutil.rmtree(folder, ignore_errors=True)
    for part in ("info", "updates"):
        (root / "var" / "lib" / "dpkg" / part).mkdir(parents=True)
    (root / "var" / "lib" / "dpkg" / "status").touch()
    # dpkg logs to the machine's log unless told otherwise.
    dpkg = ["dpkg", f"--root={root}", f"--log={folder / 'dpkg.log'}"]
    architectures = sorted({run("dpkg-deb", "--field", deb, "Architecture").strip() for deb in debs} - {"all"})
    for architecture in architectures:
        run(*dpkg, "--add-architecture", architecture)
    # The root is the tree's, not the machine's: so a user who is not root may install into it;
    # the tools a maintainer script would need need not be on PATH; and whatever paths the
    # machine's dpkg configuration leaves out of its own installs are all installed.
    result = call(*dpkg, "--force-depends", "--force-not-root", "--force-bad-path", "--path-include=*", "--install",
                  *debs)
    if result.status != 0:
        raise ReleaseError(f"{result.out}{result.err}dpkg could not install {' '.join(map(str, debs))} into {root}")


APT_SOURCES_DIR = facts.SOURCE_DIR / "packaging" / "apt"
# The suites of a Debian release that the lock follows: its own, its updates and its security suite.
_SUITES = ("", "-updates", "-security")


def cache_dir() -> Path:
    """Where Debian's files fetched for the project are kept, outside any tree."""
    base = os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache"
    return Path(base) / "kantweg-senkweg"


# The Debian release of the machines that make the release, whose own apt is asked of it.
MACHINE_RELEASE = "bookworm"


def other_release(release: str) -> bool:
    """Whether the Debian release is one the tree configures, not the machine's own."""
    return bool(release) and (APT_SOURCES_DIR / release).is_dir()


def check_release(release: str) -> None:
    """Fails unless the Debian release is the machine's or one the tree configures."""
    if release != MACHINE_RELEASE and not other_release(release):
        known = sorted(entry.name for entry in APT_SOURCES_DIR.iterdir() if entry.is_dir())
        raise ReleaseError(f"Debian {release!r} is neither this machine's release nor one packaging/apt/ configures: "
                           f"name one of {' '.join([MACHINE_RELEASE, *known])}")


def _apt_state(release: str) -> Path:
    """Where the user's cache keeps what apt keeps of the release."""
    return cache_dir() / "apt" / (release if other_release(release) else "machine")


def _apt_settings(release: str) -> list[tuple[str, str]]:
    """apt's settings that ask the Debian release by codename: for another release its sources,
    index and cache; for both, the files in which apt keeps the index it has read, which it writes
    whole and makes anew once the index changes, so that each query does not read the whole index
    again (Debian's container images keep none)."""
    state = _apt_state(release)
    index_cache = [("Dir::Cache::pkgcache", f"{state}/pkgcache.bin"),
                   ("Dir::Cache::srcpkgcache", f"{state}/srcpkgcache.bin")]
    if not other_release(release):
        return index_cache
    return [("Dir::Etc::SourceList", "/dev/null"), ("Dir::Etc::SourceParts", str(APT_SOURCES_DIR / release)),
            ("Dir::State::Lists", f"{state}/lists"), ("Dir::State::status", f"{state}/status"),
            ("Dir::Cache", f"{state}/cache"), *index_cache]


def apt_options(release: str) -> list[str]:
    """The settings as options of apt's commands."""
    return [part for key, value in _apt_settings(release) for part in ("-o", f"{key}={value}")]


def _apt(tool: str, release: str, *arguments: str, cwd: StrPath | None = None) -> Result:
    """One of apt's commands, asking the release, with the folder for its cache made first."""
    _apt_state(release).mkdir(parents=True, exist_ok=True)
    return call(tool, *apt_options(release), *arguments, cwd=cwd)


def index_read(release: str) -> bool:
    """Whether the index of a release the tree configures was read once."""
    return (_apt_state(release) / "lists" / "lock").exists()


def update_index(release: str) -> None:
    """Refreshes the index of a release the tree configures (apt-get update with its options);
    the machine's own is as fresh as its last apt-get update."""
    if not other_release(release):
        return
    state = _apt_state(release)
    for folder in (state / "lists" / "partial", state / "cache" / "archives" / "partial"):
        folder.mkdir(parents=True, exist_ok=True)
    (state / "status").touch()
    # apt gives up at once where another apt-get update holds the index, as builds side by side
    # would: they take turns by a lock of their own.
    with open(state / "update.lock", "w") as turn:
        fcntl.flock(turn, fcntl.LOCK_EX)
        result = _apt("apt-get", release, "-q", "update")
    if result.status != 0:
        raise ReleaseError(f"{result.out}{result.err}apt-get update of Debian {release}'s signed index failed: "
                           "Debian's archive must be reachable, and /usr/share/keyrings/debian-archive-keyring.gpg "
                           f"must hold {release}'s keys (apt-get install debian-archive-keyring)")


@contextlib.contextmanager
def _apt_cache(release: str) -> Iterator[apt_pkg.Cache]:
    """apt's cache of the Debian release's index, by python3-apt. Its settings are the process's
    own, and are put back as they were."""
    apt_pkg.init_config()
    apt_pkg.init_system()
    _apt_state(release).mkdir(parents=True, exist_ok=True)
    settings = _apt_settings(release)
    saved = [(key, apt_pkg.config.find(key)) for key, _ in settings]
    for key, value in settings:
        apt_pkg.config.set(key, value)
    try:
        yield apt_pkg.Cache(progress=None)
    except apt_pkg.Error as error:
        raise ReleaseError(f"apt could not read its index of Debian {release}: {error}") from error
    finally:
        for key, value in saved:
            apt_pkg.config.set(key, value)


def served_versions(versions: Iterable[tuple[str, Iterable[str]]], release: str) -> list[str]:
    """Of a package's versions, each with the codenames of the suites that serve it, those that
    the suites of the Debian release serve, each once: not backports', nor another project's."""
    suites = {f"{release}{suite}" for suite in _SUITES}
    served: list[str] = []
    for version, codenames in versions:
        if suites & set(codenames) and version not in served:
            served.append(version)
    return served


def offered_versions(names: Sequence[str], release: str) -> dict[str, list[str]]:
    """The versions of each package (NAME, NAME:ARCH, or NAME:all of a package of all
    architectures) that the suites of the Debian release serve now, as apt's cache has them."""
    offered: dict[str, list[str]] = {}
    with _apt_cache(release) as cache:
        for name in names:
            # apt names a package of all architectures by the machine's own.
            asked = name.removesuffix(":all")
            versions = cache[asked].version_list if asked in cache else []
            offered[name] = served_versions(
                ((version.ver_str, [file.codename for file, _ in version.file_list]) for version in versions), release)
    return offered


@dataclasses.dataclass(frozen=True)
class IndexRecord:
    """What apt's signed index says of one version of a package: its version, the SHA-256 of its
    .deb and the .deb's file name."""
    wanted: str
    version: str
    sha256: str
    file_name: str
    release: str


def index_record(wanted: str, release: str = "") -> IndexRecord | None:
    """apt's record of WANTED (NAME, NAME:ARCH or NAME=VERSION) in the index of the Debian
    release (the machine's own where ""), or None where its index has none."""
    # A version asked for is one record. --no-all-versions, which otherwise picks the candidate,
    # has apt weigh every package's candidate first: a second each time.
    result = _apt("apt-cache", release, "show", *([] if "=" in wanted else ["--no-all-versions"]), wanted)
    if result.status != 0 or not result.out.strip():
        return None
    record = debian.deb822.Deb822(result.out)
    if "Version" not in record or "SHA256" not in record or "Filename" not in record:
        raise ReleaseError(f"apt-cache show {wanted} gave a record without Version, SHA256 or Filename")
    return IndexRecord(wanted, record["Version"], record["SHA256"], Path(record["Filename"]).name, release)


def source_package(source: str, version: str, release: str = "") -> IndexRecord | None:
    """apt's record of Debian's package of the complete source of SOURCE at VERSION (glibc-source
    holds glibc's) in the Debian release, or None where its archive no longer publishes it."""
    return index_record(f"{source}-source={version}", release)


def fetch(record: IndexRecord, cache: StrPath, why: str) -> Path:
    """The .deb of the record in cache_dir, fetched by apt-get download unless the cache has it
    with the checksum of apt's index. Where it cannot be fetched, says why it is needed and what to do."""
    cache_dir = Path(cache)
    cached = cache_dir / record.file_name
    if cached.exists() and sha256(cached) == record.sha256:
        return cached
    print(f"Fetching {record.wanted}", file=sys.stderr, flush=True)
    with tempfile.TemporaryDirectory() as work:
        # apt fetches as its own user where it can, who must be able to write the folder.
        if os.geteuid() == 0:
            try:
                shutil.chown(work, user="_apt")
            except LookupError:
                pass
        result = _apt("apt-get", record.release, "-q", "download", record.wanted, cwd=work)
        fetched = Path(work) / record.file_name
        if result.status != 0 or not fetched.exists() or sha256(fetched) != record.sha256:
            raise ReleaseError(f"{result.out}{result.err}{record.wanted} could not be fetched. {why}: fetch it "
                               "once where Debian's archive can be reached, or put "
                               f"{record.file_name} into {cache_dir}, where every later build finds it without "
                               "the network.")
        cache_dir.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(fetched, cached)
    return cached


def build_environment(buildinfo: str) -> list[tuple[str, str]]:
    """The Debian packages of a .buildinfo's build environment, as dpkg names them, with their
    versions, in its order."""
    packages = []
    for alternatives in debian.deb822.BuildInfo(buildinfo).relations["installed-build-depends"] or []:
        for relation in alternatives:
            version = relation.get("version")
            if not version or version[0] != "=":
                raise ReleaseError(f"The .buildinfo records {relation['name']} at no exact version")
            qualifier = relation.get("archqual")
            packages.append((f"{relation['name']}:{qualifier}" if qualifier else relation["name"], version[1]))
    return packages
