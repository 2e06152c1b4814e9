"""From a link map to what the packages say of the libraries inside: the build's reader of link
maps (cmake/bundled_components.cmake) finds each linked file's Debian package by dpkg, on this
machine or in a tree's own root, and its library in packaging/libraries.json; a file no package
holds and a package no library is known for each stop it, saying so."""

import subprocess
import tempfile
import textwrap
import unittest
from pathlib import Path

from release import facts, packages

COMPONENTS_SCRIPT = facts.SOURCE_DIR / "cmake" / "bundled_components.cmake"


def _compiler_file(name: str) -> Path:
    return Path(subprocess.run(["g++", f"-print-file-name={name}"], capture_output=True, text=True,
                               check=True).stdout.strip()).resolve()


def _dpkg(*arguments: str) -> str:
    return subprocess.run(["dpkg-query", *arguments], capture_output=True, text=True, check=True).stdout


def _message(result: subprocess.CompletedProcess[str]) -> str:
    """What CMake said, its lines joined: CMake wraps a message at a width the paths in it decide."""
    return " ".join(result.stderr.split())


class LinkMapTest(unittest.TestCase):
    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.tree = Path(folder.name)

    def components(self, *linked: Path) -> subprocess.CompletedProcess[str]:
        """Runs the build's step on a link map that loaded and took members of the files linked."""
        lines = [f"LOAD {path}" if str(path).endswith(".o") else f"{path}(member.o)" for path in linked]
        link_map = self.tree / "program.map"
        link_map.write_text("Archive member included to satisfy reference by file (symbol)\n\n"
                            + "\n".join(lines) + "\n", encoding="utf-8")
        return subprocess.run(["cmake", f"-DBUILD_DIR={self.tree}", f"-DMAPS={link_map}",
                               f"-DOUTPUT={self.tree / 'bundled_components.tsv'}", "-P", COMPONENTS_SCRIPT],
                              capture_output=True, text=True, check=False)

    def test_the_c_library_and_gccs_runtime_give_their_entries_built_using_and_bundled(self) -> None:
        crt1, libc, libgcc = _compiler_file("crt1.o"), _compiler_file("libc.a"), _compiler_file("libgcc.a")
        result = self.components(crt1, libc, libgcc)
        self.assertEqual(result.returncode, 0, result.stderr)
        found = facts.read_components(self.tree / "bundled_components.tsv")
        owners = {path: _dpkg("-S", str(path)).split(":")[0] for path in (libc, libgcc)}
        glibc = next(c for c in found if c.upstream == "glibc")
        self.assertEqual(glibc.name, "GNU C Library (crt1.o, libc.a)")
        self.assertEqual(glibc.package.split(":")[0], owners[libc])
        self.assertEqual(glibc.upstream_version, _dpkg("-W", "-f=${source:Version}", glibc.package))
        self.assertEqual(glibc.license, "LGPL-2.1-or-later")
        gcc = next(c for c in found if c.name.endswith("(libgcc.a)"))
        self.assertEqual(gcc.package.split(":")[0], owners[libgcc])
        self.assertEqual(len(found), 2)
        gcc_source = _dpkg("-W", "-f=${source:Package} ${source:Version}", gcc.package).split()
        self.assertEqual(packages.built_using(found),
                         f"{gcc_source[0]} (= {gcc_source[1]}), glibc (= {glibc.upstream_version})")
        self.assertIn(f"Provides: bundled(glibc) = {glibc.upstream_version}", packages.bundled_provides(found))

    def lld_components(self, layout: str, *inputs: tuple[str | Path, str]) -> subprocess.CompletedProcess[str]:
        """Runs the build's step on a map of lld's for ELF or of wasm-ld (layout "elf" or "wasm"),
        whose column In names the inputs, each with one symbol's line below it, indented further
        as lld indents them."""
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
        return subprocess.run(["cmake", f"-DBUILD_DIR={self.tree}", f"-DMAPS={link_map}",
                               f"-DOUTPUT={self.tree / 'bundled_components.tsv'}", "-P", COMPONENTS_SCRIPT],
                              capture_output=True, text=True, check=False)

    def test_an_lld_map_gives_the_c_library_and_gccs_runtime(self) -> None:
        crt1, libc, libgcc = _compiler_file("crt1.o"), _compiler_file("libc.a"), _compiler_file("libgcc.a")
        result = self.lld_components("elf", (crt1, ".text"), ("kantweg/kantweg.cpp.o", ".text"),
                                     (f"{libc}(write.o)", ".text"), (f"{libgcc}(_muldi3.o)", ".text"))
        self.assertEqual(result.returncode, 0, result.stderr)
        found = {c.upstream: c for c in facts.read_components(self.tree / "bundled_components.tsv")}
        self.assertEqual(len(found), 2)
        self.assertEqual(found["glibc"].name, "GNU C Library (crt1.o, libc.a)")
        self.assertEqual(found["glibc"].package.split(":")[0], _dpkg("-S", str(libc)).split(":")[0])
        self.assertTrue(next(c for c in found.values() if c.upstream != "glibc").name.endswith("(libgcc.a)"))

    def test_a_wasm_ld_map_gives_wasi_libc_and_llvms_libraries(self) -> None:
        wasi = Path("/usr/lib/wasm32-wasi")
        if not (wasi / "libc++.a").exists():
            self.skipTest("needs Debian's wasi-libc and libc++-19-dev-wasm32")
        # A symbol's line that names a file is no input: libc++abi.a must not be taken from it.
        result = self.lld_components("wasm", (wasi / "crt1-command.o", "_start"),
                                     ("kantweg/kantweg.cpp.o", "main"), (f"{wasi}/libc.a(write.o)", "write"),
                                     (f"{wasi}/libc++.a(string.cpp.o)", f"{wasi}/libc++abi.a(x.o):(y)"))
        self.assertEqual(result.returncode, 0, result.stderr)
        components = facts.read_components(self.tree / "bundled_components.tsv")
        found = {c.upstream: c for c in components}
        self.assertEqual(len(components), 2)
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
            ("only the tree's own files", [("kantweg/kantweg.cpp.o", "main")],
             "show no file from outside the tree"),
            ("no input at all", [], "names no file that went into its program")]
        for name, inputs, message in cases:
            with self.subTest(name):
                result = self.lld_components("wasm", *inputs)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, _message(result))
                self.assertFalse((self.tree / "bundled_components.tsv").exists())

    def test_notices_of_no_library_are_not_written(self) -> None:
        components = self.tree / "bundled_components.tsv"
        components.write_text("", encoding="utf-8")
        notices = self.tree / "THIRD-PARTY-NOTICES.txt"
        result = subprocess.run(["cmake", f"-DCOMPONENTS={components}", f"-DOUTPUT={notices}", "-DPACKAGE=p",
                                 "-DVERSION=1", f"-DSOURCE_DIR={facts.SOURCE_DIR}", "-P",
                                 facts.SOURCE_DIR / "cmake" / "notices.cmake"],
                                capture_output=True, text=True, check=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("names no library", _message(result))
        self.assertFalse(notices.exists())

    def test_a_file_no_package_holds_stops_it(self) -> None:
        stray = self.tree.parent / f"{self.tree.name}-libstray.a"
        stray.write_bytes(b"!<arch>\n")
        self.addCleanup(stray.unlink)
        result = self.components(stray)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("names no package for some of", _message(result))
        self.assertIn(str(stray), _message(result))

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
        install = self.tree / "install.cmake"
        install.write_text(f"include({facts.SOURCE_DIR}/cmake/debian_packages.cmake)\n"
                           f"install_into_tree({self.tree} {deb})\n", encoding="utf-8")
        subprocess.run(["cmake", "-P", install], capture_output=True, check=True)
        result = self.components(self.tree / "debian-packages" / "root" / "usr" / "lib" / "libexample.a")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("The programs hold files of libexample-dev (libexample.a), whose library", _message(result))
        self.assertIn("libraries.json does not know", _message(result))


class ComponentsTableTest(unittest.TestCase):
    """The build's reader of the components table, which the notices are made from."""

    def read(self, text: str) -> subprocess.CompletedProcess[str]:
        with tempfile.TemporaryDirectory() as folder:
            table, script = Path(folder) / "bundled_components.tsv", Path(folder) / "read.cmake"
            table.write_text(text, encoding="utf-8")
            script.write_text(f"include({COMPONENTS_SCRIPT})\nread_bundled_components({table} component)\n"
                              "message(STATUS \"${component_COUNT} ${component_0_UPSTREAM}\")\n", encoding="utf-8")
            return subprocess.run(["cmake", "-P", script], capture_output=True, text=True, check=False)

    def test_each_line_is_a_component(self) -> None:
        result = self.read((Path(__file__).parent / "fixtures" / "bundled_components.tsv").read_text(encoding="utf-8"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("-- 3 gcc-12", result.stdout)

    def test_an_empty_or_short_table_stops_the_build(self) -> None:
        line = (Path(__file__).parent / "fixtures" / "bundled_components.tsv").read_text(encoding="utf-8").split("\n")[0]
        for name, text, message in [("empty", "", "names no library"),
                                    ("a field short", line.rsplit("\t", 1)[0] + "\n", ":1 is no component"),
                                    ("a field empty", line.replace("\tgcc-12\t", "\t\t", 1) + "\n", ":1 is no component")]:
            with self.subTest(name):
                result = self.read(text)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, _message(result))


if __name__ == "__main__":
    unittest.main()
