"""One platform's packages, made from its release tree: the archive (a tar.gz or a zip, as the
table of platforms says) of all the release installs below one folder named like it, with the documents
at its top; a Debian package for each of the platform's Debian architectures, all holding the
same programs; its RPM package; and for the WebAssembly programs their npm package (npm.py).
Each holds the programs stripped, their manual pages, the README and the notices, but the
WebAssembly archive, which goes without the pages. What it made it records in the tree for the
release's later steps."""

import hashlib
import shutil
from collections.abc import Iterable, Sequence
from pathlib import Path
from typing import TypeVar

import debian.deb822

from . import ReleaseError, StrPath, facts, msi, templates, windows_manifests
from . import npm as npm_package
from .checksums import sha256
from .commands import run
from .facts import Component, Package, Platform
from .reproducible import entries, epoch_setting, normalise_modes, pack_folder, set_times, source_date_epoch

PACKAGING_DIR = facts.SOURCE_DIR / "packaging"
NOTICES_NAME = "THIRD-PARTY-NOTICES.txt"


def built_using(components: Iterable[Component]) -> str:
    """Debian's Built-Using: the source package, at its version, of each package inside."""
    return ", ".join(sorted({f"{c.source} (= {c.source_version})" for c in components}))


def bundled_provides(components: Iterable[Component]) -> str:
    """rpm's Provides: bundled() of each library inside, by its Debian source and version."""
    return "\n".join(sorted({f"Provides: bundled({c.upstream}) = {c.upstream_version}" for c in components}))


def control_description(package: Package) -> str:
    """The long description as Debian's control file has it: each line indented, " ." between paragraphs."""
    return "\n".join(f" {line}" if line else " ." for line in package.description)


def control_text(package: Package, architecture: str, installed_size: int, components: Sequence[Component]) -> str:
    """The Debian package's control file, written by python3-debian."""
    return debian.deb822.Deb822({
        "Package": package.name, "Version": package.package_version, "Architecture": architecture,
        "Maintainer": package.maintainer, "Installed-Size": str(installed_size), "Built-Using": built_using(components),
        "Section": "misc", "Priority": "optional",
        "Description": f"{package.summary}\n{control_description(package)}"}).dump()


def rpm_description(package: Package) -> str:
    return "".join(f"{line}\n" for line in package.description)


def _install(cmake: str, tree: Path, components: Iterable[str], *, prefix: StrPath, epoch: int,
             destdir: Path | None = None) -> None:
    # --strip rewrites a Windows program's header, whose time it sets to the release's, given it.
    environment = {**epoch_setting(epoch), **({"DESTDIR": str(destdir)} if destdir else {})}
    for component in components:
        run(cmake, "--install", tree, "--prefix", prefix, "--component", component, "--strip", env=environment)


def _copy(source: StrPath, target: Path) -> None:
    Path(target).parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(source, target)


def _pack_archive(stage: Path, archive: str, archive_format: str, output: Path, epoch: int,
                  programs_dir: str | None = "bin") -> None:
    if archive_format == "zip":
        # zip keeps each file's mode and time, the time as local time: so both are set first, in UTC.
        normalise_modes(stage / archive, stage / archive / programs_dir if programs_dir else None)
        set_times(stage / archive, epoch)
        names = [str(entry.relative_to(stage)) for entry in entries(stage / archive, directories=False)]
        (output / f"{archive}.zip").unlink(missing_ok=True)
        run("zip", "-q", "-X", "-D", "-9", output / f"{archive}.zip", *names, cwd=stage, env={"TZ": "UTC"})
    else:
        pack_folder(stage, archive, output / f"{archive}.tar.gz", epoch)


