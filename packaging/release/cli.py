"""The release program's commands, as the build, the packages preset and CI call them."""

import argparse
import sys

from . import ReleaseError, facts, lock, manifest, packages, proof, repository


def _parser():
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
    finish.add_argument("--debian-sources-cache", required=True,
                        help="where the Debian packages of the libraries' sources are kept once fetched")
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

    commands.add_parser("check-lock", help="fail where a package of packaging/debian-packages.lock.json is no longer "
                                           "served by Debian, or behind the newest version it offers")
    update_lock = commands.add_parser("update-lock", help="bring the lock to the newest versions Debian offers, "
                                                          "with the changelog entry of the next package release")
    update_lock.add_argument("--add", nargs="+", default=[], metavar="PACKAGE",
                             help="lock these Debian packages too (NAME, or NAME:ARCH as dpkg names it)")
    update_lock.add_argument("--debian", default="bookworm", metavar="CODENAME",
                             help="the Debian release of the packages added (packaging/apt/CODENAME/ configures "
                                  "one other than this machine's)")
    locked = commands.add_parser("locked", help="print NAME=VERSION of each locked package, one a line")
    locked.add_argument("--debian", default="bookworm", metavar="CODENAME", help="of this Debian release only")
    return parser


def _read(path):
    try:
        with open(path, encoding="utf-8") as file:
            return file.read()
    except OSError as error:
        raise ReleaseError(f"{path} cannot be read: {error.strerror}") from error


def main(arguments):
    options = _parser().parse_args(arguments)
    try:
        if options.command == "pack":
            packages.pack(options.tree, options.platform, options.output, options.cmake,
                          options.npm_package, options.web_page)
        elif options.command == "finish":
            manifest.finish(options.packages, options.trees, options.platforms, options.recorded_packages,
                            options.debian_sources_cache, options.repository)
        elif options.command == "repository":
            repository.make_signed(options.packages, options.output)
        elif options.command == "verify":
            package = facts.read_package()
            fingerprint = manifest.verify(package, options.packages)
            if options.repository:
                repository.verify(package.name, options.repository, fingerprint)
            print(f"Every signature is a good one by {fingerprint}.")
        elif options.command == "check-lock":
            locked = lock.check()
            print(f"Each of the {len(locked)} locked Debian packages is at the newest version Debian offers.")
        elif options.command == "update-lock":
            changes = lock.update(added=options.add, added_release=options.debian)
            for name, old, new in changes:
                print(f"  {name:<32} {old or '(added)':<24} {new}")
            print("packaging/changelog has the next package release's entry." if changes
                  else "The lock is at the newest versions Debian offers already.")
        elif options.command == "locked":
            for entry in lock.read_lock().values():
                if entry.debian == options.debian:
                    print(f"{entry.package}={entry.version}")
        elif options.command == "compare":
            files = proof.compare(options.first, options.second)
            print("Both builds made the same release files, and none holds the path it was built in:")
            for name, size, checksum in files:
                print(f"{size:9d} {checksum}  {name}")
        else:
            found = proof.differences(_read(options.recorded), _read(options.here))
            for name, recorded, here in found:
                print(name if options.names_only else f"  {name:<32} {recorded:<44} {here}")
    except ReleaseError as error:
        print(f"make_release.py {options.command}: {error}", file=sys.stderr)
        return 1
    return 0
