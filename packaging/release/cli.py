"""The release program's commands, as the build, the packages preset and CI call them: each
subcommand is registered with the handler that runs it, and every failure of a handler ends in
one line on standard error and status 1 (argparse's own 2 for a bad argument)."""

import argparse
import sys
from collections.abc import Callable, Sequence
from pathlib import Path
from typing import TypeAlias

from . import (ReleaseError, StrPath, components, debian_commands, debian_packages, debian_tools, facts, lock, manifest,
               notices, packages, proof, release_files, repository, unpacked)

# What runs a subcommand, given its options; it raises where it fails.
Handler = Callable[[argparse.Namespace], None]
Commands: TypeAlias = "argparse._SubParsersAction[argparse.ArgumentParser]"


def _read(path: StrPath) -> str:
    try:
        with open(path, encoding="utf-8") as file:
            return file.read()
    except OSError as error:
        raise ReleaseError(f"{path} cannot be read ({error.strerror}): name the file the command asks for") from error
    except UnicodeDecodeError as error:
        raise ReleaseError(f"{path} is no UTF-8 text: name the file the command asks for") from error


def _pack(options: argparse.Namespace) -> None:
    packages.pack(options.tree, options.platform, options.output, options.cmake, options.npm_package,
                  options.web_page)


def _finish(options: argparse.Namespace) -> None:
    owners = debian_tools.file_owners(Path(file).resolve() for file in options.recorded_files).values()
    recorded = debian_packages.release_packages(options.platforms).recorded
    manifest.finish(options.packages, options.trees, options.platforms, [*recorded, *owners],
                    options.debian_sources_cache, options.repository)


def _repository(options: argparse.Namespace) -> None:
    if options.renew_rpm_index:
        repository.renew_signed_rpm_index(options.renew_rpm_index)
    elif options.packages and options.output:
        repository.make_signed(options.packages, options.output)
    else:
        raise ReleaseError("repository needs --packages and --output, or --renew-rpm-index alone")


def _verify(options: argparse.Namespace) -> None:
    package = facts.read_package()
    fingerprint = manifest.verify(package, options.packages)
    if options.repository:
        repository.verify(package.name, options.repository, fingerprint)
    print(f"Every signature is a good one by {fingerprint}.")


def _compare(options: argparse.Namespace) -> None:
    files = proof.compare(options.first, options.second)
    print("Both builds made the same release files, and none holds the path it was built in:")
    for name, size, checksum in files:
        print(f"{size:9d} {checksum}  {name}")


def _differences(options: argparse.Namespace) -> None:
    for name, recorded, here in proof.differences(_read(options.recorded), _read(options.here)):
        print(name if options.names_only else f"  {name:<32} {recorded:<44} {here}")


def _buildinfo(options: argparse.Namespace) -> None:
    text = _read(options.file)
    print(proof.buildinfo_json(text) if options.entry is None else proof.buildinfo_entry(text, options.entry))


def _files(options: argparse.Namespace) -> None:
    unknown = [kind for kind in options.kind if kind not in release_files.kinds()]
    if unknown:
        raise ReleaseError(f"A release holds no files of the kind {' '.join(unknown)}: name one of "
                           f"{' '.join(release_files.kinds())}")
    platforms = facts.read_platforms()
    if options.platform is not None and options.platform not in platforms:
        raise ReleaseError(f"cmake/platforms.json has no platform {options.platform}: name one of "
                           f"{' '.join(platforms)}")
    listed = release_files.read(options.packages, facts.read_package().release)
    for path in release_files.paths(options.packages, release_files.of(listed, options.kind, options.platform)):
        print(path)


def _check_files(options: argparse.Namespace) -> None:
    release = facts.read_package().release
    problems = release_files.problems(options.packages, release)
    if problems:
        raise ReleaseError("\n".join(problems) + f"\n{options.packages} is not the release its list "
                           f"{release_files.list_name(release)} names, as above: make the release again")
    count = len(release_files.read(options.packages, release))
    print(f"Each of the {count} files the list names is there with its SHA-256, and nothing else but the list, "
          "the checksums and their signature.")


