"""The winget and Scoop manifests: each is held to the files it names (their names, SHA-256 and
the MSI's codes as its tables hold them) and to the fields its documented format requires,
winget's manifest schema 1.6.0 and Scoop's app manifest; winget's are laid out as its community
repository wants and their versions sort as the package releases do by winget's rule; and none
is made without the download page's address."""

import contextlib
import functools
import io
import json
import os
import re
import shutil
import tempfile
import unittest
import unittest.mock
import zipfile
from pathlib import Path

import yaml

from release import ReleaseError, facts, msi, windows_manifests
from release.checksums import sha256
from tests.test_msi import EPOCH, PACKAGE, PROGRAMS, UPGRADE_CODE, icon, release, stage, table

URL = "https://downloads.example.org/kantweg-senkweg"
# What winget's schema 1.6.0 requires of each manifest, and the patterns of the fields held here.
WINGET_REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName", "License",
                      "ShortDescription", "ManifestType", "ManifestVersion"]}
WINGET_INSTALLER_REQUIRED = ["Architecture", "InstallerUrl", "InstallerSha256"]
IDENTIFIER_PART = r"[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}"
WINGET_LENGTHS = {"Publisher": (2, 256), "PackageName": (2, 256), "License": (3, 512), "ShortDescription": (3, 256)}
# Scoop's wiki names these its required properties; url and hash say what to fetch and check, bin what goes on PATH.
SCOOP_REQUIRED = ["version", "description", "homepage", "license", "url", "hash", "extract_dir", "bin"]
WINGET_FOLDER = "manifests/k/kantweg-senkweg/kantweg-senkweg/1.0.0.2"


def winget_part(text: str) -> tuple[int, str]:
    """A part of a version between dots as winget reads it: its leading number, and the rest."""
    digits = len(text) - len(text.lstrip("0123456789"))
    return int(text[:digits] or "0"), text[digits:]


def winget_compare(first: str, second: str) -> int:
    """winget's order of two versions (winget-pkgs' "Version Sorting", winget-cli's Version): part by
    part, a missing part 0; by number, then a part with text after its number before one without,
    and two texts by their characters, without regard to case."""
    ones, others = ([winget_part(part) for part in version.split(".")] for version in (first, second))
    for index in range(max(len(ones), len(others))):
        (number, text), (other_number, other_text) = (
            parts[index] if index < len(parts) else (0, "") for parts in (ones, others))
        if number != other_number:
            return -1 if number < other_number else 1
        if text.lower() != other_text.lower():
            if not text or not other_text:
                return 1 if not text else -1
            return -1 if text.lower() < other_text.lower() else 1
    return 0


@unittest.skipUnless(all(shutil.which(tool) for tool in msi.TOOLS) or os.environ.get("CI"),
                     "needs Debian's wixl, msitools and faketime")
