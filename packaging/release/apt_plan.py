"""What apt must do on a machine for the packages the builds take (debian_packages.py): the
architectures it must learn, the packages this machine lacks, said with the apt step that brings
them, and everything CI installs on a fresh Debian machine (the apt plan)."""

import dataclasses
from collections.abc import Iterable, Mapping, Sequence

from . import debian_tools, facts, lock, unpacked
from .commands import run
from .debian_packages import missing_npm, release_packages, unique

# What CI needs besides the platforms' tools and the release's: the build tool and GoogleTest, the
# sanitizers' and the lint gate's tools, the checks of a made release (lintian, rpmlint, fresh
# systems, diffoscope, the repositories' clients and their keys), the web page's browsers and
# their display, and the schema checks.
CI_PACKAGES = ("ninja-build", "libgtest-dev", "mandoc", "clang", "libclang-rt-14-dev", "clang-format", "clang-tidy",
               "cppcheck", "mypy", "python3-typeshed", "pyflakes3", "shellcheck", "zip", "unzip", "rpm", "cpio",
               "lintian", "rpmlint", "mmdebstrap", "dpkg-dev", "diffoscope-minimal", "node-acorn",
               "chromium", "firefox-esr", "webkit2gtk-driver", "xvfb", "xauth", "locales",
               "gpg", "gpgv", "gpg-agent", "sqv", "apt-utils", "createrepo-c", "dnf", "curl", "python3-jsonschema",
               "python3-yaml")
# The release program's own, which CI installs before it can ask it anything.
RELEASE_PYTHON_PACKAGES = ("python3-debian", "python3-apt")


def architectures_to_add(packages: Iterable[str], architecture: str, foreign: Iterable[str]) -> list[str]:
    """The architectures of packages NAME:ARCH that apt of a machine of that architecture and those
    foreign ones does not know yet: each once, in the packages' order ("all" is every one's)."""
    known = {"all", architecture, *foreign}
    found: list[str] = []
    for package in packages:
        package_architecture = package.partition(":")[2]
        if package_architecture and package_architecture not in known and package_architecture not in found:
            found.append(package_architecture)
    return found


def machine_architectures() -> tuple[str, list[str]]:
    """This machine's architecture and the foreign ones its dpkg knows."""
    return (run("dpkg", "--print-architecture").strip(), run("dpkg", "--print-foreign-architectures").split())


def install_step(packages: Sequence[str], architecture: str, foreign: Iterable[str]) -> str:
    """The commands that install the packages on a machine of that architecture and those foreign ones."""
    added = [f"dpkg --add-architecture {name}" for name in architectures_to_add(packages, architecture, foreign)]
    return " && ".join([*added, *(["apt-get update"] if added else []), f"apt-get install {' '.join(packages)}"])


def _unfetchable_step(packages: Sequence[str], architecture: str, foreign: Iterable[str]) -> str:
    """What makes apt's index serve packages a build unpacks but cannot fetch: the lock must name
    them, and apt must know the architecture of one locked from this machine's Debian release."""
    locked = lock.read_lock()
    unlocked = [name for name in packages if name not in locked]
    if unlocked:
        return f"lock them: {lock.UPDATE_COMMAND} --add {' '.join(unlocked)}"
    added = architectures_to_add([name for name in packages if locked[name].debian == debian_tools.MACHINE_RELEASE],
                                 architecture, foreign)
    if added:
        return " && ".join([*(f"dpkg --add-architecture {name}" for name in added), "apt-get update"])
    return f"Debian no longer serves the locked versions: {lock.UPDATE_COMMAND}"


def lacking(names: Sequence[str], with_release: bool, platforms: Mapping[str, facts.Platform] | None = None,
            machine: tuple[str, str] | None = None) -> str:
    """What this machine lacks to build the named platforms (every one where none is named), and,
    with_release, to make their release: the Debian packages dpkg has not installed, with the apt
    step that installs them, and those a build unpacks that apt's index cannot serve; "" where it
    lacks none."""
    chosen = release_packages(names, platforms, machine)
    needed = chosen.needed if with_release else chosen.tools
    installed = debian_tools.installed_facts_of(needed)
    missing = list(unique((*(name for name in needed if name not in installed),
                           *(missing_npm(chosen) if with_release else []))))
    unfetchable = unpacked.fetchable(chosen.unpacked) if chosen.unpacked else []
    if not missing and not unfetchable:
        return ""
    architecture, foreign = machine_architectures()
    said = []
    if missing:
        said.append(f"Debian's {' '.join(missing)}, not installed: {install_step(missing, architecture, foreign)}")
    if unfetchable:
        said.append(f"apt's index cannot serve {' '.join(unfetchable)}, which the build unpacks: "
                    f"{_unfetchable_step(unfetchable, architecture, foreign)}")
    return ", and ".join(said)


@dataclasses.dataclass(frozen=True)
class AptPlan:
    """What CI adds to a fresh Debian machine: the architectures apt is to know (each for
    dpkg --add-architecture) and the arguments of one apt-get install, NAME=VERSION where the
    lock names the package, else NAME."""
    architectures: tuple[str, ...]
    packages: tuple[str, ...]


def apt_plan(locked: Mapping[str, lock.LockedPackage], architecture: str, foreign: Iterable[str],
             platforms: Mapping[str, facts.Platform] | None = None, machine: tuple[str, str] | None = None) -> AptPlan:
    """The plan for a machine of that architecture and those foreign ones: every platform's tools,
    the release's and CI's, and every package the lock takes from this machine's Debian release
    at its version; but those a build unpacks into its tree, whose architecture apt need only know
    where they come from this machine's release, and not at all where they come from another."""
    chosen = release_packages((), platforms, machine)
    here = {name: entry for name, entry in locked.items()
            if entry.debian == debian_tools.MACHINE_RELEASE and name not in chosen.unpacked}
    unpacked_here = [name for name in chosen.unpacked
                     if name in locked and locked[name].debian == debian_tools.MACHINE_RELEASE]

    def pinned(name: str) -> str:
        """NAME=VERSION of a locked package, as dpkg names it (liblzma5:amd64 for liblzma5), else NAME."""
        key = name if name in here else f"{name}:{architecture}"
        return f"{key}={here[key].version}" if key in here else name

    return AptPlan(tuple(architectures_to_add((*chosen.tools, *unpacked_here), architecture, foreign)),
                   unique(pinned(name) for name in (*RELEASE_PYTHON_PACKAGES, *CI_PACKAGES, *chosen.needed,
                                                    *missing_npm(chosen), *here)))


def apt_plan_lines(plan: AptPlan) -> list[str]:
    """The plan as apt-plan prints it: "architecture ARCH" lines, then "package NAME[=VERSION]" lines."""
    return [*(f"architecture {name}" for name in plan.architectures), *(f"package {name}" for name in plan.packages)]


def every_architecture(locked: Mapping[str, lock.LockedPackage],
                       platforms: Mapping[str, facts.Platform] | None = None) -> list[str]:
    """Every architecture apt must know on a machine of any of them to build every platform of the
    table: of each C library and recorded package named with one, but those the lock takes from
    another Debian release, which the tree's own apt configuration asks."""
    platforms = platforms if platforms is not None else facts.read_platforms()
    named = [name for platform in platforms.values() for name in (platform.c_library, *platform.recorded)]
    return architectures_to_add([name for name in named if name not in locked
                                 or locked[name].debian == debian_tools.MACHINE_RELEASE], "", ())