def _release_commands(commands: Commands) -> None:
    pack = commands.add_parser("pack", help="make one platform's packages of its release tree")
    pack.add_argument("--tree", required=True, help="the platform's release build tree")
    pack.add_argument("--platform", required=True, help="its name in cmake/platforms.json")
    pack.add_argument("--output", required=True, help="the folder to make the packages in")
    pack.add_argument("--cmake", default="cmake", help="the cmake that built the tree, which installs from it")
    pack.add_argument("--npm-package", metavar="NPM",
                      help="make the WebAssembly programs' npm package too, with this npm")
    pack.add_argument("--web-page", help="make the zip of the WebAssembly programs' web page too, of this page")
    pack.set_defaults(handler=_pack)

    finish = commands.add_parser("finish", help="make the release's sources, .buildinfo, bill of materials and "
                                                "checksums beside every platform's packages")
    finish.add_argument("--packages", required=True, help="the folder of the release's packages")
    finish.add_argument("--trees", required=True, help="the folder of the platforms' trees, one per platform")
    finish.add_argument("--platforms", required=True, nargs="+", help="the platforms, in the table's order")
    finish.add_argument("--recorded-files", nargs="+", default=[], metavar="FILE",
                        help="programs whose Debian packages shape the release's bytes too (npm, node)")
    finish.add_argument("--debian-sources-cache", default=debian_tools.cache_dir() / "debian-sources",
                        help="where the Debian packages of the libraries' sources are kept once fetched (in the "
                             "user's cache)")
    finish.add_argument("--repository", help="the folder to make the signed apt and RPM repositories in")
    finish.set_defaults(handler=_finish)

    repositories = commands.add_parser("repository", help="sign the RPM packages in a folder and make the signed "
                                                          "repositories of its packages")
    repositories.add_argument("--packages", help="the folder of the packages")
    repositories.add_argument("--output", help="the folder to make the repositories in")
    repositories.add_argument("--renew-rpm-index", metavar="REPOSITORY",
                              help="instead, make the RPM index of a repository made so again, of its RPM packages "
                                   "as they are now, signed as the release signs it")
    repositories.set_defaults(handler=_repository)

    verify = commands.add_parser("verify", help="fail unless every signature of a release and its repositories "
                                                "is a good one by the key beside them")
    verify.add_argument("--packages", required=True, help="the folder of the release's packages")
    verify.add_argument("--repository", help="the folder of its repositories")
    verify.set_defaults(handler=_verify)

    files = commands.add_parser("files", help="print the path of each file of a release's list, one a line: of the "
                                              "kinds and the platform given")
    files.add_argument("--packages", required=True, help="the folder of the release's packages")
    files.add_argument("--kind", nargs="+", default=[], metavar="KIND",
                       help="only files of these kinds, as packaging/release-files.schema.json names them")
    files.add_argument("--platform", help="only files of this platform of cmake/platforms.json")
    files.set_defaults(handler=_files)

    check_files = commands.add_parser("check-files", help="fail unless a release's folder holds each file of its "
                                                          "list with its SHA-256, and nothing unlisted")
    check_files.add_argument("--packages", required=True, help="the folder of the release's packages")
    check_files.set_defaults(handler=_check_files)


def _changelog_entry(options: argparse.Namespace) -> None:
    print(facts.newest_changelog_entry_text(options.changelog), end="")


def _proof_commands(commands: Commands) -> None:
    compare = commands.add_parser("compare", help="fail unless two builds made the same release files")
    compare.add_argument("first")
    compare.add_argument("second")
    compare.set_defaults(handler=_compare)

    differences = commands.add_parser("differences", help="where this build's environment differs from a release's")
    differences.add_argument("recorded", help="the release's .buildinfo")
    differences.add_argument("here", help="this build's .buildinfo")
    differences.add_argument("--names-only", action="store_true", help="print only the names, one a line")
    differences.set_defaults(handler=_differences)

    buildinfo = commands.add_parser("buildinfo", help="what a .buildinfo records, as python3-debian reads it: as "
                                                      "JSON, or the value of one entry")
    buildinfo.add_argument("file", help="the .buildinfo")
    buildinfo.add_argument("entry", nargs="?", help="a field (Source-Commit), a package of the build environment "
                                                    "as dpkg names it, or an environment variable")
    buildinfo.set_defaults(handler=_buildinfo)

    changelog_entry = commands.add_parser("changelog-entry", help="print the newest changelog entry, as "
                                                                  "python3-debian reads it")
    changelog_entry.add_argument("--changelog", default=facts.CHANGELOG_FILE, help="the changelog (packaging/changelog)")
    changelog_entry.set_defaults(handler=_changelog_entry)


