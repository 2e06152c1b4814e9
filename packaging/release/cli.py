"""The release program's commands, as the build, the packages preset and CI call them."""

import argparse
import sys
from collections.abc import Sequence
from pathlib import Path

from . import (ReleaseError, StrPath, components, debian_tools, facts, lock, manifest, notices, packages, proof,
               repository, unpacked)


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="make_release.py", description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)

    pack = commands.add_parser("pack", help="make one platform's packages of its release tree")
    pack.add_argument("--tree", required=True, help="the platform's release build tree")
    pack.add_argument("--platform", required=True, help="its name in cmake/platforms.json")
    pack.add_argument("--output", required=True, help="the folder to make the packages in")
    pack.add_argument("--cmake", default="cmake", help="the cmake that built the tree, which installs from it")
    pack.add_argument("--npm-package", metavar="NPM",
                      help="make the WebAssembly programs' npm package too, with this npm")
    pack.add_argument("--web-page", help="make the zip of the WebAssembly programs' web page too, of this page")

    finish = commands.add_parser("finish", help="make the release's sources, .buildinfo, bill of materials and "
                                                "checksums beside every platform's packages")
    finish.add_argument("--packages", required=True, help="the folder of the release's packages")
    finish.add_argument("--trees", required=True, help="the folder of the platforms' trees, one per platform")
    finish.add_argument("--platforms", required=True, nargs="+", help="the platforms, in the table's order")
    finish.add_argument("--recorded-packages", required=True, nargs="+",
                        help="the Debian packages whose files go into the release or shape its bytes")
    finish.add_argument("--recorded-files", nargs="+", default=[], metavar="FILE",
                        help="programs whose Debian packages shape the release's bytes too (npm, node)")
    finish.add_argument("--debian-sources-cache", default=debian_tools.cache_dir() / "debian-sources",
                        help="where the Debian packages of the libraries' sources are kept once fetched (in the "
                             "user's cache)")
    finish.add_argument("--repository", help="the folder to make the signed apt and RPM repositories in")

    repositories = commands.add_parser("repository", help="sign the RPM packages in a folder and make the signed "
                                                          "repositories of its packages")
    repositories.add_argument("--packages", required=True, help="the folder of the packages")
    repositories.add_argument("--output", required=True, help="the folder to make the repositories in")

    verify = commands.add_parser("verify", help="fail unless every signature of a release and its repositories "
                                                "is a good one by the key beside them")
    verify.add_argument("--packages", required=True, help="the folder of the release's packages")
    verify.add_argument("--repository", help="the folder of its repositories")

    compare = commands.add_parser("compare", help="fail unless two builds made the same release files")
    compare.add_argument("first")
    compare.add_argument("second")

    differences = commands.add_parser("differences", help="where this build's environment differs from a release's")
    differences.add_argument("recorded", help="the release's .buildinfo")
    differences.add_argument("here", help="this build's .buildinfo")
    differences.add_argument("--names-only", action="store_true", help="print only the names, one a line")

    buildinfo = commands.add_parser("buildinfo", help="what a .buildinfo records, as python3-debian reads it: as "
                                                      "JSON, or the value of one entry")
    buildinfo.add_argument("file", help="the .buildinfo")
    buildinfo.add_argument("entry", nargs="?", help="a field (Source-Commit), a package of the build environment "
                                                    "as dpkg names it, or an environment variable")

    notice = commands.add_parser("notices", help="write a release tree's table of the libraries inside its programs, "
                                                 "from their link maps, and the notices made of it")
    notice.add_argument("--tree", required=True, help="the platform's release build tree")
    notice.add_argument("--maps", required=True, nargs="+", help="the link maps of its programs")
    check_notices = commands.add_parser("check-notices", help="fail unless a tree's notices name exactly the "
                                                              "libraries its programs' link maps show")
    check_notices.add_argument("--tree", required=True, help="the platform's release build tree")
    check_notices.add_argument("--maps", required=True, nargs="+", help="the link maps of its programs")
    check_c_library = commands.add_parser("check-c-library", help="fail unless a program, by its link map, holds the "
                                                                  "C library of the locked version")
    check_c_library.add_argument("--tree", required=True, help="the program's build tree")
    check_c_library.add_argument("--map", required=True, help="its link map")
    check_c_library.add_argument("--package", required=True, help="the C library's Debian package, NAME:ARCH")
    unpack = commands.add_parser("unpack", help="install Debian packages, at their locked versions, into a build "
                                                "tree's own root, and print the root")
    unpack.add_argument("--tree", required=True, help="the build tree")
    unpack.add_argument("--why", required=True, help="what the packages are for, as a message says it")
    unpack.add_argument("packages", nargs="+", metavar="PACKAGE", help="NAME:ARCH, as the lock names it")
    fetchable = commands.add_parser("fetchable", help="fail, naming them, where apt's index of the Debian release a "
                                                      "package is locked from lacks it")
    fetchable.add_argument("packages", nargs="+", metavar="PACKAGE", help="NAME:ARCH, as the lock names it")

    check_lock = commands.add_parser("check-lock", help="fail where a package of packaging/debian-packages.lock.json "
                                                        "is no longer served by Debian, or behind the newest version "
                                                        "it offers, or, given the packages builds take, where this "
                                                        "machine's differ from the lock")
    check_lock.add_argument("--packages", nargs="*", default=[], metavar="PACKAGE",
                            help="the Debian packages the builds take from this machine or unpack")
    check_lock.add_argument("--unpacked", nargs="*", default=[], metavar="PACKAGE",
                            help="those of them builds unpack into their trees, which need only be locked")
    check_lock.add_argument("--developer", action="store_true",
                            help="for a developer's build: warn of this machine's differences alone, and pass over "
                                 "packages not installed or not locked")
    update_lock = commands.add_parser("update-lock", help="bring the lock to the newest versions Debian offers, "
                                                          "with the changelog entry of the next package release")
    update_lock.add_argument("--add", nargs="+", default=[], metavar="PACKAGE",
                             help="lock these Debian packages too (NAME, or NAME:ARCH as dpkg names it)")
    update_lock.add_argument("--debian", default="bookworm", metavar="CODENAME",
                             help="the Debian release of the packages added (packaging/apt/CODENAME/ configures "
                                  "one other than this machine's)")
    locked = commands.add_parser("locked", help="print NAME=VERSION of each locked package, one a line")
    of_release = locked.add_mutually_exclusive_group()
    of_release.add_argument("--debian", default="bookworm", metavar="CODENAME", help="of this Debian release only")
    of_release.add_argument("--other-releases", action="store_true",
                            help="of the Debian releases asked through the tree's own apt configuration only")
    return parser


