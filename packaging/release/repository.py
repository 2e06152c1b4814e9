"""The signed apt and RPM repositories of a release's packages, in one folder that any static
web host publishes as it is, at the address RELEASE_REPOSITORY_URL names:

    NAME.gpg, NAME.asc       the public key, binary (apt's Signed-By) and armoured (rpm's gpgkey)
    NAME.sources             apt's source, deb822, whose Signed-By names the key where the README puts it
    NAME.repo                dnf's, with gpgcheck and repo_gpgcheck
    debian/dists/stable/     Release, InRelease, Release.gpg, main/binary-ARCH/Packages
    debian/pool/main/        the .deb files
    rpm/                     the signed .rpm files, repodata/ with repomd.xml and repomd.xml.asc

Every package in it is a copy of the release's, byte for byte. Debian's tools make the indexes
(apt-ftparchive, createrepo_c), every time in them fixed to the release's."""

import os
import re
import shutil
import time
from collections.abc import Iterable, Sequence
from pathlib import Path
from urllib.parse import urlsplit

import debian.deb822

from . import ReleaseError, StrPath, facts, release_files, signing
from .commands import run
from .reproducible import entries, set_times, source_date_epoch

URL_SETTING = "RELEASE_REPOSITORY_URL"
SUITE = "stable"
COMPONENT = "main"
# Where the README's commands put the key on a Debian system.
APT_KEY_PATH = "/etc/apt/keyrings/{name}.gpg"


def published_url(url: str) -> str:
    """The address without a trailing /; an http or https one of nothing but a URL's characters,
    since it is written into the sources apt and dnf read."""
    parts = urlsplit(url)
    if (parts.scheme not in ("http", "https") or not parts.netloc or parts.query or parts.fragment
            or not re.fullmatch(r"[A-Za-z0-9._~:/%@!$&'()*+,;=-]+", url)):
        raise ReleaseError(f"{URL_SETTING}={url!r} is no address to publish the repositories at: give an http:// "
                           "or https:// address, such as https://example.org/kantweg-senkweg")
    return url.rstrip("/")


def _release_date(epoch: int) -> str:
    return time.strftime("%a, %d %b %Y %H:%M:%S UTC", time.gmtime(epoch))


def _architecture(deb: Path) -> str:
    return run("dpkg-deb", "--field", deb, "Architecture").strip()


def _apt_repository(folder: Path, name: str, debs: Sequence[Path], signer: signing.Signer, epoch: int) -> list[str]:
    pool = folder / "pool" / COMPONENT
    pool.mkdir(parents=True)
    for deb in debs:
        shutil.copyfile(deb, pool / deb.name)
    architectures = sorted({_architecture(deb) for deb in debs})
    dist = folder / "dists" / SUITE
    for architecture in architectures:
        index = dist / COMPONENT / f"binary-{architecture}"
        index.mkdir(parents=True)
        packages = run("apt-ftparchive", "--arch", architecture, "packages", Path("pool") / COMPONENT, cwd=folder)
        (index / "Packages").write_text(packages, encoding="utf-8")
    settings = {"Origin": name, "Label": name, "Suite": SUITE, "Codename": SUITE,
                "Architectures": " ".join(architectures), "Components": COMPONENT, "Date": _release_date(epoch)}
    options = [f"-oAPT::FTPArchive::Release::{name}={value}" for name, value in settings.items()]
    # apt-ftparchive lists every file below the folder, so the Release is written after it looked.
    release = run("apt-ftparchive", *options, "release", ".", cwd=dist)
    (dist / "Release").write_text(release, encoding="utf-8")
    signer.clear_sign(dist / "Release", dist / "InRelease")
    signer.detach_sign(dist / "Release", dist / "Release.gpg", armor=True)
    return architectures


def _rpm_index(folder: Path, signer: signing.Signer, epoch: int) -> None:
    """The RPM index of the packages in folder, made anew, every time in it epoch, and signed."""
    shutil.rmtree(folder / "repodata", ignore_errors=True)
    set_times(folder, epoch)
    run("createrepo_c", "--quiet", "--no-database", "--revision", str(epoch), "--set-timestamp-to-revision",
        folder)
    signer.detach_sign(folder / "repodata" / "repomd.xml", folder / "repodata" / "repomd.xml.asc", armor=True)


def _rpm_repository(folder: Path, rpms: Sequence[Path], signer: signing.Signer, epoch: int) -> None:
    folder.mkdir()
    for rpm in rpms:
        shutil.copyfile(rpm, folder / rpm.name)
    _rpm_index(folder, signer, epoch)


def _apt_source(name: str, url: str, fingerprint: str, architectures: Iterable[str]) -> str:
    """apt's source, deb822, written by python3-debian below a comment that says whose it is."""
    source = debian.deb822.Deb822({"Types": "deb", "URIs": f"{url}/debian", "Suites": SUITE, "Components": COMPONENT,
                                   "Signed-By": APT_KEY_PATH.format(name=name)})
    return f"# {name}'s Debian packages ({', '.join(architectures)}), signed by the key {fingerprint}\n{source.dump()}"


def _dnf_repository(name: str, url: str, fingerprint: str) -> str:
    return (f"# {name}'s RPM packages, signed by the key {fingerprint}\n"
            f"[{name}]\nname={name}\nbaseurl={url}/rpm\nenabled=1\ngpgcheck=1\nrepo_gpgcheck=1\n"
            f"gpgkey={url}/{name}.asc\n")