def _notices(options: argparse.Namespace) -> None:
    components.write_components(options.tree, options.maps)
    notices.write_notices(options.tree)


def _check_notices(options: argparse.Namespace) -> None:
    failures = notices.check(options.tree, options.maps)
    if failures:
        raise ReleaseError("\n".join(failures) + f"\n{options.tree}/{notices.NOTICES_NAME} does not name the "
                           "libraries the link maps show, as above: write it again with make_release.py notices")


def _check_c_library(options: argparse.Namespace) -> None:
    entry = lock.read_lock().get(options.package)
    if entry is None:
        raise ReleaseError(f"packaging/debian-packages.lock.json does not lock {options.package}: "
                           f"{lock.UPDATE_COMMAND} --add {options.package}")
    print(components.check_c_library(options.tree, options.map, options.package, entry.version))


def _unpack(options: argparse.Namespace) -> None:
    taken = debian_packages.release_packages([options.platform]).unpacked
    if not taken:
        raise ReleaseError(f"The platform {options.platform} unpacks no Debian package: its entry in "
                           "cmake/platforms.json says \"unpacked\": false")
    print(unpacked.unpack(options.tree, taken, options.why))


def _tree_commands(commands: Commands) -> None:
    notice = commands.add_parser("notices", help="write a release tree's table of the libraries inside its programs, "
                                                 "from their link maps, and the notices made of it")
    notice.add_argument("--tree", required=True, help="the platform's release build tree")
    notice.add_argument("--maps", required=True, nargs="+", help="the link maps of its programs")
    notice.set_defaults(handler=_notices)

    check_notices = commands.add_parser("check-notices", help="fail unless a tree's notices name exactly the "
                                                              "libraries its programs' link maps show")
    check_notices.add_argument("--tree", required=True, help="the platform's release build tree")
    check_notices.add_argument("--maps", required=True, nargs="+", help="the link maps of its programs")
    check_notices.set_defaults(handler=_check_notices)

    check_c_library = commands.add_parser("check-c-library", help="fail unless a program, by its link map, holds the "
                                                                  "C library of the locked version")
    check_c_library.add_argument("--tree", required=True, help="the program's build tree")
    check_c_library.add_argument("--map", required=True, help="its link map")
    check_c_library.add_argument("--package", required=True, help="the C library's Debian package, NAME:ARCH")
    check_c_library.set_defaults(handler=_check_c_library)

    unpack = commands.add_parser("unpack", help="install Debian packages, at their locked versions, into a build "
                                                "tree's own root, and print the root")
    unpack.add_argument("--tree", required=True, help="the build tree")
    unpack.add_argument("--why", required=True, help="what the packages are for, as a message says it")
    unpack.add_argument("--platform", required=True, help="the platform of cmake/platforms.json whose packages "
                                                          "its build unpacks")
    unpack.set_defaults(handler=_unpack)


def _check_lock(options: argparse.Namespace) -> None:
    differences = None
    if options.platforms:
        taken = debian_packages.release_packages(options.platforms)
        differences = lock.installed_differences(taken.taken if options.developer else taken.locked, taken.unpacked,
                                                 not options.developer)
    if options.developer:
        print(differences or "This machine's Debian packages are those of the lock.", file=sys.stderr)
        return
    if differences:
        raise ReleaseError(differences)
    locked = lock.check()
    print(f"Each of the {len(locked)} locked Debian packages is at the newest version Debian offers.")