def _read(path: StrPath) -> str:
    try:
        with open(path, encoding="utf-8") as file:
            return file.read()
    except OSError as error:
        raise ReleaseError(f"{path} cannot be read: {error.strerror}") from error


def main(arguments: Sequence[str]) -> int:
    options = _parser().parse_args(arguments)
    try:
        if options.command == "pack":
            packages.pack(options.tree, options.platform, options.output, options.cmake,
                          options.npm_package, options.web_page)
        elif options.command == "finish":
            owners = debian_tools.file_owners(Path(file).resolve() for file in options.recorded_files).values()
            manifest.finish(options.packages, options.trees, options.platforms,
                            [*options.recorded_packages, *owners], options.debian_sources_cache, options.repository)
        elif options.command == "repository":
            repository.make_signed(options.packages, options.output)
        elif options.command == "verify":
            package = facts.read_package()
            fingerprint = manifest.verify(package, options.packages)
            if options.repository:
                repository.verify(package.name, options.repository, fingerprint)
            print(f"Every signature is a good one by {fingerprint}.")
        elif options.command == "check-lock":
            differences = (lock.installed_differences(options.packages, options.unpacked, not options.developer)
                           if options.packages else None)
            if options.developer:
                print(differences or "This machine's Debian packages are those of the lock.", file=sys.stderr)
                return 0
            if differences:
                raise ReleaseError(differences)
            locked = lock.check()
            print(f"Each of the {len(locked)} locked Debian packages is at the newest version Debian offers.")
        elif options.command == "notices":
            components.write_components(options.tree, options.maps)
            notices.write_notices(options.tree)
        elif options.command == "check-notices":
            failures = notices.check(options.tree, options.maps)
            if failures:
                raise ReleaseError(f"{options.tree}/{notices.NOTICES_NAME}:\n  " + "\n  ".join(failures))
        elif options.command == "check-c-library":
            entry = lock.read_lock().get(options.package)
            if entry is None:
                raise ReleaseError(f"packaging/debian-packages.lock.json does not lock {options.package}: "
                                   f"{lock.UPDATE_COMMAND} --add {options.package}")
            print(components.check_c_library(options.tree, options.map, options.package, entry.version))
        elif options.command == "unpack":
            print(unpacked.unpack(options.tree, options.packages, options.why))
        elif options.command == "fetchable":
            lacking = unpacked.fetchable(options.packages)
            if lacking:
                raise ReleaseError(f"apt's index lacks {' '.join(lacking)}, or the lock names it not")
        elif options.command == "update-lock":
            changes = lock.update(added=options.add, added_release=options.debian)
            for name, old, new in changes:
                print(f"  {name:<32} {old or '(added)':<24} {new}")
            print("packaging/changelog has the next package release's entry." if changes
                  else "The lock is at the newest versions Debian offers already.")
        elif options.command == "locked":
            for entry in lock.read_lock().values():
                if (debian_tools.other_release(entry.debian) if options.other_releases
                        else entry.debian == options.debian):
                    print(f"{entry.package}={entry.version}")
        elif options.command == "compare":
            files = proof.compare(options.first, options.second)
            print("Both builds made the same release files, and none holds the path it was built in:")
            for name, size, checksum in files:
                print(f"{size:9d} {checksum}  {name}")
        elif options.command == "buildinfo":
            print(proof.buildinfo_json(_read(options.file)) if options.entry is None
                  else proof.buildinfo_entry(_read(options.file), options.entry))
        else:
            found = proof.differences(_read(options.recorded), _read(options.here))
            for name, recorded, here in found:
                print(name if options.names_only else f"  {name:<32} {recorded:<44} {here}")
    except ReleaseError as error:
        print(f"make_release.py {options.command}: {error}", file=sys.stderr)
        return 1
    return 0
