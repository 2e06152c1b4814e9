"""Which Debian packages each platform, the release and CI take, derived from the table and the
machine, and what apt must do for them: on small tables of platforms, the project's own and a
fake dpkg."""

import dataclasses
import unittest
from unittest import mock

from release import ReleaseError, apt_plan, debian_packages, debian_tools, facts, lock
from release.debian_packages import PlatformPackages

X86_64 = ("Linux", "x86_64")
ARM64 = ("Linux", "aarch64")


BASE = facts.Platform(name="", title="", archive="", archive_format="tar.gz", debian=(), rpm="", extra_outputs=())


def platform(name: str, system: str = "Linux", processor: str = "x86_64", **fields: object) -> facts.Platform:
    """A platform of a small table, with the fields a case gives."""
    return dataclasses.replace(BASE, name=name, title=name, archive=name, system=system, processor=processor, **fields)


TABLE = {
    "linux-x86_64": platform("linux-x86_64", build_tools=("g++-x86-64-linux-gnu",), run_tools=("qemu-user-static",),
                             c_library="libc6-dev:amd64",
                             recorded=("g++-12-x86-64-linux-gnu", "gcc-12-x86-64-linux-gnu",
                                       "binutils-x86-64-linux-gnu", "libstdc++-12-dev-amd64-cross",
                                       "linux-libc-dev:amd64")),
    "linux-arm64": platform("linux-arm64", processor="aarch64", build_tools=("g++-aarch64-linux-gnu",),
                            run_tools=("qemu-user-static",), c_library="libc6-dev:arm64",
                            recorded=("g++-12-aarch64-linux-gnu", "libstdc++-12-dev-arm64-cross",
                                      "linux-libc-dev:arm64")),
    "linux-riscv64": platform("linux-riscv64", processor="riscv64", build_tools=("g++-riscv64-linux-gnu", "lld-19"),
                              run_tools=("qemu-user-static",), c_library="libc6-dev:riscv64", unpacked=True,
                              recorded=("g++-12-riscv64-linux-gnu", "lld-19", "linux-libc-dev:all")),
    "linux-armel": platform("linux-armel", processor="arm", build_tools=("g++-arm-linux-gnueabi",),
                            run_tools=("qemu-user-static",), c_library="libc6-dev:armel", unpacked=True,
                            recorded=("g++-12-arm-linux-gnueabi", "linux-libc-dev:armel")),
    "windows": platform("windows", system="Windows", build_tools=("g++-mingw-w64-x86-64",), run_tools=("wine64",),
                        recorded=("g++-mingw-w64-x86-64-win32", "mingw-w64-common")),
    "wasm32-wasi": platform("wasm32-wasi", system="WASI", processor="wasm32", build_tools=("clang-19",),
                            run_tools=("nodejs",), c_library="wasi-libc", recorded=("clang-19",),
                            extra_outputs=("npm", "web")),
}
LOCK = {entry.package: entry for entry in [
    lock.LockedPackage("cmake", "3.25.1-1", "bookworm"),
    lock.LockedPackage("liblzma5:amd64", "5.4.1-1+deb12u2", "bookworm"),
    lock.LockedPackage("g++-12", "12.2.0-14+deb12u1", "bookworm"),
    lock.LockedPackage("libc6-dev:amd64", "2.36-9+deb12u15", "bookworm"),
    lock.LockedPackage("libc6-dev:armel", "2.36-9+deb12u13", "bookworm"),
    lock.LockedPackage("linux-libc-dev:armel", "6.1.158-1", "bookworm"),
    lock.LockedPackage("libc6-dev:riscv64", "2.41-12+deb13u5", "trixie"),
    lock.LockedPackage("linux-libc-dev:all", "6.12.121-1", "trixie"),
    lock.LockedPackage("lld-19", "1:19.1.7-3~deb12u1", "bookworm")]}


