"""What dpkg says of a package, as the .buildinfo records it, and apt's index of one."""

import dataclasses
import subprocess
import unittest

from release import ReleaseError, debian_tools


class PackageFactsTest(unittest.TestCase):
    def test_an_installed_package_is_named_as_dpkg_names_it(self) -> None:
        facts = debian_tools.package_facts("dpkg")
        self.assertEqual(facts.package, "dpkg")
        self.assertEqual(facts.version, subprocess.run(["dpkg-query", "-W", "-f=${Version}", "dpkg"],
                                                       capture_output=True, text=True, check=True).stdout)

    def test_a_package_neither_installed_nor_unpacked_is_named_with_how_to_install_it(self) -> None:
        with self.assertRaisesRegex(ReleaseError, "no-such-package-here is not installed: install it, apt-get install"):
            debian_tools.package_facts("no-such-package-here")


class IndexRecordTest(unittest.TestCase):
    def test_a_version_asked_for_is_the_record_apt_offers_of_it(self) -> None:
        offered = debian_tools.index_record("dpkg")
        assert offered is not None, "apt's index of this machine's Debian release has no dpkg"
        asked = debian_tools.index_record(f"dpkg={offered.version}")
        self.assertEqual(asked, dataclasses.replace(offered, wanted=f"dpkg={offered.version}"))
        self.assertRegex(offered.file_name, r"^dpkg_[^:]+_[a-z0-9]+\.deb$")


if __name__ == "__main__":
    unittest.main()
