"""What the release adds beside its packages, so that anyone can check and rebuild them, in this
order: its own source archive of the commit; the archive of Debian's packages of the complete
sources of the LGPL libraries inside the programs, at the versions they hold; the record of the
build environment (.buildinfo, in the manner of Debian's); the bill of materials of every other
file; the list of the release's files, which each platform's packing began (release_files.py);
and the checksums of every listed file and of the list (SHA256SUMS, in sha256sum's format). Where
the settings name a signing key: the RPM packages signed, the public key and its fingerprint
beside them, before the bill and the checksums, which cover them; then the checksums' signature,
and the signed apt and RPM repositories of the packages."""

import os
import tempfile
from collections.abc import Iterable, Sequence
from pathlib import Path

import debian.deb822

from . import ReleaseError, StrPath, debian_tools, facts, lock, release_files, repository, sbom, signing
from .commands import run
from .reproducible import pack_folder, source_date_epoch
from .source_tree import committed_tree, source_archive


def lgpl_sources(platform_components: Iterable[Iterable[facts.Component]],
                 locked: dict[str, lock.LockedPackage]) -> list[debian_tools.IndexRecord]:
    """apt's records of Debian's packages of the sources of every LGPL library inside any
    platform's programs, each asked of the Debian release its package is locked from, where
    Debian's archive still publishes them; the notices offer the others in writing."""
    wanted = sorted({(c.upstream, c.upstream_version, locked[c.package].debian if c.package in locked else "")
                     for components in platform_components for c in components if c.is_lgpl})
    records = [debian_tools.source_package(source, version, release) for source, version, release in wanted]
    return [record for record in records if record]


def debian_sources_archive(sources: Sequence[debian_tools.IndexRecord], output: Path, cache_dir: StrPath,
                           epoch: int) -> None:
    """The .tar of Debian's package of each source, below one folder named like the archive."""
    if not sources:
        raise ReleaseError("apt's index holds the source of none of the LGPL libraries inside the programs, which "
                           "the release must carry: run apt-get update, where Debian's archive can be reached.")
    name = Path(output).name.removesuffix(".tar")
    with tempfile.TemporaryDirectory() as work:
        folder = Path(work) / name
        folder.mkdir()
        for record in sources:
            deb = debian_tools.fetch(record, cache_dir, "The release must hold it, as the license of a library built "
                                                        "into the programs asks")
            (folder / deb.name).write_bytes(deb.read_bytes())
        pack_folder(work, name, output, epoch)


def buildinfo(package: facts.Package, commit: str, recorded_packages: Iterable[str], databases: Sequence[Path],
              epoch: int, signing_time: int | None = None) -> str:
    """The .buildinfo, written by python3-debian: the commit, the build architecture, the exact
    version of each recorded Debian package, as dpkg names it, SOURCE_DATE_EPOCH, and the
    signatures' time where it is later."""
    installed = debian_tools.packages_facts(sorted(set(recorded_packages)), databases)
    environment = {"SOURCE_DATE_EPOCH": epoch, **({"RELEASE_SIGNING_TIME": signing_time}
                                                  if signing_time is not None and signing_time != epoch else {})}
    return debian.deb822.Deb822({
        "Format": "1.0", "Source": package.name, "Version": package.package_version, "Source-Commit": commit,
        "Build-Architecture": run("dpkg", "--print-architecture").strip(),
        "Installed-Build-Depends": "".join(f"\n {p.package} (= {p.version})," for p in installed).rstrip(","),
        "Environment": "".join(f'\n {name}="{value}"' for name, value in environment.items())}).dump()


UNSIGNED_NOTE = (f"The release is not signed, and no repository is made: set {signing.KEY_SETTING} (a key of your "
                 f"keyring) or {signing.KEY_FILE_SETTING} (a secret key's file) to sign it.")
NO_ADDRESS_NOTE = f"No repository is made: set {repository.URL_SETTING} to the address it is to be published at."


def key_files(package: facts.Package) -> list[str]:
    """The names of the public key, binary and armoured, and of its fingerprint, in the release."""
    return [f"{package.release}-signing-key.{kind}" for kind in ("gpg", "asc", "fingerprint")]


def finish(packages_dir: StrPath, trees_dir: StrPath, platform_names: Sequence[str], recorded_packages: Sequence[str],
           debian_sources_cache: StrPath, repository_dir: StrPath | None = None) -> None:
    """Writes the files beside the packages that every platform's tree in trees_dir/<platform>
    made in packages_dir, signed where the settings name a key, and then the repositories in
    repository_dir where it is given and the settings name their address. The tree must be the
    commit it has checked out, and nothing else."""
    commit = committed_tree()
    epoch = source_date_epoch()
    signer = signing.from_settings(epoch)
    if signer is None:
        print(UNSIGNED_NOTE, flush=True)
        if repository_dir:
            repository.remove(repository_dir, facts.read_package().name)
        _finish(packages_dir, trees_dir, platform_names, recorded_packages, debian_sources_cache, commit, epoch, None,
                None)
        return
    with signer:
        _finish(packages_dir, trees_dir, platform_names, recorded_packages, debian_sources_cache, commit, epoch,
                signer, repository_dir)