class CrossNamingTest(unittest.TestCase):
    def test_a_cross_compilers_packages_are_named_as_the_machines_own(self) -> None:
        cases = [("g++-12-x86-64-linux-gnu", "g++-12"), ("gcc-12-aarch64-linux-gnu", "gcc-12"),
                 ("libstdc++-12-dev-amd64-cross", "libstdc++-12-dev"), ("libgcc-12-dev-arm64-cross", "libgcc-12-dev"),
                 ("binutils-x86-64-linux-gnu", "binutils-x86-64-linux-gnu"),
                 ("linux-libc-dev:amd64", "linux-libc-dev:amd64"),
                 ("g++-mingw-w64-x86-64-win32", "g++-mingw-w64-x86-64-win32"), ("clang-19", "clang-19")]
        for cross, native in cases:
            with self.subTest(cross):
                self.assertEqual(debian_packages.native_name(cross), native)


class PlatformPackagesTest(unittest.TestCase):
    def test_each_kind_of_platform_takes_its_packages(self) -> None:
        cases = [
            ("the machine's own", "linux-x86_64", X86_64,
             PlatformPackages(True, ("g++", "libc6-dev:amd64"),
                              ("g++-12", "gcc-12", "binutils-x86-64-linux-gnu", "libstdc++-12-dev",
                               "linux-libc-dev:amd64", "libc6-dev:amd64"), ())),
            ("cross-built by multiarch", "linux-arm64", X86_64,
             PlatformPackages(False, ("g++-aarch64-linux-gnu", "libc6-dev:arm64", "qemu-user-static"),
                              ("g++-12-aarch64-linux-gnu", "libstdc++-12-dev-arm64-cross", "linux-libc-dev:arm64",
                               "libc6-dev:arm64"), ())),
            ("cross-built on another machine", "linux-x86_64", ARM64,
             PlatformPackages(False, ("g++-x86-64-linux-gnu", "libc6-dev:amd64", "qemu-user-static"),
                              TABLE["linux-x86_64"].recorded + ("libc6-dev:amd64",), ())),
            ("unpacking its C library", "linux-riscv64", X86_64,
             PlatformPackages(False, ("g++-riscv64-linux-gnu", "lld-19", "qemu-user-static"),
                              ("g++-12-riscv64-linux-gnu", "lld-19", "linux-libc-dev:all", "libc6-dev:riscv64"),
                              ("libc6-dev:riscv64", "linux-libc-dev:all"))),
            ("without a C library of Debian's", "windows", X86_64,
             PlatformPackages(False, ("g++-mingw-w64-x86-64", "wine64"),
                              ("g++-mingw-w64-x86-64-win32", "mingw-w64-common"), ())),
        ]
        for name, platform_name, machine, expected in cases:
            with self.subTest(name):
                self.assertEqual(debian_packages.platform_packages(TABLE[platform_name], machine), expected)

    def test_on_every_linux_platforms_machine_the_projects_table_holds(self) -> None:
        table = facts.read_platforms()
        machines = {(entry.system, entry.processor) for entry in table.values() if entry.system == "Linux"}
        self.assertGreaterEqual(len(machines), 5)
        for machine in sorted(machines):
            with self.subTest(machine):
                chosen = {name: debian_packages.platform_packages(entry, machine) for name, entry in table.items()}
                natives = [name for name, packages in chosen.items() if packages.native]
                self.assertEqual(len(natives), 1)
                own = chosen[natives[0]]
                self.assertEqual(own.tools[0], "g++")
                self.assertEqual(own.unpacked, ())
                self.assertEqual([name for name in own.taken if name.endswith("-cross")
                                  or name.startswith(("gcc-12-", "g++-12-"))], [])
                for name, packages in chosen.items():
                    if not packages.native:
                        self.assertTrue(set(table[name].build_tools) <= set(packages.tools), name)
                        self.assertEqual(table[name].c_library in packages.unpacked, table[name].unpacked, name)


