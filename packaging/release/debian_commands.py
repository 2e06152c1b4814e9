"""The commands that say what Debian packages a machine needs (apt-plan, missing-tools), and those
the checks of a made release take from the release program (next-release, run-programs), each
registered with its handler as the other commands are (cli.py)."""

import argparse
from typing import TypeAlias

from . import apt_plan, installed_programs, lock, package_release

Commands: TypeAlias = "argparse._SubParsersAction[argparse.ArgumentParser]"


def _apt_plan(options: argparse.Namespace) -> None:
    if options.every_architecture:
        plan = apt_plan.AptPlan(tuple(apt_plan.every_architecture(lock.read_lock())), ())
    else:
        architecture, foreign = apt_plan.machine_architectures()
        plan = apt_plan.apt_plan(lock.read_lock(), architecture, foreign)
    print("\n".join(apt_plan.apt_plan_lines(plan)))


def _missing_tools(options: argparse.Namespace) -> None:
    said = apt_plan.lacking(options.platforms, options.release)
    if said:
        print(said)


def _next_release(options: argparse.Namespace) -> None:
    print(package_release.next_release(options.changelog, options.change))


def _run_programs(options: argparse.Namespace) -> None:
    print(installed_programs.run_programs(options.root))


def add(commands: Commands) -> None:
    apt_plan = commands.add_parser("apt-plan", help="print what a fresh Debian machine needs for every build, test "
                                                    "and check, as CI installs it: \"architecture ARCH\" lines, for "
                                                    "dpkg --add-architecture, then \"package NAME=VERSION\" (locked) "
                                                    "or \"package NAME\" lines, the arguments of one apt-get install")
    apt_plan.add_argument("--every-architecture", action="store_true",
                          help="print only \"architecture ARCH\" lines, of every architecture apt must know on a "
                               "machine of any of them, as HACKING.md names them")
    apt_plan.set_defaults(handler=_apt_plan)


    missing_tools = commands.add_parser("missing-tools", help="print, in one line, the Debian packages this machine "
                                                              "lacks to build the platforms' programs, with the apt "
                                                              "step that installs them; nothing where it lacks none")
    missing_tools.add_argument("--platforms", nargs="+", default=[], metavar="NAME",
                               help="the platforms of cmake/platforms.json (every one by default)")
    missing_tools.add_argument("--release", action="store_true",
                               help="and the tools that make their release, its packages and its npm package")
    missing_tools.set_defaults(handler=_missing_tools)

    next_release = commands.add_parser("next-release", help="put the entry of the next package release at the top "
                                                            "of a changelog, and print its version")
    next_release.add_argument("--changelog", required=True, help="the changelog, packaging/changelog of a clone")
    next_release.add_argument("--change", default=package_release.REBUILD_CHANGE,
                              help="what the entry says changed (default: %(default)s)")
    next_release.set_defaults(handler=_next_release)

    run_programs = commands.add_parser("run-programs", help="run kantweg and senkweg as a package installed them "
                                                            "into a root (ROOT/usr/bin), by chroot, and fail unless "
                                                            "each prints exactly tests/expected/; needs root")
    run_programs.add_argument("--root", required=True, help="the root the package was installed into")
    run_programs.set_defaults(handler=_run_programs)
