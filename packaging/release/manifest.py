"""What the release adds beside its packages, so that anyone can check and rebuild them, in this
order: its own source archive of the commit; the archive of Debian's packages of the complete
sources of the LGPL libraries inside the programs, at the versions they hold; the record of the
build environment (.buildinfo, in the manner of Debian's); the bill of materials of every other
file; and the checksums of every file (SHA256SUMS, in sha256sum's format). Where the settings name
a signing key: the RPM packages signed, the public key and its fingerprint beside them, before
the bill and the checksums, which cover them; then the checksums' signature, and the signed apt
and RPM repositories of the packages."""

import os
import tempfile
from collections.abc import Iterable, Sequence
from pathlib import Path

from . import ReleaseError, StrPath, debian_tools, facts, lock, repository, sbom, signing
from .checksums import release_files, sha256sums
from .commands import call, run, run_bytes
from .reproducible import pack_folder, source_date_epoch


def source_archive(output: Path, epoch: int) -> None:
    """NAME.tar.gz of the commit checked out: every file of it as a checkout with no settings of
    its own has it, below one folder NAME/. Changes not committed are not in it."""
    name = Path(output).name.removesuffix(".tar.gz")
    if call("git", "-C", facts.SOURCE_DIR, "rev-parse", "--verify", "--quiet", "HEAD^{commit}").status != 0:
        raise ReleaseError(f"The source archive is made of a git commit, and {facts.SOURCE_DIR} is no git checkout.")
    with tempfile.TemporaryDirectory() as stage:
        archive = run_bytes("git", "-C", facts.SOURCE_DIR, "-c", "core.autocrlf=false", "-c", "core.eol=lf",
                            "archive", "--format=tar", f"--prefix={name}/", "HEAD")
        run("tar", "-x", "-C", stage, input=archive)
        pack_folder(stage, name, output, epoch)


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


