"""Which Debian packages the builds and the release take, as Debian names them, from the table
of platforms and the machine the build runs on: each platform's tools, the packages whose files
go into its programs and those of them its build unpacks; the release's own tools and the
packages it is locked to; which of them this machine lacks, said with the apt step that brings
them; and what CI installs on a fresh Debian machine (the apt plan)."""

import dataclasses
import os
import re
from collections.abc import Iterable, Mapping, Sequence

from . import ReleaseError, debian_tools, facts, lock, signing, unpacked
from .commands import run

# The packages whose files write the release besides each platform's own: cmake installs,
# dpkg-deb packs with liblzma, tar and gzip pack the archives, git checks out the source
# archive's files. The release records them, with its tools below, and is built with exactly
# the versions the lock names, gpg's too, which signs a release where a key is given
# (recorded only where it signs).
BUILD_PACKAGES = ("cmake", "dpkg", "liblzma5", "tar", "gzip", "git")
# The release's tools: mandoc renders the Windows manual pages, zip packs them, wixl and
# msitools (msibuild) make the MSI at the release's time by faketime, rpm (rpmbuild) makes the
# RPM packages. Locked and recorded.
RELEASE_TOOLS = ("mandoc", "zip", "wixl", "msitools", "faketime", "rpm")
# npm pack makes the npm package, whose bytes are those of the npm and Node that run it: both are
# needed where a platform makes one, and recorded by the files that run, not locked.
NPM_PACKAGES = ("nodejs", "npm")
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


@dataclasses.dataclass(frozen=True)
class PlatformPackages:
    """What one platform takes on a machine: whether it is that machine's own (native), the
    packages to install for its compiler, C library and, if cross-built, runner (tools), the
    packages whose files go into its programs, as that machine names them (taken), and those of
    them its build unpacks into its tree instead of installing them (unpacked)."""
    native: bool
    tools: tuple[str, ...]
    taken: tuple[str, ...]
    unpacked: tuple[str, ...]


def this_machine() -> tuple[str, str]:
    """The system and processor of this machine, as the table and CMake name them."""
    uname = os.uname()
    return uname.sysname, uname.machine


def native_name(cross_name: str) -> str:
    """The package a machine's own compiler takes in the place of a cross compiler's: g++-12 of
    g++-12-x86-64-linux-gnu, libstdc++-12-dev of libstdc++-12-dev-amd64-cross; any other as it is."""
    name = re.sub(r"^((gcc|g\+\+)-[0-9]+)-.+$", r"\1", cross_name)
    return re.sub(r"^(.+)-[^-]+-cross$", r"\1", name)


def _unique(names: Iterable[str]) -> tuple[str, ...]:
    """The names, each once, in their first order, without empty ones (a platform without a C library)."""
    return tuple(dict.fromkeys(name for name in names if name))


def platform_packages(platform: facts.Platform, machine: tuple[str, str]) -> PlatformPackages:
    """What the platform takes on a machine of that system and processor: there, its own is built
    by Debian's g++ with the C library of the table; another is cross-built by its tools, and
    where its build unpacks the C library, that and the entry's packages of one architecture
    (NAME:ARCH) are unpacked, not installed."""
    taken = (*platform.recorded, platform.c_library)
    if (platform.system, platform.processor) == machine:
        return PlatformPackages(True, _unique(("g++", platform.c_library)),
                                _unique(native_name(name) for name in taken), ())
    tools = (*platform.build_tools, platform.c_library, *platform.run_tools)
    unpacked: tuple[str, ...] = ()
    if platform.unpacked:
        unpacked = _unique((platform.c_library, *(name for name in platform.recorded if ":" in name)))
        tools = tuple(name for name in tools if name != platform.c_library)
    return PlatformPackages(False, _unique(tools), _unique(taken), unpacked)


def every_platform(platforms: Mapping[str, facts.Platform], machine: tuple[str, str]) -> dict[str, PlatformPackages]:
    return {name: platform_packages(platform, machine) for name, platform in platforms.items()}


def _chosen(names: Sequence[str], platforms: Mapping[str, facts.Platform]) -> list[facts.Platform]:
    unknown = [name for name in names if name not in platforms]
    if unknown:
        raise ReleaseError(f"cmake/platforms.json has no platform {' '.join(unknown)}: name one of "
                           f"{' '.join(platforms)}")
    return [platforms[name] for name in names]


@dataclasses.dataclass(frozen=True)
class ReleasePackages:
    """The Debian packages of a release of some platforms: those whose files go into their
    programs (taken) and those of them builds unpack (unpacked); those the .buildinfo records,
    theirs and the release's own tools' (recorded); those the lock names, gpg's too (locked);
    those to install to build their programs (tools) and to make the release (needed)."""
    taken: tuple[str, ...]
    unpacked: tuple[str, ...]
    recorded: tuple[str, ...]
    locked: tuple[str, ...]
    tools: tuple[str, ...]
    needed: tuple[str, ...]


def release_packages(names: Sequence[str] = (), platforms: Mapping[str, facts.Platform] | None = None,
                     machine: tuple[str, str] | None = None) -> ReleasePackages:
    """The packages of a release of the named platforms (all the table's, where none is named)
    made on a machine (this one)."""
    platforms = platforms if platforms is not None else facts.read_platforms()
    chosen = _chosen(names, platforms) if names else list(platforms.values())
    each = [platform_packages(platform, machine or this_machine()) for platform in chosen]
    taken = _unique(name for packages in each for name in packages.taken)
    recorded = _unique((*BUILD_PACKAGES, *RELEASE_TOOLS, *taken))
    tools = _unique(name for packages in each for name in packages.tools)
    npm = NPM_PACKAGES if any("npm" in platform.extra_outputs for platform in chosen) else ()
    return ReleasePackages(taken=taken, unpacked=_unique(name for packages in each for name in packages.unpacked),
                           recorded=recorded, locked=_unique((*recorded, signing.GPG_PACKAGE)), tools=tools,
                           needed=_unique((*BUILD_PACKAGES, *RELEASE_TOOLS, *npm, *tools)))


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
    platforms = platforms if platforms is not None else facts.read_platforms()
    chosen = release_packages(names, platforms, machine)
    needed = chosen.needed if with_release else chosen.tools
    installed = debian_tools.installed_facts_of(needed)
    missing = [name for name in needed if name not in installed]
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
    return "; ".join(said)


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
    names = _unique((*RELEASE_PYTHON_PACKAGES, *CI_PACKAGES, *chosen.needed, *here))
    return AptPlan(tuple(architectures_to_add((*chosen.tools, *unpacked_here), architecture, foreign)),
                   tuple(f"{name}={here[name].version}" if name in here else name for name in names))


def apt_plan_lines(plan: AptPlan) -> list[str]:
    """The plan as apt-plan prints it: "architecture ARCH" lines, then "package NAME[=VERSION]" lines."""
    return [*(f"architecture {name}" for name in plan.architectures), *(f"package {name}" for name in plan.packages)]
