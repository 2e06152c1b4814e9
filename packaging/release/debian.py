"""What Debian's own tools say of the packages the release holds or records: dpkg, for a
package installed on this machine or into a release tree's own root (which has its own dpkg
database), and apt's signed index, for a package the release fetches; and the one way a package
is fetched: checked against that index and kept in the user's cache, so that only the first
build needs the network."""

import dataclasses
import hashlib
import os
import shutil
import subprocess
import tempfile
from pathlib import Path

import debian.deb822

from . import ReleaseError

# Where a release tree keeps the packages its build installed into a root of its own instead of
# on this machine, with dpkg's database for them.
TREE_DATABASE = Path("debian-packages", "root", "var", "lib", "dpkg")
_QUERY_FORMAT = "${db:Status-Status}\t${binary:Package}\t${Version}\t${source:Package}\t${source:Version}\n"


@dataclasses.dataclass(frozen=True)
class PackageFacts:
    """A package as dpkg names it (NAME:ARCH where it is of several architectures), its version,
    and its source package and the source's version."""
    package: str
    version: str
    source: str
    source_version: str


def tree_databases(trees):
    """The dpkg databases of the trees that have one."""
    return [Path(tree) / TREE_DATABASE for tree in trees if (Path(tree) / TREE_DATABASE).is_dir()]


def package_facts(name, databases=()):
    """What dpkg knows of the package NAME or NAME:ARCH: first in the trees' databases, where it
    may be unpacked only, then on this machine, where it must be installed."""
    for database in [*databases, None]:
        options = [f"--admindir={database}"] if database else []
        result = subprocess.run(["dpkg-query", *options, "-W", f"-f={_QUERY_FORMAT}", name],
                                capture_output=True, text=True, check=False)
        states = ("installed", "unpacked") if database else ("installed",)
        for line in result.stdout.splitlines():
            status, package, version, source, source_version = line.split("\t")
            if status in states:
                return PackageFacts(package, version, source, source_version)
    where = ", ".join(str(database) for database in databases)
    raise ReleaseError(f"The Debian package {name} is not installed{f' nor unpacked in {where}' if where else ''}: "
                       f"install it, apt-get install {name}")


@dataclasses.dataclass(frozen=True)
class IndexRecord:
    """What apt's signed index says of one version of a package: its version, the SHA-256 of its
    .deb and the .deb's file name."""
    wanted: str
    version: str
    sha256: str
    file_name: str


def index_record(wanted):
    """apt's record of WANTED (NAME, NAME:ARCH or NAME=VERSION), or None where its index has none."""
    result = subprocess.run(["apt-cache", "show", "--no-all-versions", wanted],
                            capture_output=True, text=True, check=False)
    if result.returncode != 0 or not result.stdout.strip():
        return None
    record = debian.deb822.Deb822(result.stdout)
    if "Version" not in record or "SHA256" not in record or "Filename" not in record:
        raise ReleaseError(f"apt-cache show {wanted} gave a record without Version, SHA256 or Filename")
    return IndexRecord(wanted, record["Version"], record["SHA256"], Path(record["Filename"]).name)


def source_package(source, version):
    """apt's record of Debian's package of the complete source of SOURCE at VERSION (glibc-source
    holds glibc's), or None where Debian's archive no longer publishes it."""
    return index_record(f"{source}-source={version}")


def _sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def fetch(record, cache_dir, why):
    """The .deb of the record in cache_dir, fetched by apt-get download unless the cache has it
    with the checksum of apt's index. Where it cannot be fetched, says why it is needed and what to do."""
    cache_dir = Path(cache_dir)
    cached = cache_dir / record.file_name
    if cached.exists() and _sha256(cached) == record.sha256:
        return cached
    print(f"Fetching {record.wanted}", flush=True)
    with tempfile.TemporaryDirectory() as work:
        # apt fetches as its own user where it can, who must be able to write the folder.
        if os.geteuid() == 0:
            try:
                shutil.chown(work, user="_apt")
            except LookupError:
                pass
        result = subprocess.run(["apt-get", "-q", "download", record.wanted], cwd=work,
                                capture_output=True, text=True, check=False)
        fetched = Path(work) / record.file_name
        if result.returncode != 0 or not fetched.exists() or _sha256(fetched) != record.sha256:
            raise ReleaseError(f"{result.stdout}{result.stderr}{record.wanted} could not be fetched. {why}: fetch it "
                               "once where Debian's archive can be reached, or put "
                               f"{record.file_name} into {cache_dir}, where every later build finds it without "
                               "the network.")
        cache_dir.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(fetched, cached)
    return cached