def buildinfo(package: facts.Package, recorded_packages: Iterable[str], databases: Sequence[Path], epoch: int,
              signing_time: int | None = None) -> str:
    """The .buildinfo's text: the commit and whether the tree differed from it, the build
    architecture, the exact version of each recorded Debian package, as dpkg names it,
    SOURCE_DATE_EPOCH, and the signatures' time where it is later."""
    text = f"Format: 1.0\nSource: {package.name}\nVersion: {package.package_version}\n"
    commit = call("git", "-C", facts.SOURCE_DIR, "rev-parse", "HEAD")
    if commit.status == 0:
        changes = run("git", "-C", facts.SOURCE_DIR, "status", "--porcelain", "--untracked-files=no")
        text += f"Source-Commit: {commit.out.strip()}{' with changes not committed' if changes.strip() else ''}\n"
    text += f"Build-Architecture: {run('dpkg', '--print-architecture').strip()}\n"
    installed = debian_tools.packages_facts(sorted(set(recorded_packages)), databases)
    text += "Installed-Build-Depends:\n" + ",\n".join(f" {p.package} (= {p.version})" for p in installed) + "\n"
    text += f"Environment:\n SOURCE_DATE_EPOCH=\"{epoch}\"\n"
    if signing_time is not None and signing_time != epoch:
        text += f" RELEASE_SIGNING_TIME=\"{signing_time}\"\n"
    return text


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
    repository_dir where it is given and the settings name their address."""
    epoch = source_date_epoch()
    signer = signing.from_settings(epoch)
    if signer is None:
        print(UNSIGNED_NOTE, flush=True)
        if repository_dir:
            repository.remove(repository_dir, facts.read_package().name)
        _finish(packages_dir, trees_dir, platform_names, recorded_packages, debian_sources_cache, epoch, None, None)
        return
    with signer:
        _finish(packages_dir, trees_dir, platform_names, recorded_packages, debian_sources_cache, epoch, signer,
                repository_dir)


def _finish(packages_name: StrPath, trees_name: StrPath, platform_names: Sequence[str],
            recorded_packages: Sequence[str], debian_sources_cache: StrPath, epoch: int, signer: signing.Signer | None,
            repository_dir: StrPath | None) -> None:
    package = facts.read_package()
    packages_dir, trees_dir = Path(packages_name), Path(trees_name)
    if not platform_names or not recorded_packages:
        raise ReleaseError("finish needs the platforms and the recorded Debian packages")
    trees = [trees_dir / name for name in platform_names]
    platforms = [(name, facts.read_components(tree / "bundled_components.tsv"), facts.read_tree_record(tree))
                 for name, tree in zip(platform_names, trees)]

    source_archive(packages_dir / f"{package.release}.tar.gz", epoch)
    debian_sources_archive(lgpl_sources((components for _, components, _ in platforms), lock.read_lock()),
                           packages_dir / f"{package.release}-debian-sources.tar", debian_sources_cache, epoch)
    # gpg makes the signatures, rpm (recorded already) puts them into the RPM packages.
    recorded = [*recorded_packages, *([signing.GPG_PACKAGE] if signer else [])]
    buildinfo_text = buildinfo(package, recorded, debian_tools.tree_databases(trees), epoch,
                               signer.time if signer else None)
    (packages_dir / f"{package.release}.buildinfo").write_text(buildinfo_text, encoding="utf-8")

    checksums_name = f"{package.release}-SHA256SUMS"
    signature_name = f"{checksums_name}.sig"
    bill_name = f"{package.release}.cdx.json"
    (packages_dir / signature_name).unlink(missing_ok=True)
    if signer:
        sign_packages(package, packages_dir, signer)
    files = [name for name in release_files(packages_dir) if name not in (checksums_name, bill_name)]
    bill = sbom.bill_of_materials(package, packages_dir, files, platforms, buildinfo_text, epoch)
    (packages_dir / bill_name).write_text(bill, encoding="utf-8")
    checksums = sha256sums(packages_dir, sorted([*files, bill_name]))
    (packages_dir / checksums_name).write_text(checksums, encoding="utf-8")
    if not signer:
        return
    signer.detach_sign(packages_dir / checksums_name, packages_dir / signature_name)
    verify(package, packages_dir)
    url = os.environ.get(repository.URL_SETTING, "")
    if repository_dir and url:
        repository.make(package.name, repository.packages_in(packages_dir), repository_dir, signer, url, epoch)
        repository.verify(package.name, repository_dir, signer.key.fingerprint)
    elif repository_dir:
        print(NO_ADDRESS_NOTE, flush=True)
        repository.remove(repository_dir, package.name)


def sign_packages(package: facts.Package, packages_dir: Path, signer: signing.Signer) -> None:
    """The RPM packages in packages_dir signed, and the public key and its fingerprint beside them."""
    signer.sign_rpms([path for path in repository.packages_in(packages_dir) if path.name.endswith(".rpm")])
    binary, armoured, fingerprint = (Path(packages_dir) / name for name in key_files(package))
    signer.export(binary)
    signer.export(armoured, armor=True)
    fingerprint.write_text(f"{signer.key.fingerprint}\n", encoding="utf-8")


def verify(package: facts.Package, packages_name: StrPath) -> str:
    """Fails unless the checksums' signature and every RPM package's are good ones by the key of
    the fingerprint beside them; returns that fingerprint."""
    packages_dir = Path(packages_name)
    binary, armoured, fingerprint_file = (packages_dir / name for name in key_files(package))
    checksums = packages_dir / f"{package.release}-SHA256SUMS"
    for needed in (binary, armoured, fingerprint_file, checksums, Path(f"{checksums}.sig")):
        if not needed.exists():
            raise ReleaseError(f"{needed} is missing: {packages_dir} holds no signed release")
    fingerprint = fingerprint_file.read_text(encoding="utf-8").strip()
    signing.verify_detached(binary, f"{checksums}.sig", checksums, fingerprint)
    signing.verify_rpms(armoured, [path for path in repository.packages_in(packages_dir)
                                   if path.name.endswith(".rpm")])
    return fingerprint
