"""The bill of materials: valid JSON whatever its values hold, every program with the libraries
inside it, the build environment of the .buildinfo, and the same bill of the same release."""

import dataclasses
import json
import unittest
from pathlib import Path
from typing import Any

from release import facts, sbom
from release.release_files import ReleaseFile

FIXTURES = Path(__file__).parent / "fixtures"
PACKAGE = facts.Package(name="kantweg-senkweg", version="1.0.0", maintainer="m", summary="s", description=(),
                        revision="2")
# A manifest holds no program; the bill names it, and no program inside it.
FILES = [ReleaseFile("program-archive", "linux-x86_64", "x86_64", "p-linux-x86_64.tar.gz", "3" * 64),
         ReleaseFile("deb", "linux-x86_64", "amd64", "p_amd64.deb", "4" * 64),
         ReleaseFile("manifests", "linux-x86_64", "x86_64", "manifests/p.yaml", "5" * 64)]
RECORD = facts.TreeRecord(platform="linux-x86_64",
                          programs=(facts.Program("kantweg", "1" * 64), facts.Program("senkweg", "2" * 64)))


class BillOfMaterialsTest(unittest.TestCase):
    def setUp(self) -> None:
        self.buildinfo = (FIXTURES / "release.buildinfo").read_text(encoding="utf-8")
        self.files = list(FILES)

    def bill(self, components: list[facts.Component]) -> tuple[str, Any]:
        text = sbom.bill_of_materials(PACKAGE, self.files, [("linux-x86_64", components, RECORD)], self.buildinfo,
                                      1797465600)
        return text, json.loads(text)

    def test_each_program_names_the_libraries_inside_it(self) -> None:
        components = facts.read_components(FIXTURES / "bundled_components.tsv")
        _, bill = self.bill(components)
        programs = [c for c in bill["components"] if c["type"] == "application"]
        self.assertEqual([p["bom-ref"] for p in programs], ["linux-x86_64/kantweg", "linux-x86_64/senkweg"])
        glibc = programs[0]["components"][2]
        self.assertEqual((glibc["name"], glibc["version"], glibc["licenses"], glibc["purl"]),
                         ("GNU C Library (crt1.o, crti.o, crtn.o, libc.a)", "2.36-9+deb12u15",
                          [{"expression": "LGPL-2.1-or-later"}], "pkg:deb/debian/libc6-dev@2.36-9%2Bdeb12u15?arch=amd64"))
        self.assertEqual(bill["dependencies"][1], {"ref": "p_amd64.deb", "dependsOn": [p["bom-ref"] for p in programs]})
        self.assertEqual([d["ref"] for d in bill["dependencies"]], ["p-linux-x86_64.tar.gz", "p_amd64.deb"])
        files = [(c["name"], c["hashes"][0]["content"]) for c in bill["components"] if c["type"] == "file"]
        self.assertEqual(files, [(file.path, file.sha256) for file in sorted(FILES, key=lambda file: file.path)])
        self.assertEqual(bill["metadata"]["timestamp"], "2026-12-17T00:00:00Z")
        # The release is of a package release, its programs of their own version.
        self.assertEqual((bill["metadata"]["component"]["version"], programs[0]["version"]), ("1.0.0-2", "1.0.0"))

    def test_the_build_environment_is_the_buildinfos(self) -> None:
        _, bill = self.bill(facts.read_components(FIXTURES / "bundled_components.tsv"))
        environment = [(c["name"], c["version"], c["purl"]) for c in bill["formulation"][0]["components"]]
        self.assertEqual(environment, [("cmake", "3.25.1-1", "pkg:deb/debian/cmake@3.25.1-1"),
                                       ("g++-12", "12.2.0-14+deb12u1", "pkg:deb/debian/g%2B%2B-12@12.2.0-14%2Bdeb12u1"),
                                       ("libc6-dev:amd64", "2.36-9+deb12u15",
                                        "pkg:deb/debian/libc6-dev@2.36-9%2Bdeb12u15?arch=amd64")])

    def test_values_with_quotes_and_control_characters_stay_valid_json(self) -> None:
        odd = facts.Component(name='A "quoted"\tname\x01 \\ end', upstream="u", upstream_version="1",
                              license="MIT", package="p", package_version="1:2", source="s", source_version="1",
                              copyright="/c")
        _, bill = self.bill([odd])
        self.assertEqual(bill["components"][len(FILES)]["components"][0]["name"], odd.name)
        self.assertEqual(bill["components"][len(FILES)]["components"][0]["purl"], "pkg:deb/debian/p@1%3A2")

    def test_the_same_release_gives_the_same_bill_and_another_another_serial(self) -> None:
        components = facts.read_components(FIXTURES / "bundled_components.tsv")
        first, bill = self.bill(components)
        self.assertEqual(self.bill(components)[0], first)
        self.files[0] = dataclasses.replace(self.files[0], sha256="6" * 64)
        self.assertNotEqual(self.bill(components)[1]["serialNumber"], bill["serialNumber"])


if __name__ == "__main__":
    unittest.main()