class ReleasePackagesTest(unittest.TestCase):
    def test_the_release_locks_its_tools_and_records_all_but_gpg(self) -> None:
        packages = debian_packages.release_packages(["linux-arm64", "wasm32-wasi"], TABLE, X86_64)
        self.assertEqual(packages.locked[:7], ("cmake", "dpkg", "liblzma5", "tar", "gzip", "git", "mandoc"))
        self.assertIn("gpg", packages.locked)
        self.assertEqual(set(packages.locked) - set(packages.recorded), {"gpg"})
        self.assertIn("libc6-dev:arm64", packages.recorded)
        self.assertTrue({"nodejs", "msitools", "qemu-user-static"} <= set(packages.needed))
        self.assertTrue(packages.npm)
        self.assertFalse(debian_packages.release_packages(["linux-arm64"], TABLE, X86_64).npm)
        self.assertEqual(debian_packages.release_packages([], TABLE, X86_64).unpacked,
                         ("libc6-dev:riscv64", "linux-libc-dev:all", "libc6-dev:armel", "linux-libc-dev:armel"))

    def test_an_unknown_platform_is_named_with_the_known_ones(self) -> None:
        with self.assertRaisesRegex(ReleaseError, "has no platform linux-sparc: name one of linux-x86_64 linux-arm64"):
            debian_packages.release_packages(["linux-arm64", "linux-sparc"], TABLE, X86_64)

    def test_the_projects_lock_names_exactly_what_its_release_takes(self) -> None:
        # As dpkg names them: a package of several architectures with its own (libbinutils:amd64).
        taken = debian_packages.release_packages((), facts.read_platforms(), X86_64).locked
        locked = list(lock.read_lock())
        for name in taken:
            with self.subTest(name):
                self.assertTrue(name in locked or f"{name}:amd64" in locked, f"{name} is not locked")
        for name in locked:
            with self.subTest(name):
                self.assertTrue(name in taken or name.removesuffix(":amd64") in taken, f"nothing takes {name}")


class AptTest(unittest.TestCase):
    def test_only_architectures_apt_does_not_know_are_added(self) -> None:
        cases: list[tuple[str, list[str], list[str], list[str]]] = [
                 ("foreign ones", ["libc6-dev:arm64", "g++", "libc6-dev:i386", "linux-libc-dev:arm64"], [],
                  ["arm64", "i386"]),
                 ("known ones", ["libc6-dev:arm64", "libc6-dev:amd64"], ["arm64"], []),
                 ("every one's", ["linux-libc-dev:all"], [], [])]
        for name, packages, foreign, added in cases:
            with self.subTest(name):
                self.assertEqual(apt_plan.architectures_to_add(packages, "amd64", foreign), added)

    def test_the_install_step_adds_the_architectures_it_needs_first(self) -> None:
        self.assertEqual(apt_plan.install_step(["mandoc", "zip"], "amd64", []), "apt-get install mandoc zip")
        self.assertEqual(apt_plan.install_step(["g++-aarch64-linux-gnu", "libc6-dev:arm64"], "amd64", []),
                         "dpkg --add-architecture arm64 && apt-get update && "
                         "apt-get install g++-aarch64-linux-gnu libc6-dev:arm64")

    def test_every_architecture_is_that_of_a_package_of_this_machines_debian_release(self) -> None:
        # riscv64's C library and linux-libc-dev:all come from Debian 13, by the tree's own apt configuration.
        self.assertEqual(apt_plan.every_architecture(LOCK, TABLE), ["amd64", "arm64", "armel"])
        self.assertEqual(apt_plan.every_architecture(lock.read_lock()), ["amd64", "arm64", "armel", "i386"])

    def test_npm_is_installed_where_the_machine_has_none(self) -> None:
        for found, installed in ((None, True), ("/usr/bin/npm", False)):
            with self.subTest(found), mock.patch.object(debian_packages.shutil, "which", return_value=found):
                plan = apt_plan.apt_plan(LOCK, "amd64", [], TABLE, X86_64)
                self.assertEqual("npm" in plan.packages, installed)
                self.assertEqual(debian_packages.missing_npm(debian_packages.release_packages([], TABLE, X86_64)),
                                 ["nodejs", "npm"] if installed else [])

    def test_the_plan_adds_architectures_and_installs_the_locked_versions(self) -> None:
        with mock.patch.object(debian_packages.shutil, "which", return_value=None):
            plan = apt_plan.apt_plan(LOCK, "amd64", ["i386"], TABLE, X86_64)
        # armel for the unpacked C library of this machine's Debian release; riscv64's is Debian 13's.
        self.assertEqual(plan.architectures, ("arm64", "armel"))
        self.assertEqual(plan.packages[:2], ("python3-debian", "python3-apt"))
        for package in ("cmake=3.25.1-1", "g++", "g++-12=12.2.0-14+deb12u1", "libc6-dev:amd64=2.36-9+deb12u15",
                        "lld-19=1:19.1.7-3~deb12u1", "libc6-dev:arm64", "qemu-user-static", "npm", "shellcheck",
                        "liblzma5:amd64=5.4.1-1+deb12u2"):
            self.assertIn(package, plan.packages)
        # Each package once, by the name dpkg gives it where the lock names it so.
        names = [package.partition("=")[0] for package in plan.packages]
        self.assertEqual(len(names), len(set(names)))
        self.assertNotIn("liblzma5", names)
        for unpacked in ("libc6-dev:armel", "linux-libc-dev:armel", "libc6-dev:riscv64", "linux-libc-dev:all"):
            self.assertNotIn(unpacked, names)
        self.assertEqual(apt_plan.apt_plan_lines(apt_plan.AptPlan(("arm64",), ("cmake=1", "zip"))),
                         ["architecture arm64", "package cmake=1", "package zip"])


