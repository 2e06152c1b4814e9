"""From a link map to what the packages say of the libraries inside: the release program's reader
of link maps finds each linked file's Debian package by the real dpkg, on this machine or in a
tree's own root, and its library in packaging/libraries.json; a file no package holds and a
package no library is known for each stop it, saying so. And the notices made of them."""

import subprocess
import tempfile
import textwrap
import unittest
from pathlib import Path

from release import ReleaseError, components, debian_tools, facts, lock, notices, packages


def _compiler_file(name: str) -> Path:
    return Path(subprocess.run(["g++", f"-print-file-name={name}"], capture_output=True, text=True,
                               check=True).stdout.strip()).resolve()


def _dpkg(*arguments: str) -> str:
    return subprocess.run(["dpkg-query", *arguments], capture_output=True, text=True, check=True).stdout


class LinkMapTest(unittest.TestCase):
    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.tree = Path(folder.name)

    def components(self, *linked: Path) -> list[facts.Component]:
        """The components of a GNU ld map that loaded and took members of the files linked."""
        lines = [f"LOAD {path}" if str(path).endswith(".o") else f"{path}(member.o)" for path in linked]
        link_map = self.tree / "program.map"
        link_map.write_text("Archive member included to satisfy reference by file (symbol)\n\n"
                            + "\n".join(lines) + "\n", encoding="utf-8")
        return components.find_components(self.tree, [link_map])

    def test_a_folder_named_like_an_object_holds_no_object(self) -> None:
        # GNU ld loads each archive too; mktemp names folders as tmp.o1qe7476Ue, so a tree below
        # one names its unpacked C library by a path that holds ".o" before its end.
        tree = self.tree / "tmp.o1qe7476Ue"
        crt1, libc = _compiler_file("crt1.o"), tree / debian_tools.TREE_ROOT / "usr" / "lib" / "libc.a"
        link_map = self.tree / "program.map"
        link_map.write_text(f"LOAD {crt1}\nLOAD runtime/libsystem_io.a\nLOAD {libc}\nLOAD linker stubs\n\n"
                            f"{libc}(write.o)\n", encoding="utf-8")
        self.assertEqual(components.linked_files(tree, link_map), [crt1, libc])

    def test_the_c_library_and_gccs_runtime_give_their_entries_built_using_and_bundled(self) -> None:
        crt1, libc, libgcc = _compiler_file("crt1.o"), _compiler_file("libc.a"), _compiler_file("libgcc.a")
        found = self.components(crt1, libc, libgcc)
        owners = {path: _dpkg("-S", str(path)).split(":")[0] for path in (libc, libgcc)}
        glibc = next(c for c in found if c.upstream == "glibc")
        self.assertEqual(glibc.name, "GNU C Library (crt1.o, libc.a)")
        self.assertEqual(glibc.package.split(":")[0], owners[libc])
        self.assertEqual(glibc.upstream_version, _dpkg("-W", "-f=${source:Version}", glibc.package))
        self.assertEqual(glibc.license, "LGPL-2.1-or-later")
        self.assertEqual(glibc.copyright, f"/usr/share/doc/{owners[libc]}/copyright")
        gcc = next(c for c in found if c.name.endswith("(libgcc.a)"))
        self.assertEqual(gcc.package.split(":")[0], owners[libgcc])
        self.assertEqual(len(found), 2)
        gcc_source = _dpkg("-W", "-f=${source:Package} ${source:Version}", gcc.package).split()
        self.assertEqual(packages.built_using(found),
                         f"{gcc_source[0]} (= {gcc_source[1]}), glibc (= {glibc.upstream_version})")
        self.assertIn(f"Provides: bundled(glibc) = {glibc.upstream_version}", packages.bundled_provides(found))

    def lld_map(self, layout: str, *inputs: tuple[str | Path, str]) -> Path:
        """A map of lld's for ELF or of wasm-ld (layout "elf" or "wasm"), whose column In names the
        inputs, each with one symbol's line below it, indented further as lld indents them."""
        columns = {"elf": ("             VMA              LMA     Size Align Out     In      Symbol",
                           "{0:16x} {0:16x} {1:8x} {2:5}"),
                   "wasm": ("    Addr      Off     Size Out     In      Symbol", "       - {0:8x} {1:8x}")}
        header, numbers = columns[layout]
        lines = [header, numbers.format(0x10270, 0x8907, 4) + " .text"]
        for offset, (where, symbol) in enumerate(inputs):
            lines.append(numbers.format(offset, 0x1c, 4) + f"         {where}:({symbol})")
            lines.append(numbers.format(offset, 0x1c, 4) + f"                 {symbol}")
        link_map = self.tree / "program.map"
        link_map.write_text("\n".join(lines) + "\n", encoding="utf-8")
        return link_map

    def test_an_lld_map_gives_the_c_library_and_gccs_runtime(self) -> None:
        crt1, libc, libgcc = _compiler_file("crt1.o"), _compiler_file("libc.a"), _compiler_file("libgcc.a")
        link_map = self.lld_map("elf", (crt1, ".text"), ("kantweg/kantweg.cpp.o", ".text"),
                                (f"{libc}(write.o)", ".text"), (f"{libgcc}(_muldi3.o)", ".text"))
        found = {c.upstream: c for c in components.find_components(self.tree, [link_map])}
        self.assertEqual(len(found), 2)
        self.assertEqual(found["glibc"].name, "GNU C Library (crt1.o, libc.a)")
        self.assertEqual(found["glibc"].package.split(":")[0], _dpkg("-S", str(libc)).split(":")[0])
        self.assertTrue(next(c for c in found.values() if c.upstream != "glibc").name.endswith("(libgcc.a)"))

    def test_a_tree_in_a_folder_whose_names_hold_spaces_gives_its_unpacked_c_library(self) -> None:
        # The C library unpacked in a tree is named by its absolute path, which holds the tree's
        # folders, spaces, umlauts and parentheses too; the tree's own files by relative paths.
        tree = self.tree / "Eigene Dateien" / "Übungen (alt)" / "kantweg senkweg"
        crt1, libc = (tree / debian_tools.TREE_ROOT / "usr" / "lib" / name for name in ("crt1.o", "libc.a"))
        gnu_ld_map = self.tree / "gnu_ld.map"
        gnu_ld_map.write_text("Archive member included to satisfy reference by file (symbol)\n\n"
                              f"{libc}(write.o)\n                              kantweg/kantweg.cpp.o (write)\n\n"
                              f"LOAD {crt1}\nLOAD runtime/libsystem_io.a\nLOAD {libc}\n", encoding="utf-8")
        lld_map = self.lld_map("elf", (crt1, ".text"), ("kantweg/kantweg.cpp.o", ".text"),
                               (f"{libc}(write.o)", ".text"))
        for linker, link_map in (("GNU ld", gnu_ld_map), ("lld", lld_map)):
            with self.subTest(linker):
                self.assertEqual(sorted(components.linked_files(tree, link_map)), [crt1, libc])

    def test_a_wasm_ld_map_gives_wasi_libc_and_llvms_libraries(self) -> None:
        wasi = Path("/usr/lib/wasm32-wasi")
        if not (wasi / "libc++.a").exists():
            self.skipTest("needs Debian's wasi-libc and libc++-19-dev-wasm32")
        # A symbol's line that names a file is no input: libc++abi.a must not be taken from it.
        link_map = self.lld_map("wasm", (wasi / "crt1-command.o", "_start"), ("kantweg/kantweg.cpp.o", "main"),
                                (f"{wasi}/libc.a(write.o)", "write"),
                                (f"{wasi}/libc++.a(string.cpp.o)", f"{wasi}/libc++abi.a(x.o):(y)"))
        found_list = components.find_components(self.tree, [link_map])
        found = {c.upstream: c for c in found_list}
        self.assertEqual(len(found_list), 2)
        self.assertEqual(sorted(found), ["llvm-toolchain-19", "wasi-libc"])
        self.assertEqual(found["wasi-libc"].name, "wasi-libc (crt1-command.o, libc.a)")
        self.assertEqual(found["wasi-libc"].package, _dpkg("-S", str(wasi / "libc.a")).split(":")[0])
        llvm = found["llvm-toolchain-19"]
        self.assertEqual(llvm.name, "LLVM libc++, libc++abi and compiler-rt (libc++.a)")
        self.assertEqual(llvm.package, _dpkg("-S", str((wasi / "libc++.a").resolve())).split(":")[0])
        self.assertEqual(llvm.license, "Apache-2.0 WITH LLVM-exception")
        self.assertEqual(llvm.upstream_version, _dpkg("-W", "-f=${source:Version}", llvm.package))

    def test_a_map_without_a_library_stops_it(self) -> None:
        # Notices made of it would name nothing: the map is no program's, or its reader misses its lines.
        cases: list[tuple[str, list[tuple[str | Path, str]], str]] = [
            ("only the tree's own files", [("kantweg/kantweg.cpp.o", "main")], "show no file from outside the tree"),
            ("no input at all", [], "names no file that went into its program")]
        for name, inputs, message in cases:
            with self.subTest(name), self.assertRaisesRegex(ReleaseError, message):
                components.write_components(self.tree, [self.lld_map("wasm", *inputs)])
            self.assertFalse((self.tree / components.COMPONENTS_NAME).exists())

    def test_programs_of_other_libraries_stop_it(self) -> None:
        crt1, libc = _compiler_file("crt1.o"), _compiler_file("libc.a")
        first = self.lld_map("elf", (crt1, ".text"), (f"{libc}(write.o)", ".text"))
        second = first.with_name("second.map")
        first.rename(second)
        first = self.lld_map("elf", (crt1, ".text"))
        with self.assertRaisesRegex(ReleaseError, "links other library files than"):
            components.find_components(self.tree, [first, second])

    def test_notices_of_no_library_are_not_written(self) -> None:
        with self.assertRaisesRegex(ReleaseError, "name no library"):
            notices.notices_text(self.tree, facts.read_package(), [], lock.read_lock())

    def test_a_file_no_package_holds_stops_it(self) -> None:
        stray = self.tree.parent / f"{self.tree.name}-libstray.a"
        stray.write_bytes(b"!<arch>\n")
        self.addCleanup(stray.unlink)
        with self.assertRaisesRegex(ReleaseError, f"names no package for some of {stray}"):
            self.components(stray)

    def test_a_package_no_library_is_known_for_stops_it(self) -> None:
        # A package of our own making, installed by dpkg into the tree's root as a build installs
        # the C library it unpacks.
        package = self.tree / "package"
        (package / "DEBIAN").mkdir(parents=True)
        (package / "usr" / "lib").mkdir(parents=True)
        (package / "usr" / "lib" / "libexample.a").write_bytes(b"!<arch>\n")
        (package / "DEBIAN" / "control").write_text(textwrap.dedent("""\
            Package: libexample-dev
            Version: 1.0-1
            Architecture: all
            Maintainer: Example <example@example.org>
            Description: a library no entry of the table knows
            """), encoding="utf-8")
        deb = self.tree / "libexample-dev_1.0-1_all.deb"
        subprocess.run(["dpkg-deb", "--root-owner-group", "--build", package, deb], capture_output=True, check=True)
        debian_tools.install_into_tree(self.tree, [deb])
        installed = debian_tools.package_facts("libexample-dev", debian_tools.tree_databases([self.tree]))
        self.assertEqual((installed.version, installed.copyright),
                         ("1.0-1", self.tree / "debian-packages/root/usr/share/doc/libexample-dev/copyright"))
        with self.assertRaisesRegex(ReleaseError, r"The programs hold files of libexample-dev \(libexample.a\), whose "
                                                  r"library .*libraries.json does not know"):
            self.components(self.tree / "debian-packages" / "root" / "usr" / "lib" / "libexample.a")


