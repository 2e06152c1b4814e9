"""The reproducibility proof's comparisons: two builds of one commit must have made the same
release files, none of which holds a path either was built in, with a checksum file that names
every other file; and where a build environment differs from the one a release records, by name."""

import filecmp
import json
import shutil
import tempfile
from collections.abc import Iterable
from pathlib import Path

import debian.deb822

from . import ReleaseError, StrPath
from .checksums import release_files, sha256, sha256sums
from .commands import call, run, run_bytes
from .debian_tools import build_environment


def buildinfo_entries(text: str) -> dict[str, str]:
    """Each field of a .buildinfo, each package of its build environment and each variable of
    its environment, as name: value."""
    buildinfo = debian.deb822.BuildInfo(text)
    found = {field: value for field, value in buildinfo.items()
             if field not in ("Installed-Build-Depends", "Environment")}
    found.update(build_environment(text))
    found.update(buildinfo.get_environment())
    return found


def buildinfo_entry(text: str, name: str) -> str:
    """The value of one entry of a .buildinfo, as buildinfo_entries names them."""
    found = buildinfo_entries(text)
    if name not in found:
        raise ReleaseError(f"The .buildinfo records no {name}")
    return found[name]


def buildinfo_json(text: str) -> str:
    """A .buildinfo as JSON, for the checks that run in Node: its fields, its build environment's
    packages, as [name, version] in its order, and its environment's variables."""
    buildinfo = debian.deb822.BuildInfo(text)
    return json.dumps({"fields": {field: value for field, value in buildinfo.items()
                                  if field not in ("Installed-Build-Depends", "Environment")},
                       "packages": build_environment(text), "environment": buildinfo.get_environment()}, indent=2)


def differences(recorded_text: str, here_text: str) -> list[tuple[str, str, str]]:
    """(name, recorded, here) of every entry whose value differs, "(none)" where one lacks it."""
    recorded, here = buildinfo_entries(recorded_text), buildinfo_entries(here_text)
    return [(name, recorded.get(name, "(none)"), here.get(name, "(none)"))
            for name in sorted(recorded.keys() | here.keys()) if recorded.get(name) != here.get(name)]


def _unpack(package: Path, folder: Path) -> None:
    """What a release file unpacks to, its packages' headers too, in folder."""
    folder.mkdir(parents=True)
    name = package.name
    if name.endswith((".tar.gz", ".tgz", ".tar")):
        run("tar", "-xf", package, "-C", folder)
    elif name.endswith(".zip"):
        run("unzip", "-q", package, "-d", folder)
    elif name.endswith(".deb"):
        run("dpkg-deb", "-x", package, folder)
        run("dpkg-deb", "-e", package, folder / "DEBIAN")
    elif name.endswith(".msi"):
        # Its tables, as it stands, and the files of its cabinet.
        shutil.copyfile(package, folder / name)
        run("msiextract", "--directory", folder / "files", package)
    elif name.endswith(".rpm"):
        (folder / "header.xml").write_text(run("rpm", "-qp", "--xml", package), encoding="utf-8")
        run("cpio", "--quiet", "-idm", cwd=folder, input=run_bytes("rpm2cpio", package))
    else:
        shutil.copyfile(package, folder / name)


def _holding(folder: Path, paths: Iterable[Path]) -> list[Path]:
    needles = [str(path).encode() for path in paths]
    return [file for file in sorted(folder.rglob("*"), key=str)
            if file.is_file() and not file.is_symlink() and any(needle in file.read_bytes() for needle in needles)]


def compare(first_name: StrPath, second_name: StrPath) -> list[tuple[str, int, str]]:
    """Fails unless the release files in first and second are the same bytes, none holds either
    folder's path (each build's tree is the folder two levels above its release), and the
    checksum file holds every other file's checksum. Returns the files with sizes and checksums."""
    first, second = Path(first_name).resolve(), Path(second_name).resolve()
    names = release_files(first)
    if not names:
        raise ReleaseError(f"{first} holds no release: make it first with cmake --workflow --preset packages")
    second_names = release_files(second)
    differing = sorted(set(names) ^ set(second_names))
    differing += [name for name in sorted(set(names) & set(second_names))
                  if not filecmp.cmp(first / name, second / name, shallow=False)]
    if differing:
        if shutil.which("diffoscope"):
            shown = call("diffoscope", first, second)
            print(shown.out, shown.err, sep="", flush=True)
        raise ReleaseError("The two builds made different release files: " + ", ".join(differing))

    with tempfile.TemporaryDirectory() as work:
        for name in names:
            _unpack(first / name, Path(work) / name)
        holding = _holding(Path(work), [first.parents[1], second.parents[1]])
        if holding:
            raise ReleaseError("These files hold the path they were built in: "
                               + ", ".join(str(Path(file).relative_to(work)) for file in holding))

    checksums = [name for name in names if name.endswith("-SHA256SUMS")]
    if len(checksums) != 1:
        raise ReleaseError(f"{first} must hold one checksum file, and holds {len(checksums)}")
    # The checksums' signature, of a signed release, is made of them, after them.
    taken = {name: sha256(first / name) for name in names}
    expected = sha256sums(first, [name for name in names if name not in (checksums[0], f"{checksums[0]}.sig")], taken)
    if (first / checksums[0]).read_text(encoding="utf-8") != expected:
        raise ReleaseError(f"{checksums[0]} does not hold the checksum of every other file.")
    return [(name, (first / name).stat().st_size, taken[name]) for name in names]