class LackingTest(unittest.TestCase):
    def lacking(self, installed: list[str], unfetchable: list[str], names: list[str],
                with_release: bool = False) -> str:
        facts_of = {name: debian_tools.PackageFacts(name, "1", name, "1", "", mock.MagicMock()) for name in installed}
        with mock.patch.object(debian_tools, "installed_facts_of", return_value=facts_of), \
                mock.patch.object(apt_plan.unpacked, "fetchable", return_value=unfetchable), \
                mock.patch.object(apt_plan, "machine_architectures", return_value=("amd64", [])), \
                mock.patch.object(lock, "read_lock", return_value=LOCK):
            return apt_plan.lacking(names, with_release, TABLE, X86_64)

    def test_each_lack_is_named_with_the_apt_step_that_ends_it(self) -> None:
        arm64 = ["g++-aarch64-linux-gnu", "libc6-dev:arm64", "qemu-user-static"]
        cases: list[tuple[str, list[str], list[str], list[str], bool, str]] = [
            ("nothing", arm64, [], ["linux-arm64"], False, ""),
            ("the C library", ["g++-aarch64-linux-gnu", "qemu-user-static"], [], ["linux-arm64"], False,
             "Debian's libc6-dev:arm64, not installed: dpkg --add-architecture arm64 && apt-get update && "
             "apt-get install libc6-dev:arm64"),
            ("the compiler and runner", ["libc6-dev:arm64"], [], ["linux-arm64"], False,
             "Debian's g++-aarch64-linux-gnu qemu-user-static, not installed: "
             "apt-get install g++-aarch64-linux-gnu qemu-user-static"),
            ("the release's tools", arm64, [], ["linux-arm64"], True,
             "Debian's cmake dpkg liblzma5 tar gzip git mandoc zip wixl msitools faketime rpm, not installed: "
             "apt-get install cmake dpkg liblzma5 tar gzip git mandoc zip wixl msitools faketime rpm"),
            ("an unpacked C library apt's index lacks", ["g++-arm-linux-gnueabi", "qemu-user-static"],
             ["libc6-dev:armel"], ["linux-armel"], False,
             "apt's index cannot serve libc6-dev:armel, which the build unpacks: "
             "dpkg --add-architecture armel && apt-get update"),
            ("an unpacked C library of another Debian release", ["g++-riscv64-linux-gnu", "lld-19", "qemu-user-static"],
             ["libc6-dev:riscv64"], ["linux-riscv64"], False,
             "apt's index cannot serve libc6-dev:riscv64, which the build unpacks: Debian no longer serves the "
             f"locked versions: {lock.UPDATE_COMMAND}"),
        ]
        for name, installed, unfetchable, names, with_release, said in cases:
            with self.subTest(name):
                self.assertEqual(self.lacking(installed, unfetchable, names, with_release), said)


if __name__ == "__main__":
    unittest.main()