class ManifestsTest(unittest.TestCase):
    def release(self, folder: Path, url: str | None) -> tuple[list[str], str]:
        """A small release's MSI and zip in folder/out, and the manifests written beside them, with what it printed."""
        files = stage(folder)
        output = folder / "out"
        output.mkdir()
        msi_name, zip_name = f"{files.name}.msi", f"{files.name}.zip"
        codes = msi.make(PACKAGE, files, PROGRAMS, UPGRADE_CODE, output / msi_name, EPOCH, icon(files))
        with zipfile.ZipFile(output / zip_name, "w") as archive:
            for path in sorted(files.rglob("*")):
                archive.write(path, path.relative_to(folder).as_posix())
        printed = io.StringIO()
        with unittest.mock.patch.dict(os.environ, {windows_manifests.URL_SETTING: url or ""}), \
                contextlib.redirect_stdout(printed):
            names = windows_manifests.write(PACKAGE, output, msi_name, codes, zip_name, PROGRAMS)
        return names, printed.getvalue()

    def test_the_winget_manifests_name_the_msi_its_checksum_and_codes_with_every_required_field(self) -> None:
        with tempfile.TemporaryDirectory() as work:
            names, _ = self.release(Path(work), URL + "/")
            output = Path(work) / "out"
            identifier = "kantweg-senkweg.kantweg-senkweg"
            self.assertEqual(sorted(name for name in names if name.endswith(".yaml")), [
                f"{WINGET_FOLDER}/{identifier}.installer.yaml", f"{WINGET_FOLDER}/{identifier}.locale.en-US.yaml",
                f"{WINGET_FOLDER}/{identifier}.yaml"])
            manifests = {}
            for name in names:
                if name.endswith(".yaml"):
                    manifest = yaml.safe_load((output / name).read_text(encoding="utf-8"))
                    manifests[manifest["ManifestType"]] = manifest
                    # winget's repository holds a manifest's identifier and version to its folders.
                    self.assertEqual(Path(name).parent.parts[-3:],
                                     (*manifest["PackageIdentifier"].split("."), manifest["PackageVersion"]))
            self.assertEqual(sorted(manifests), sorted(WINGET_REQUIRED))
            for kind, manifest in manifests.items():
                with self.subTest(kind):
                    self.assertEqual([field for field in WINGET_REQUIRED[kind] if field not in manifest], [])
                    self.assertRegex(manifest["PackageIdentifier"], rf"^{IDENTIFIER_PART}(\.{IDENTIFIER_PART}){{1,7}}$")
                    self.assertEqual((manifest["PackageIdentifier"], manifest["PackageVersion"]),
                                     ("kantweg-senkweg.kantweg-senkweg", "1.0.0.2"))
                    self.assertGreaterEqual(tuple(map(int, manifest["ManifestVersion"].split("."))), (1, 6, 0))

            database = output / "kantweg-senkweg-1.0.0-2-win64.msi"
            properties = dict(row[:2] for row in table(database, "Property"))
            installer = manifests["installer"]
            self.assertEqual((installer["InstallerType"], installer["Scope"], installer["ProductCode"]),
                             ("msi", "machine", properties["ProductCode"]))
            self.assertEqual(installer["AppsAndFeaturesEntries"], [{
                "DisplayName": properties["ProductName"], "Publisher": properties["Manufacturer"],
                "DisplayVersion": properties["ProductVersion"], "ProductCode": properties["ProductCode"],
                "UpgradeCode": properties["UpgradeCode"]}])
            [entry] = installer["Installers"]
            self.assertEqual([field for field in WINGET_INSTALLER_REQUIRED if field not in entry], [])
            self.assertEqual((entry["Architecture"], entry["InstallerUrl"]), ("x64", f"{URL}/{database.name}"))
            self.assertRegex(entry["InstallerSha256"], r"^[A-Fa-f0-9]{64}$")
            self.assertEqual(entry["InstallerSha256"].lower(), sha256(database))
            installed = [row[2].split("|")[-1] for row in table(database, "File")]
            self.assertEqual([f"{command}.exe" for command in installer["Commands"]],
                             [program for program in PROGRAMS if program in installed])
            self.assertTrue(all(1 <= len(command) <= 40 for command in installer["Commands"]))

            locale = manifests["defaultLocale"]
            self.assertEqual(manifests["version"]["DefaultLocale"], locale["PackageLocale"])
            for field, (shortest, longest) in WINGET_LENGTHS.items():
                self.assertTrue(shortest <= len(locale[field]) <= longest, field)
            self.assertEqual(locale["License"], "LicenseRef-Not-yet-licensed")
            self.assertEqual(locale["PackageUrl"], URL)

    def test_the_scoop_manifest_names_the_zip_its_checksum_folder_and_programs(self) -> None:
        with tempfile.TemporaryDirectory() as work:
            names, _ = self.release(Path(work), URL)
            output = Path(work) / "out"
            [name] = [name for name in names if name.endswith(".json")]
            self.assertEqual(name, "kantweg-senkweg.json")
            manifest = json.loads((output / name).read_text(encoding="utf-8"))
            self.assertEqual([field for field in SCOOP_REQUIRED if not manifest.get(field)], [])
            zip_name = manifest["url"].rpartition("/")[2]
            self.assertEqual(manifest["url"], f"{URL}/{zip_name}")
            self.assertEqual(manifest["hash"], sha256(output / zip_name))
            self.assertEqual((manifest["version"], manifest["license"]), ("1.0.0-2", facts.OWN_LICENSE))
            with zipfile.ZipFile(output / zip_name) as archive:
                entries = archive.namelist()
            self.assertEqual({entry.split("/")[0] for entry in entries}, {manifest["extract_dir"]})
            self.assertEqual([program for program in manifest["bin"]
                              if f"{manifest['extract_dir']}/{program.replace(chr(92), '/')}" not in entries], [])
            self.assertEqual(manifest["bin"], ["bin\\kantweg.exe", "bin\\senkweg.exe"])

    def test_without_the_download_address_none_is_made_and_the_release_says_so(self) -> None:
        with tempfile.TemporaryDirectory() as work:
            names, printed = self.release(Path(work), None)
            self.assertEqual(names, [])
            self.assertEqual(printed, windows_manifests.NO_URL_NOTE + "\n")
            self.assertEqual(sorted(path.suffix for path in (Path(work) / "out").iterdir()), [".msi", ".zip"])