def _finish(packages_name: StrPath, trees_name: StrPath, platform_names: Sequence[str],
            recorded_packages: Sequence[str], debian_sources_cache: StrPath, commit: str, epoch: int,
            signer: signing.Signer | None, repository_dir: StrPath | None) -> None:
    package = facts.read_package()
    packages_dir, trees_dir = Path(packages_name), Path(trees_name)
    if not platform_names or not recorded_packages:
        raise ReleaseError("finish needs the platforms and the recorded Debian packages")
    packed = [file for file in release_files.read(packages_dir, package.release) if file.platform is not None]
    unpacked = [name for name in platform_names if not release_files.of(packed, platform=name)]
    if unpacked:
        raise ReleaseError(f"{packages_dir} holds no packages of {' '.join(unpacked)}: make them first (each "
                           "tree's target packages)")
    trees = [trees_dir / name for name in platform_names]
    platforms = [(name, facts.read_components(tree / "bundled_components.tsv"), facts.read_tree_record(tree))
                 for name, tree in zip(platform_names, trees)]

    sources = [f"{package.release}.tar.gz", f"{package.release}-debian-sources.tar"]
    source_archive(packages_dir / sources[0], epoch)
    debian_sources_archive(lgpl_sources((components for _, components, _ in platforms), lock.read_lock()),
                           packages_dir / sources[1], debian_sources_cache, epoch)
    # gpg makes the signatures, rpm (recorded already) puts them into the RPM packages.
    recorded = [*recorded_packages, *([signing.GPG_PACKAGE] if signer else [])]
    buildinfo_text = buildinfo(package, commit, recorded, debian_tools.tree_databases(trees), epoch,
                               signer.time if signer else None)
    buildinfo_name = f"{package.release}.buildinfo"
    (packages_dir / buildinfo_name).write_text(buildinfo_text, encoding="utf-8")

    checksums = packages_dir / release_files.checksums_name(package.release)
    signature = packages_dir / release_files.signature_name(package.release)
    signature.unlink(missing_ok=True)
    keys = sign_packages(package, packages_dir, signer, release_files.of(packed, ["rpm"])) if signer else []
    # Signing changed the RPM packages in place.
    files = [*(file.taken_again(packages_dir) for file in packed),
             *(release_files.made(packages_dir, "sources", name) for name in sources),
             release_files.made(packages_dir, "buildinfo", buildinfo_name),
             *(release_files.made(packages_dir, "key", name) for name in keys)]
    bill_name = f"{package.release}.cdx.json"
    bill = sbom.bill_of_materials(package, files, platforms, buildinfo_text, epoch)
    (packages_dir / bill_name).write_text(bill, encoding="utf-8")
    files.append(release_files.made(packages_dir, "bill-of-materials", bill_name))
    # In place of every earlier entry: a file of an earlier finish that this one does not make goes.
    listed = release_files.replace(packages_dir, package.release, lambda file: True, files)
    checksums.write_text(release_files.checksums_text(packages_dir, package.release, listed), encoding="utf-8")
    if not signer:
        return
    signer.detach_sign(checksums, signature)
    verify(package, packages_dir)
    url = os.environ.get(repository.URL_SETTING, "")
    if repository_dir and url:
        repository.make(package.name, release_files.paths(packages_dir, release_files.of(listed, ["deb", "rpm"])),
                        repository_dir, signer, url, epoch)
        repository.verify(package.name, repository_dir, signer.key.fingerprint)
    elif repository_dir:
        print(NO_ADDRESS_NOTE, flush=True)
        repository.remove(repository_dir, package.name)


def sign_packages(package: facts.Package, packages_dir: Path, signer: signing.Signer,
                  rpms: Sequence[release_files.ReleaseFile]) -> list[str]:
    """The RPM packages signed, and the public key and its fingerprint beside them; returns the
    names of the key's files."""
    signer.sign_rpms(release_files.paths(packages_dir, rpms))
    names = key_files(package)
    binary, armoured, fingerprint = (Path(packages_dir) / name for name in names)
    signer.export(binary)
    signer.export(armoured, armor=True)
    fingerprint.write_text(f"{signer.key.fingerprint}\n", encoding="utf-8")
    return names


def verify(package: facts.Package, packages_name: StrPath) -> str:
    """Fails unless the checksums' signature and every RPM package's are good ones by the key of
    the fingerprint beside them; returns that fingerprint."""
    packages_dir = Path(packages_name)
    binary, armoured, fingerprint_file = (packages_dir / name for name in key_files(package))
    checksums = packages_dir / release_files.checksums_name(package.release)
    signature = packages_dir / release_files.signature_name(package.release)
    for needed in (binary, armoured, fingerprint_file, checksums, signature):
        if not needed.exists():
            raise ReleaseError(f"{needed} is missing: {packages_dir} holds no signed release")
    fingerprint = fingerprint_file.read_text(encoding="utf-8").strip()
    signing.verify_detached(binary, signature, checksums, fingerprint)
    listed = release_files.read(packages_dir, package.release)
    if checksums.read_text(encoding="utf-8") != release_files.checksums_text(packages_dir, package.release, listed):
        raise ReleaseError(f"{checksums} is not of the files {release_files.list_name(package.release)} lists: "
                           "make the release again")
    signing.verify_rpms(armoured, release_files.paths(packages_dir, release_files.of(listed, ["rpm"])))
    return fingerprint
