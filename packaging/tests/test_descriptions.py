"""What the packages say of the libraries inside them and of themselves: Debian's Built-Using,
rpm's bundled() and the descriptions, from a components table, and the templates they fill."""

import tempfile
import unittest
from pathlib import Path

import debian.deb822

from release import ReleaseError, facts, packages, templates

FIXTURES = Path(__file__).parent / "fixtures"


class LibrariesInsideTest(unittest.TestCase):
    components = facts.read_components(FIXTURES / "bundled_components.tsv")

    def test_built_using_names_each_source_package_once(self) -> None:
        self.assertEqual(packages.built_using(self.components),
                         "gcc-12 (= 12.2.0-14+deb12u1), glibc (= 2.36-9+deb12u15)")

    def test_bundled_names_each_library_once(self) -> None:
        self.assertEqual(packages.bundled_provides(self.components),
                         "Provides: bundled(gcc-12) = 12.2.0-14+deb12u1\n"
                         "Provides: bundled(glibc) = 2.36-9+deb12u15")


class DescriptionTest(unittest.TestCase):
    package = facts.Package(name="p", version="1", maintainer="m", summary="s",
                            description=("First paragraph,", "two lines.", "", "Second."), revision="1")

    def test_debian_indents_each_line_and_marks_a_paragraph_break(self) -> None:
        self.assertEqual(packages.control_description(self.package), " First paragraph,\n two lines.\n .\n Second.")

    def test_the_control_file_reads_back_as_debian_reads_it(self) -> None:
        text = packages.control_text(self.package, "arm64", 42, LibrariesInsideTest.components)
        self.assertEqual(text.splitlines()[:3], ["Package: p", "Version: 1-1", "Architecture: arm64"])
        control = debian.deb822.Deb822(text)
        self.assertEqual((control["Installed-Size"], control["Built-Using"]),
                         ("42", "gcc-12 (= 12.2.0-14+deb12u1), glibc (= 2.36-9+deb12u15)"))
        self.assertEqual(control["Description"], "s\n First paragraph,\n two lines.\n .\n Second.")
        self.assertTrue(text.endswith("\n Second.\n"))

    def test_rpm_takes_the_lines_as_they_are(self) -> None:
        self.assertEqual(packages.rpm_description(self.package), "First paragraph,\ntwo lines.\n\nSecond.\n")


class TemplateTest(unittest.TestCase):
    def fill(self, text: str, values: dict[str, object]) -> str:
        with tempfile.NamedTemporaryFile("w", suffix=".in", encoding="utf-8") as template:
            template.write(text)
            template.flush()
            return templates.fill(template.name, values)

    def test_each_name_is_replaced_by_its_value(self) -> None:
        self.assertEqual(self.fill("Version: @version@-@version@\nSize: @size@\n", {"version": "1.0", "size": 12}),
                         "Version: 1.0-1.0\nSize: 12\n")

    def test_a_name_the_release_does_not_give_fails(self) -> None:
        with self.assertRaisesRegex(ReleaseError, "names architecture, which the release does not give"):
            self.fill("Architecture: @architecture@\n", {})


if __name__ == "__main__":
    unittest.main()
