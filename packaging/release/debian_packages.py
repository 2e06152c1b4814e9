"""Which Debian packages the builds and the release take, as Debian names them, from the table
of platforms and the machine the build runs on: each platform's tools, the packages whose files
go into its programs and those of them its build unpacks; the release's own tools and the
packages it is locked to. What apt must do on a machine to have them is apt_plan.py's."""

import dataclasses
import os
import re
import shutil
from collections.abc import Iterable, Mapping, Sequence

from . import ReleaseError, facts, signing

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
# needed where a platform makes one, and recorded by the files that run, not locked. Any npm and
# Node will do (a Node installed from elsewhere brings its own npm), so they are looked for as
# programs, and installed from Debian's packages where they are missing.
NPM_PROGRAMS = {"node": "nodejs", "npm": "npm"}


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


def unique(names: Iterable[str]) -> tuple[str, ...]:
    """The names, each once, in their first order, without empty ones (a platform without a C library)."""
    return tuple(dict.fromkeys(name for name in names if name))


def platform_packages(platform: facts.Platform, machine: tuple[str, str]) -> PlatformPackages:
    """What the platform takes on a machine of that system and processor: there, its own is built
    by Debian's g++ with the C library of the table; another is cross-built by its tools, and
    where its build unpacks the C library, that and the entry's packages of one architecture
    (NAME:ARCH) are unpacked, not installed."""
    taken = (*platform.recorded, platform.c_library)
    if (platform.system, platform.processor) == machine:
        return PlatformPackages(True, unique(("g++", platform.c_library)),
                                unique(native_name(name) for name in taken), ())
    tools = (*platform.build_tools, platform.c_library, *platform.run_tools)
    unpacked: tuple[str, ...] = ()
    if platform.unpacked:
        unpacked = unique((platform.c_library, *(name for name in platform.recorded if ":" in name)))
        tools = tuple(name for name in tools if name != platform.c_library)
    return PlatformPackages(False, unique(tools), unique(taken), unpacked)


def chosen_platforms(names: Sequence[str], platforms: Mapping[str, facts.Platform]) -> list[facts.Platform]:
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
    those to install to build their programs (tools) and to make the release (needed); and
    whether it makes an npm package (npm)."""
    taken: tuple[str, ...]
    unpacked: tuple[str, ...]
    recorded: tuple[str, ...]
    locked: tuple[str, ...]
    tools: tuple[str, ...]
    needed: tuple[str, ...]
    npm: bool


def release_packages(names: Sequence[str] = (), platforms: Mapping[str, facts.Platform] | None = None,
                     machine: tuple[str, str] | None = None) -> ReleasePackages:
    """The packages of a release of the named platforms (all the table's, where none is named)
    made on a machine (this one)."""
    platforms = platforms if platforms is not None else facts.read_platforms()
    chosen = chosen_platforms(names, platforms) if names else list(platforms.values())
    each = [platform_packages(platform, machine or this_machine()) for platform in chosen]
    taken = unique(name for packages in each for name in packages.taken)
    recorded = unique((*BUILD_PACKAGES, *RELEASE_TOOLS, *taken))
    tools = unique(name for packages in each for name in packages.tools)
    return ReleasePackages(taken=taken, unpacked=unique(name for packages in each for name in packages.unpacked),
                           recorded=recorded, locked=unique((*recorded, signing.GPG_PACKAGE)), tools=tools,
                           needed=unique((*BUILD_PACKAGES, *RELEASE_TOOLS, *tools)),
                           npm=any("npm" in platform.extra_outputs for platform in chosen))


def missing_npm(packages: ReleasePackages) -> list[str]:
    """The Debian packages of npm and Node where the release makes an npm package and this machine lacks them."""
    return [package for program, package in NPM_PROGRAMS.items() if packages.npm and not shutil.which(program)]