class NoticesTest(unittest.TestCase):
    """The notices of the components of the tests' fixture, and their check."""

    def test_each_library_its_copyright_and_the_lgpl_exactly_once(self) -> None:
        found = facts.read_components(Path(__file__).parent / "fixtures" / "bundled_components.tsv")
        package = facts.read_package()
        with tempfile.TemporaryDirectory() as tree:
            text = notices.notices_text(tree, package, found, {})
        for component in found:
            self.assertIn(f"- {component.name}\n  version {component.upstream_version} of Debian's "
                          f"{component.upstream}, license {component.license},\n", text)
        lgpl = [component for component in found if component.is_lgpl]
        self.assertEqual(text.count("The programs are linked with the library"), len({c.upstream for c in lgpl}))
        self.assertEqual(text.count("======== The GNU Lesser General Public License, version 2.1\n"), 1 if lgpl else 0)
        self.assertIn(f"in {package.release}.tar.gz.", text)
        self.assertIn(Path("/usr/share/common-licenses/LGPL-2.1").read_text(encoding="utf-8"), text)

    def test_the_lgpl_is_said_as_its_license_expression_names_it(self) -> None:
        cases = [("LGPL-2.1-or-later", "version 2.1 or (at your option) any later version", ["2.1"]),
                 ("LGPL-3.0-only", "version 3", ["3.0"]), ("MIT AND LGPL-2.0+", "version 2 or (at your option) any "
                                                                             "later version", ["2.0"]),
                 ("GPL-3.0-or-later WITH GCC-exception-3.1", "", [])]
        for license, terms, versions in cases:
            with self.subTest(license):
                self.assertEqual((facts.lgpl_terms(license), facts.lgpl_versions(license)), (terms, versions))
        self.assertEqual(notices.lgpl_license_file("3.0"), Path("/usr/share/common-licenses/LGPL-3"))


if __name__ == "__main__":
    unittest.main()