class WingetVersionTest(unittest.TestCase):
    def test_winget_sorts_package_releases_1_to_12_as_they_count(self) -> None:
        # The Debian form is shown to fail by the same rule, which winget-pkgs' documents describe so.
        releases = [release(revision=str(revision)) for revision in range(1, 13)]
        cases = [("VERSION.N", windows_manifests.winget_version, True),
                 ("VERSION-N", lambda package: package.package_version, False)]
        for name, version, in_order in cases:
            with self.subTest(name):
                versions = [version(package) for package in releases]
                self.assertEqual(sorted(versions, key=functools.cmp_to_key(winget_compare)) == versions, in_order)
        self.assertEqual(windows_manifests.winget_version(releases[2]), "1.0.0.3")

    def test_the_releases_display_versions_do_not_overlap_and_sort_with_them(self) -> None:
        codes = msi.Codes(upgrade=UPGRADE_CODE, product=UPGRADE_CODE, package=UPGRADE_CODE)
        entries: list[tuple[str, str]] = []
        for revision in range(1, 13):
            package = release(revision=str(revision))
            texts = windows_manifests.winget_manifests(package, "k.msi", "0" * 64, codes, PROGRAMS,
                                                       facts.OWN_LICENSE, URL)
            installer = yaml.safe_load(texts[windows_manifests.winget_names(package)["installer"]])
            [entry] = installer["AppsAndFeaturesEntries"]
            entries.append((installer["PackageVersion"], entry["DisplayVersion"]))
        versions = sorted((version for version, _ in entries), key=functools.cmp_to_key(winget_compare))
        display = [dict(entries)[version] for version in versions]
        self.assertEqual(len(set(display)), len(display))
        self.assertEqual(sorted(display, key=functools.cmp_to_key(winget_compare)), display)

    def test_the_comparison_is_wingets(self) -> None:
        cases = [("1.0.0.3", "1.0.0.12", -1), ("1.0.0-10", "1.0.0-2", -1), ("1.0", "1.0.0", 0),
                 ("1.0.1", "1.0.0.9", 1), ("1.0a", "1.0", -1), ("1.0A", "1.0a", 0)]
        for first, second, expected in cases:
            with self.subTest(f"{first} against {second}"):
                self.assertEqual((winget_compare(first, second), winget_compare(second, first)), (expected, -expected))


class ReadmeTest(unittest.TestCase):
    def test_the_readme_shows_this_releases_codes_and_versions(self) -> None:
        # A new package release writes its own into the README's Windows section.
        package = facts.read_package()
        product = msi.release_codes(package, facts.read_upgrade_code()).product
        release_name, folder = package.package_version, windows_manifests.winget_folder(package)
        shown = [("the ProductCode", f"that of {release_name} is `{product}`"),
                 ("the uninstall", f"    msiexec /x {product} /qn\n"),
                 ("the version Windows shows", f"({msi.product_version(package)}\nfor {release_name}, as npm counts it)"),
                 ("winget's version", f"({windows_manifests.winget_version(package)} for\n{release_name},"),
                 ("winget's folder", f"    winget install --manifest {str(folder).replace('/', chr(92))}\n"),
                 ("winget's uninstall", f"winget uninstall {windows_manifests.package_identifier(package)}`")]
        readme = (facts.SOURCE_DIR / "README.md").read_text(encoding="utf-8")
        for name, text in shown:
            with self.subTest(name):
                self.assertIn(text, readme)


class DownloadUrlTest(unittest.TestCase):
    def test_only_a_web_address_is_taken_without_its_trailing_slash(self) -> None:
        cases = [("https", "https://d.example.org/k/", "https://d.example.org/k"),
                 ("http", "http://127.0.0.1:8/", "http://127.0.0.1:8"), ("unset", "", None),
                 ("a path", "/srv/downloads", ReleaseError), ("another scheme", "ftp://d.example.org", ReleaseError)]
        for name, setting, expected in cases:
            with self.subTest(name), unittest.mock.patch.dict(os.environ, {windows_manifests.URL_SETTING: setting}):
                if expected is ReleaseError:
                    with self.assertRaisesRegex(ReleaseError, "http:// or https://"):
                        windows_manifests.download_url()
                else:
                    self.assertEqual(windows_manifests.download_url(), expected)


class YamlTest(unittest.TestCase):
    def test_what_it_writes_yaml_reads_back_as_it_was(self) -> None:
        value: dict[str, windows_manifests.Value] = {
            "Text": "a: b # c \"d\" \\ e", "Number like": "1.0", "Empty": "", "Umlaut": "\u00fc",
            "List": ["x", "- y"], "Nested": [{"A": "1", "B": ["2"]}, {"C": "3"}]}
        text = windows_manifests.yaml_text(value, "https://schema.example.org/s.json")
        self.assertTrue(text.startswith("# yaml-language-server: $schema=https://schema.example.org/s.json\n"))
        self.assertEqual(yaml.safe_load(text), value)
        self.assertFalse(re.search(r"\s$", text.replace("\n", "")))


if __name__ == "__main__":
    unittest.main()