def _debian_packages(package: Package, platform: Platform, stage: Path, system_root: Path, notices: Path,
                     components: Sequence[Component], output: Path, epoch: int) -> list[str]:
    root = stage / "debian"
    shutil.copytree(system_root / "usr", root / "usr", symlinks=True)
    doc = root / "usr" / "share" / "doc" / package.name
    _copy(PACKAGING_DIR / "copyright", doc / "copyright")
    _copy(notices, doc / NOTICES_NAME)
    # The changelog is the package's own, of its Debian revisions: changelog.Debian, as Debian
    # names it in a package whose version has a revision.
    _copy(PACKAGING_DIR / "changelog", doc / "changelog.Debian")
    _copy(PACKAGING_DIR / "lintian-overrides", root / "usr" / "share" / "lintian" / "overrides" / package.name)
    run("gzip", "-9n", doc / "changelog.Debian")
    files = entries(root / "usr", directories=False)
    installed_size = sum((file.stat().st_size + 1023) // 1024 for file in files)
    (root / "DEBIAN").mkdir()
    md5sums = "".join(f"{hashlib.md5(file.read_bytes()).hexdigest()}  {file.relative_to(root)}\n" for file in files)
    (root / "DEBIAN" / "md5sums").write_text(md5sums, encoding="utf-8")
    normalise_modes(root, root / "usr" / "bin")
    made = []
    for architecture in platform.debian:
        # Only the control file differs between the architectures.
        control = root / "DEBIAN" / "control"
        control.write_text(control_text(package, architecture, installed_size, components), encoding="utf-8")
        control.chmod(0o644)
        set_times(root, epoch)
        deb = f"{package.name}_{package.package_version}_{architecture}.deb"
        run("dpkg-deb", "--root-owner-group", "-Zxz", "--build", root, output / deb, env=epoch_setting(epoch))
        made.append(deb)
    return made


def _rpm_package(package: Package, platform: Platform, stage: Path, system_root: Path, notices: Path,
                 components: Sequence[Component], output: Path, epoch: int) -> list[str]:
    rpm_docs = stage / "rpm-docs"
    _copy(facts.SOURCE_DIR / "README.md", rpm_docs / "README.md")
    _copy(PACKAGING_DIR / "copyright", rpm_docs / "copyright")
    _copy(notices, rpm_docs / NOTICES_NAME)
    set_times(system_root, epoch)
    entry = facts.read_newest_changelog_entry(package)
    recipe = stage / f"{package.name}.rpmbuild"
    # rpm's summary begins in upper case, Debian's in lower case.
    recipe.write_text(templates.fill(PACKAGING_DIR / "rpm_package.in", {
        "name": package.name, "version": package.version, "release": package.revision,
        "license": facts.OWN_LICENSE, "summary": package.summary[:1].upper() + package.summary[1:],
        "changelog_author": entry.author, "bundled_provides": bundled_provides(components),
        "description": rpm_description(package), "root": system_root, "notices_file": NOTICES_NAME,
        "changelog_day": entry.rpm_day, "changelog_text": "".join(f"{item}\n" for item in entry.items)}),
        encoding="utf-8")
    run("rpmbuild", "-bb", "--quiet", "--target", f"{platform.rpm}-linux",
        "--define", f"_topdir {stage}/rpmbuild", "--define", f"_builddir {rpm_docs}",
        "--define", f"_rpmdir {output}", "--define", "_build_name_fmt %{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}.rpm",
        "--define", "_buildhost reproducible", "--define", "use_source_date_epoch_as_buildtime 1",
        "--define", "clamp_mtime_to_source_date_epoch 1", recipe,
        env={"LC_ALL": "C", "TZ": "UTC", **epoch_setting(epoch)})
    return [f"{package.release}.{platform.rpm}.rpm"]


Kinds = TypeVar("Kinds", tuple[str, ...], str)


def _tool_or_note(tool: str, kinds: Kinds, note: str) -> Kinds:
    """kinds where this machine has the tool that makes them, else nothing, with a note why."""
    if kinds and not shutil.which(tool):
        print(note, flush=True)
        return kinds[:0]
    return kinds


def _web_zip(package: Package, web_page: StrPath, notices: Path, stage: Path, output: Path, epoch: int) -> str:
    """NAME-VERSION-web.zip: the web page and every file it loads (web/page_files.json's), which
    carry the WebAssembly programs, with the README and the notices beside it, which the page links to."""
    folder = f"{package.release}-web"
    for name in facts.read_page_files():
        page_file = Path(web_page).parent / name
        if not page_file.exists():
            raise ReleaseError(f"{page_file} is missing: the WebAssembly tree makes it (its target web_page)")
        _copy(page_file, stage / folder / name)
    _copy(facts.SOURCE_DIR / "README.md", stage / folder / "README.md")
    _copy(notices, stage / folder / NOTICES_NAME)
    _pack_archive(stage, folder, "zip", output, epoch, programs_dir=None)
    return f"{folder}.zip"


def pack(tree_name: StrPath, platform_name: str, output_name: StrPath, cmake: str = "cmake",
         npm: str | None = None, web_page: StrPath | None = None) -> list[str]:
    """Makes the platform's packages of the release tree in output, with the cmake that built it;
    given npm, the tree's WebAssembly programs' npm package too, and given their web page, its zip."""
    epoch = source_date_epoch()
    package = facts.read_package()
    platforms = facts.read_platforms()
    if platform_name not in platforms:
        raise ReleaseError(f"cmake/platforms.json has no platform {platform_name}")
    platform = platforms[platform_name]
    for extra_output, given in (("npm", npm), ("web", web_page)):
        if given and extra_output not in platform.extra_outputs:
            raise ReleaseError(f"{platform_name} makes no {extra_output} output: cmake/platforms.json says so")
    tree, output = Path(tree_name).resolve(), Path(output_name).resolve()
    notices = tree / NOTICES_NAME
    if not notices.exists():
        raise ReleaseError(f"{notices} is missing: a release build makes it when it links the programs")
    stage = tree / "package_stage"
    shutil.rmtree(stage, ignore_errors=True)
    output.mkdir(parents=True, exist_ok=True)

    archive = f"{package.release}-{platform.archive}"
    # The WebAssembly programs' archive is for any WASI runtime on any system, where man may not be
    # had: their manual pages go with the npm package, whose man field installs them.
    archive_components = ["programs", "archive_documents"] if npm else ["programs", "manuals", "archive_documents"]
    _install(cmake, tree, archive_components, prefix=stage / archive, epoch=epoch)
    programs = tuple(facts.Program(program.name, sha256(program))
                     for program in sorted((stage / archive / "bin").iterdir(), key=lambda program: program.name))
    _pack_archive(stage, archive, platform.archive_format, output, epoch)
    files = [f"{archive}.{platform.archive_format}"]
    if "msi" in platform.extra_outputs and all(_tool_or_note(tool, "msi", msi.TOOLS_NOTE) for tool in msi.TOOLS):
        # Of the very files the zip holds, staged at the release's time. The manifests hold no program.
        names = [program.name for program in programs]
        files.append(f"{archive}.msi")
        codes = msi.make(package, stage / archive, names, facts.read_upgrade_code(), output / files[-1], epoch,
                         tree / msi.icon_name(package), windows_manifests.download_url())
        if {"winget", "scoop"} <= set(platform.extra_outputs):
            windows_manifests.write(package, output, files[-1], codes, files[0], names)
    if npm:
        npm_install = stage / "npm-install"
        _install(cmake, tree, ["programs", "manuals"], prefix=npm_install, epoch=epoch)
        files.append(npm_package.pack(package, npm_install, facts.SOURCE_DIR / "README.md", notices, stage / "npm",
                                      output, npm))
    if web_page:
        files.append(_web_zip(package, web_page, notices, stage / "web", output, epoch))

    debian_architectures = _tool_or_note("dpkg-deb", platform.debian, "No Debian package is made: that needs dpkg-deb.")
    rpm_architecture = _tool_or_note("rpmbuild", platform.rpm, "No RPM package is made: that needs Debian's rpm.")
    if debian_architectures or rpm_architecture:
        components = facts.read_components(tree / "bundled_components.tsv")
        # The programs and manual pages in usr/ of one root, as both Linux package formats want them.
        system_root = stage / "system"
        _install(cmake, tree, ["programs", "manuals"], prefix="/usr", epoch=epoch, destdir=system_root)
        pages = [page for page in entries(system_root / "usr" / "share" / "man", directories=False)
                 if page.suffix == ".1"]
        run("gzip", "-9n", *pages)
        if debian_architectures:
            files += _debian_packages(package, platform, stage, system_root, notices, components, output, epoch)
        if rpm_architecture:
            files += _rpm_package(package, platform, stage, system_root, notices, components, output, epoch)
    facts.write_tree_record(tree, facts.TreeRecord(platform=platform.name, files=tuple(files), programs=programs))
    return files