def _update_lock(options: argparse.Namespace) -> None:
    debian_tools.check_release(options.debian)
    changes = lock.update(added=options.add, added_release=options.debian)
    for name, old, new in changes:
        print(f"  {name:<32} {old or '(added)':<24} {new}")
    print("packaging/changelog has the next package release's entry." if changes
          else "The lock is at the newest versions Debian offers already.")


def _locked(options: argparse.Namespace) -> None:
    if not options.other_releases:
        debian_tools.check_release(options.debian)
    for entry in lock.read_lock().values():
        if debian_tools.other_release(entry.debian) if options.other_releases else entry.debian == options.debian:
            print(f"{entry.package}={entry.version}")


def _lock_commands(commands: Commands) -> None:
    check_lock = commands.add_parser("check-lock", help="fail where a package of packaging/debian-packages.lock.json "
                                                        "is no longer served by Debian, or behind the newest version "
                                                        "it offers, or, given platforms, where the Debian packages "
                                                        "their release takes on this machine differ from the lock")
    check_lock.add_argument("--platforms", nargs="+", default=[], metavar="NAME",
                            help="the platforms of cmake/platforms.json whose release is made here")
    check_lock.add_argument("--developer", action="store_true",
                            help="for a developer's build of those platforms: warn of this machine's differences in "
                                 "the packages their programs take alone, and pass over packages not installed or "
                                 "not locked")
    check_lock.set_defaults(handler=_check_lock)

    update_lock = commands.add_parser("update-lock", help="bring the lock to the newest versions Debian offers, "
                                                          "with the changelog entry of the next package release")
    update_lock.add_argument("--add", nargs="+", default=[], metavar="PACKAGE",
                             help="lock these Debian packages too (NAME, or NAME:ARCH as dpkg names it)")
    update_lock.add_argument("--debian", default=debian_tools.MACHINE_RELEASE, metavar="CODENAME",
                             help="the Debian release of the packages added (packaging/apt/CODENAME/ configures "
                                  "one other than this machine's)")
    update_lock.set_defaults(handler=_update_lock)

    locked = commands.add_parser("locked", help="print NAME=VERSION of each locked package, one a line")
    of_release = locked.add_mutually_exclusive_group()
    of_release.add_argument("--debian", default=debian_tools.MACHINE_RELEASE, metavar="CODENAME",
                            help="of this Debian release only")
    of_release.add_argument("--other-releases", action="store_true",
                            help="of the Debian releases asked through the tree's own apt configuration only")
    locked.set_defaults(handler=_locked)


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="make_release.py", description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)
    for add in (_release_commands, _proof_commands, _tree_commands, _lock_commands, debian_commands.add):
        add(commands)
    return parser


def _os_failure(error: OSError) -> str:
    """What a failed file or folder operation means, and what to do, in one line."""
    where = " -> ".join(str(name) for name in (error.filename, error.filename2) if name is not None) or "a file"
    if isinstance(error, FileNotFoundError):
        return f"{where} does not exist: name one that does, or make it first"
    if isinstance(error, PermissionError):
        return f"{where} may not be read or written by this user: give it the permission, or run as its owner"
    return f"{where}: {error.strerror or error}: put that right and run the command again"


def _failure(error: Exception) -> str:
    """The message of a failure, its last line naming what failed and what to do."""
    if isinstance(error, ReleaseError):
        return str(error)
    if isinstance(error, OSError):
        return _os_failure(error)
    return (f"failed unexpectedly ({type(error).__name__}: {error}): this is a fault of the release program; "
            "report it with the command that led to it")


def main(arguments: Sequence[str]) -> int:
    options = _parser().parse_args(arguments)
    handler: Handler = options.handler
    try:
        handler(options)
        sys.stdout.flush()
    except KeyboardInterrupt:
        print(f"make_release.py {options.command}: interrupted; run it again to make what it was making",
              file=sys.stderr)
        return 130
    except Exception as error:  # every failure ends in one line, not a traceback
        *details, last = _failure(error).rstrip("\n").split("\n")
        print(*details, f"make_release.py {options.command}: {last}", sep="\n", file=sys.stderr)
        return 1
    return 0