def remove(folder_name: StrPath, name: str) -> None:
    """Takes away an earlier repository in folder; a folder that holds other files is not touched."""
    folder = Path(folder_name)
    if folder.exists():
        if any(folder.iterdir()) and not (folder / f"{name}.gpg").exists():
            raise ReleaseError(f"{folder} holds files of no repository of {name}: give an empty folder or a new one")
        shutil.rmtree(folder)


def make(name: str, packages: Iterable[Path], folder_name: StrPath, signer: signing.Signer, given_url: str,
         epoch: int) -> None:
    """The repositories of packages (.deb and already signed .rpm files) in folder, signed by signer."""
    folder = Path(folder_name).resolve()
    url = published_url(given_url)
    debs = sorted(path for path in packages if path.name.endswith(".deb"))
    rpms = sorted(path for path in packages if path.name.endswith(".rpm"))
    if not debs and not rpms:
        raise ReleaseError("The release holds no Debian or RPM package to make a repository of")
    remove(folder, name)
    folder.mkdir(parents=True)
    signer.export(folder / f"{name}.gpg")
    signer.export(folder / f"{name}.asc", armor=True)
    architectures = _apt_repository(folder / "debian", name, debs, signer, epoch) if debs else []
    if rpms:
        _rpm_repository(folder / "rpm", rpms, signer, epoch)
    if debs:
        (folder / f"{name}.sources").write_text(_apt_source(name, url, signer.key.fingerprint, architectures),
                                                encoding="utf-8")
    if rpms:
        (folder / f"{name}.repo").write_text(_dnf_repository(name, url, signer.key.fingerprint), encoding="utf-8")
    for entry in entries(folder):
        entry.chmod(0o755 if entry.is_dir() else 0o644)
    set_times(folder, epoch)


def _settings_signer(epoch: int, url_needed: bool) -> signing.Signer:
    """The settings' Signer, where they name a key (and the repositories' address, where it is needed)."""
    signer = signing.from_settings(epoch)
    if signer is None or (url_needed and not os.environ.get(URL_SETTING, "")):
        raise ReleaseError(f"Signed repositories need a key{' and their address' if url_needed else ''}: set "
                           f"{signing.KEY_SETTING} or {signing.KEY_FILE_SETTING}"
                           + (f", and {URL_SETTING}" if url_needed else ""))
    return signer


def renew_signed_rpm_index(folder_name: StrPath) -> None:
    """The RPM index of a repository that make made, made again of its RPM packages as they are
    now, whatever their signatures, and signed by the settings' key as the release signs it: so
    that a check can show that dnf refuses a package changed or signed otherwise, however fresh
    its index."""
    folder = Path(folder_name) / "rpm"
    if not (folder / "repodata" / "repomd.xml").is_file():
        raise ReleaseError(f"{folder_name} holds no RPM repository (rpm/repodata/repomd.xml): name the folder "
                           "make_release.py repository or the release made")
    epoch = source_date_epoch()
    with _settings_signer(epoch, url_needed=False) as signer:
        _rpm_index(folder, signer, epoch)


def make_signed(packages_dir: StrPath, folder: StrPath) -> None:
    """The RPM packages of the release's list in packages_dir signed in place, and the
    repositories of its packages in folder, by the settings' key, at their address; without
    either, an error that says so. The list, and the checksums where there are any, follow."""
    epoch = source_date_epoch()
    signer = _settings_signer(epoch, url_needed=True)
    url = os.environ[URL_SETTING]
    package = facts.read_package()
    listed = release_files.read(packages_dir, package.release)
    with signer:
        rpms = release_files.of(listed, ["rpm"])
        signer.sign_rpms(release_files.paths(packages_dir, rpms))
        listed = release_files.replace(packages_dir, package.release, lambda file: file.kind == "rpm",
                                       [file.taken_again(packages_dir) for file in rpms])
        checksums = Path(packages_dir) / release_files.checksums_name(package.release)
        if checksums.exists():
            checksums.write_text(release_files.checksums_text(packages_dir, package.release, listed),
                                 encoding="utf-8")
            signature = Path(packages_dir) / release_files.signature_name(package.release)
            if signature.exists():
                signature.unlink()
                signer.detach_sign(checksums, signature)
        make(package.name, release_files.paths(packages_dir, release_files.of(listed, ["deb", "rpm"])), folder,
             signer, url, epoch)
        verify(package.name, folder, signer.key.fingerprint)


def verify(name: str, folder_name: StrPath, fingerprint: str) -> None:
    """Fails unless every signature in the repositories is a good one by the key of fingerprint,
    the one they hold, and InRelease signs the Release beside it."""
    folder = Path(folder_name)
    key = folder / f"{name}.gpg"
    dist = folder / "debian" / "dists" / SUITE
    if (folder / "debian").exists():
        signing.verify_detached(key, dist / "InRelease", None, fingerprint)
        signed = run("gpgv", "--keyring", key.resolve(), "--output", "-", dist / "InRelease")
        if signed != (dist / "Release").read_text(encoding="utf-8"):
            raise ReleaseError(f"{dist / 'InRelease'} does not sign the Release beside it")
        signing.verify_detached(key, dist / "Release.gpg", dist / "Release", fingerprint)
    if (folder / "rpm").exists():
        repodata = folder / "rpm" / "repodata"
        signing.verify_detached(key, repodata / "repomd.xml.asc", repodata / "repomd.xml", fingerprint)
        signing.verify_rpms(folder / f"{name}.asc", sorted((folder / "rpm").glob("*.rpm")))
