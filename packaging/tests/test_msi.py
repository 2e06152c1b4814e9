"""The Windows installer: its numeric version counts every package release as npm's does, its
codes are the release's, its tables put bin\\ on the system PATH and the programs in the Start
menu, remember the install folder and find an older release's, keep Windows Installer's rules for
a 64-bit package and refuse a downgrade, and two builds at other times and in other time zones
and folders give the same bytes."""

import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import unittest.mock
import uuid
from pathlib import Path

from release import ReleaseError, commands, facts, msi, packages, proof
from release.checksums import sha256sums
from release.reproducible import set_times
from tests.installer_tables import faults, table

PACKAGE = facts.Package(name="kantweg-senkweg", version="1.0.0", maintainer="The Maintainers <m@example.org>",
                        summary="two programs", description=(), revision="2")
UPGRADE_CODE = "{A4E5ACB5-3BD2-423D-90F3-70EC58A8CE2D}"
EPOCH = 1765843200
PROGRAMS = ["kantweg.exe", "senkweg.exe"]
# The staged programs' FILEVERSION, and the codes the released 1.0.0-3 installed its components with.
VERSIONS = {"kantweg.exe": "1.2.3.4", "senkweg.exe": "1.2.3.4"}
RELEASED_COMPONENTS = {"README.md": "{DAB4988F-153F-5095-964F-72FC81EC77A0}",
                       "bin/kantweg.exe": "{A166B6F5-03D1-5191-91DB-3C4D179AA086}"}


def release(**changes: str) -> facts.Package:
    return facts.Package(**dict(PACKAGE.__dict__, **changes))


class CodesAndVersionTest(unittest.TestCase):
    def test_the_product_version_is_npms_within_the_msi_fields(self) -> None:
        cases = [("the first release", "1.0.0", "1", "1.0.0"), ("a rebuild", "1.0.0", "2", "1.0.1"),
                 ("a patch", "1.2.3", "1", "1.2.3000"),
                 ("the highest third field", "255.255.65", "536", "255.255.65535"),
                 ("a third field too high", "1.0.65", "537", None),
                 ("a major version too high", "256.0.0", "1", None)]
        for name, version, revision, expected in cases:
            with self.subTest(name):
                package = release(version=version, revision=revision)
                if expected is None:
                    with self.assertRaisesRegex(ReleaseError, "Windows Installer's three fields hold at most"):
                        msi.product_version(package)
                else:
                    self.assertEqual(msi.product_version(package), expected)

    def test_a_rebuild_keeps_its_codes_and_a_new_package_release_gets_new_ones(self) -> None:
        first, again, next_release = (msi.release_codes(package, UPGRADE_CODE)
                                      for package in (PACKAGE, release(), release(revision="3")))
        self.assertEqual(first, again)
        self.assertEqual(next_release.upgrade, first.upgrade)
        self.assertNotEqual(next_release.product, first.product)
        self.assertNotEqual(next_release.package, first.package)
        self.assertNotEqual(first.product, first.package)
        for code in (first.product, first.package):
            self.assertRegex(code, r"^\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}$")
            self.assertEqual(uuid.UUID(code).version, 5)

    def test_the_upgrade_code_is_read_from_the_release_facts_as_windows_writes_a_guid(self) -> None:
        self.assertRegex(facts.read_upgrade_code(), r"^\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}$")
        with tempfile.TemporaryDirectory() as folder:
            for name, code in [("lower case", UPGRADE_CODE.lower()), ("no braces", UPGRADE_CODE[1:-1]), ("none", None)]:
                with self.subTest(name):
                    path = Path(folder) / "release.json"
                    path.write_text("{}" if code is None else f'{{"windows_upgrade_code": "{code}"}}', encoding="utf-8")
                    with self.assertRaisesRegex(ReleaseError, "windows_upgrade_code"):
                        facts.read_upgrade_code(path)


class InstallTest(unittest.TestCase):
    def test_every_install_strips_the_programs_at_the_release_time(self) -> None:
        # strip rewrites a Windows program's header, whose time is the clock's unless SOURCE_DATE_EPOCH says.
        seen: list[commands.Command] = []

        def runner(command: commands.Command) -> commands.Result:
            seen.append(command)
            return commands.Result(0, b"", b"")
        with commands.replaced(runner):
            packages._install("cmake", Path("tree"), ["programs", "manuals"], prefix="p", epoch=EPOCH)
            packages._install("cmake", Path("tree"), ["programs"], prefix="/usr", epoch=EPOCH, destdir=Path("root"))
        self.assertEqual([(command.arguments[-2:], command.env) for command in seen], [
            (("programs", "--strip"), {"SOURCE_DATE_EPOCH": str(EPOCH)}),
            (("manuals", "--strip"), {"SOURCE_DATE_EPOCH": str(EPOCH)}),
            (("programs", "--strip"), {"SOURCE_DATE_EPOCH": str(EPOCH), "DESTDIR": "root"})])


def version_resource(most: int, least: int) -> bytes:
    """A VS_FIXEDFILEINFO's start: its signature, its structure's version, FILEVERSION's two numbers."""
    return msi.FIXED_FILE_INFO + struct.pack("<III", 0x10000, most, least)


def stage(folder: Path) -> Path:
    """The zip's files, small, at the release's time, and the icon beside them (icon())."""
    files = folder / "kantweg-senkweg-1.0.0-2-win64"
    program = b"MZ" + bytes(6) + version_resource(0x10002, 0x30004)
    for path, content in [("bin/kantweg.exe", program + b"k"), ("bin/senkweg.exe", program + b"s"),
                          ("doc/kantweg.html", b"<p>k"), ("doc/de/kantweg.html", b"<p>d"), ("README.md", b"# R"),
                          ("THIRD-PARTY-NOTICES.txt", b"n")]:
        (files / path).parent.mkdir(parents=True, exist_ok=True)
        (files / path).write_bytes(content)
    set_times(files, EPOCH)
    icon(files).write_bytes(b"\0\0\1\0")
    return files


def icon(files: Path) -> Path:
    return files.parent / "kantweg-senkweg.ico"


@unittest.skipUnless(all(shutil.which(tool) for tool in msi.TOOLS) or os.environ.get("CI"),
                     "needs Debian's wixl, msitools and faketime")
class InstallerTest(unittest.TestCase):
    def make(self, folder: Path, time_zone: str, url: str | None = None) -> Path:
        output = folder / "out" / "kantweg-senkweg-1.0.0-2-win64.msi"
        output.parent.mkdir(parents=True)
        with unittest.mock.patch.dict(os.environ, TZ=time_zone):
            time.tzset()
            files = stage(folder)
            msi.make(PACKAGE, files, PROGRAMS, UPGRADE_CODE, output, EPOCH, icon(files), url)
        time.tzset()
        return output

    def test_two_builds_in_other_folders_and_time_zones_give_the_same_bytes(self) -> None:
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            one = self.make(Path(first), "UTC")
            other = self.make(Path(second) / "at" / "a" / "longer" / "path", "Pacific/Kiritimati")
            self.assertEqual(one.read_bytes(), other.read_bytes())
            self.assertNotIn(first.encode(), one.read_bytes())

    def test_its_tables_hold_the_codes_the_path_entry_the_start_menu_and_the_downgrade_refusal(self) -> None:
        codes = msi.release_codes(PACKAGE, UPGRADE_CODE)
        with tempfile.TemporaryDirectory() as folder:
            database = self.make(Path(folder), "UTC", "https://downloads.example.org/k")
            properties = dict(row[:2] for row in table(database, "Property"))
            self.assertEqual({name: properties.get(name) for name in [
                "ProductCode", "UpgradeCode", "ProductVersion", "ProductName", "Manufacturer", "ALLUSERS",
                "ARPURLINFOABOUT", "ARPHELPLINK", "ARPCOMMENTS", "ARPPRODUCTICON"]},
                {"ProductCode": codes.product, "UpgradeCode": UPGRADE_CODE, "ProductVersion": "1.0.1",
                 "ProductName": "kantweg-senkweg", "Manufacturer": "The Maintainers", "ALLUSERS": "1",
                 "ARPURLINFOABOUT": "https://downloads.example.org/k", "ARPHELPLINK": "https://downloads.example.org/k",
                 "ARPPRODUCTICON": "kantweg-senkweg.ico",
                 "ARPCOMMENTS": "two programs (kantweg-senkweg 1.0.0-2)"})
            summary = subprocess.run(["msiinfo", "suminfo", str(database)], capture_output=True, text=True,
                                     check=True, env=dict(os.environ, TZ="UTC")).stdout
            self.assertIn(f"Revision number (UUID): {codes.package}\n", summary)
            self.assertIn("Template: x64;1033\n", summary)
            self.assertIn("Created: Tue Dec 16 00:00:00 2025\n", summary)

            self.assertEqual(table(database, "Environment"),
                             [["PATH", "=-*PATH", "[~];[BINDIR]", msi.START_MENU_COMPONENT]])
            sequence = {row[0]: row[2] for row in table(database, "InstallExecuteSequence")}
            self.assertEqual((sequence["RemoveEnvironmentStrings"], sequence["WriteEnvironmentStrings"]),
                             ("3300", "5200"))
            # The import replaced no standard action.
            self.assertLess(int(sequence["InstallFiles"]), int(sequence["WriteEnvironmentStrings"]))
            self.assertIn("RemoveExistingProducts", sequence)

            shortcuts = sorted((row[1], row[2], row[4], row[11], row[8]) for row in table(database, "Shortcut"))
            self.assertEqual(shortcuts, [
                ("ProgramMenuDir", "kantweg", "[BINDIR]kantweg.exe", "BINDIR", "kantweg-senkweg.ico"),
                ("ProgramMenuDir", "senkweg", "[BINDIR]senkweg.exe", "BINDIR", "kantweg-senkweg.ico")])
            self.assertEqual([row[0] for row in table(database, "Icon")], ["kantweg-senkweg.ico"])
            directories = {row[0]: row[2] for row in table(database, "Directory")}
            self.assertEqual((directories["INSTALLDIR"], directories["BINDIR"], directories["ProgramMenuDir"]),
                             ("kantweg-senkweg", "bin", "kantweg-senkweg"))
            self.assertEqual(sorted(row[2].split("|")[-1] for row in table(database, "File")),
                             sorted(["kantweg.exe", "senkweg.exe", "kantweg.html", "kantweg.html", "README.md",
                                     "THIRD-PARTY-NOTICES.txt"]))
            conditions = table(database, "LaunchCondition")
            self.assertEqual(conditions, [["NOT WIX_DOWNGRADE_DETECTED",
                                           msi.DOWNGRADE_MESSAGE.format(name="kantweg-senkweg")]])
            self.assertNotIn("ARPURLINFOABOUT", dict(row[:2] for row in table(self.make(
                Path(folder) / "without", "UTC"), "Property")))

    def test_the_proof_finds_a_build_path_in_a_file_of_its_cabinet(self) -> None:
        with tempfile.TemporaryDirectory() as work:
            top = Path(work)
            for build in ("first", "second"):
                files = stage(top / build)
                (files / "README.md").write_text(f"built in {top / 'first'}\n", encoding="utf-8")
                set_times(files, EPOCH)
                packages = top / build / "build" / "packages"
                packages.mkdir(parents=True)
                msi.make(PACKAGE, files, PROGRAMS, UPGRADE_CODE, packages / "p.msi", EPOCH, icon(files))
                (packages / "p-SHA256SUMS").write_text(sha256sums(packages, ["p.msi"]), encoding="utf-8")
            # diffoscope, where it is installed, shows what differs: not wanted here.
            found = r"hold the path they were built in: p\.msi/files/.*README\.md"
            with unittest.mock.patch("release.proof.shutil.which", return_value=None), \
                    self.assertRaisesRegex(ReleaseError, found):
                proof.compare(top / "first" / "build" / "packages", top / "second" / "build" / "packages")

    def test_a_tool_that_fails_stops_it_naming_the_tool(self) -> None:
        # Each runs at the release's time, under faketime.
        for tool in ("wixl", "msibuild"):
            with self.subTest(tool), tempfile.TemporaryDirectory() as folder:
                def runner(command: commands.Command) -> commands.Result:
                    failing = tool in command.arguments
                    return commands.Result(1 if failing else 0, b"", b"it broke\n" if failing else b"")
                with commands.replaced(runner), \
                        self.assertRaisesRegex(ReleaseError, f"(?s)^faketime -f 2025-12-16 00:00:00 {tool} .*it broke"):
                    files = stage(Path(folder))
                    msi.make(PACKAGE, files, PROGRAMS, UPGRADE_CODE, Path(folder) / "x.msi", EPOCH, icon(files))

    def test_a_tree_without_what_it_needs_is_refused(self) -> None:
        cases = [("a program", "bin/senkweg.exe", "holds no bin"),
                 ("the folder's key file", "README.md", "holds no README.md, whose component finds"),
                 ("the icon", "../kantweg-senkweg.ico", "the Windows tree makes it")]
        for name, missing, message in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                files = stage(Path(folder))
                (files / missing).unlink()
                with self.assertRaisesRegex(ReleaseError, message):
                    msi.make(PACKAGE, files, PROGRAMS, UPGRADE_CODE, Path(folder) / "x.msi", EPOCH, icon(files))

    def test_its_tables_keep_the_rules_and_each_rule_finds_its_fault_put_in(self) -> None:
        programs = "WHERE File = 'file_bin_kantweg.exe'"
        cases: list[tuple[str, list[str], list[str]]] = [
            ("as made", [], []),
            ("a 32-bit component", ["UPDATE Component SET Attributes = 0 WHERE Component = 'file_README.md'"],
             ["ICE80: file_README.md is a 32-bit component in a 64-bit package",
              "ICE80: file_README.md is a 32-bit component in ProgramFiles64Folder"]),
            ("an unversioned program", [f"UPDATE File SET Version = '' {programs}"],
             ["kantweg.exe has version '', where its resource says '1.2.3.4'"]),
            ("a versioned file's hash", ["INSERT INTO MsiFileHash (File_, Options, HashPart1, HashPart2, "
                                         "HashPart3, HashPart4) VALUES ('file_bin_kantweg.exe', 0, 1, 2, 3, 4)"],
             ["kantweg.exe is versioned and has an MsiFileHash row"]),
            ("another component's key path",
             ["UPDATE Component SET KeyPath = 'file_README.md' WHERE Component = 'file_bin_kantweg.exe'"],
             ["file_bin_kantweg.exe has no key path of its own: 'file_README.md'"]),
            ("a search of the 32-bit registry", ["UPDATE RegLocator SET Type = 2"],
             ["no search reads Software\\kantweg-senkweg\\InstallDir back from the 64-bit registry"]),
            ("no registry search", ["DELETE FROM RegLocator"],
             ["no search reads Software\\kantweg-senkweg\\InstallDir back from the 64-bit registry"]),
            ("nothing remembered", ["DELETE FROM Registry WHERE Name = 'InstallDir'"],
             ["no registry value remembers INSTALLDIR"])]
        with tempfile.TemporaryDirectory() as folder:
            made = self.make(Path(folder), "UTC")
            for name, queries, expected in cases:
                with self.subTest(name):
                    database = Path(folder) / f"{len(queries)}-{name}.msi"
                    shutil.copyfile(made, database)
                    for query in queries:
                        subprocess.run(["msibuild", str(database), "-q", query], check=True)
                    self.assertEqual(faults(database, VERSIONS), expected)

    def test_the_install_folder_is_remembered_and_an_older_releases_found(self) -> None:
        with tempfile.TemporaryDirectory() as folder:
            database = self.make(Path(folder), "UTC")
            components = {row[0]: row for row in table(database, "Component")}
            self.assertEqual({path: components[msi._identifier("file", path)][1] for path in RELEASED_COMPONENTS},
                             RELEASED_COMPONENTS)
            self.assertNotIn(msi.component_guid(UPGRADE_CODE, "Start menu and PATH"),
                             {row[1] for row in components.values()})
            self.assertEqual(sorted(row[2:] for row in table(database, "Registry")),
                             [["Software\\kantweg-senkweg", "InstallDir", "[INSTALLDIR]", msi.START_MENU_COMPONENT],
                              ["Software\\kantweg-senkweg", "StartMenu", "#1", msi.START_MENU_COMPONENT]])
            self.assertEqual(sorted(table(database, "AppSearch")),
                             [["INSTALLED_INSTALLDIR", "OlderInstallFolder"],
                              ["REMEMBERED_INSTALLDIR", "RememberedInstallDir"]])
            self.assertEqual(table(database, "RegLocator"),
                             [["RememberedInstallDir", "2", "Software\\kantweg-senkweg", "InstallDir", "18"]])
            self.assertEqual(table(database, "CompLocator"),
                             [["OlderInstallFolder", RELEASED_COMPONENTS["README.md"], "1"]])
            actions = {row[0]: row[2:4] for row in table(database, "CustomAction")}
            self.assertEqual(actions, {"InstallDirFromRegistry": ["INSTALLDIR", "[REMEMBERED_INSTALLDIR]"],
                                       "InstallDirFromComponent": ["INSTALLDIR", "[INSTALLED_INSTALLDIR]"],
                                       "InstallLocationForArp": ["ARPINSTALLLOCATION", "[INSTALLDIR]"]})
            for sequence_name in ("InstallUISequence", "InstallExecuteSequence"):
                with self.subTest(sequence_name):
                    sequence = {row[0]: (row[1], int(row[2])) for row in table(database, sequence_name)}
                    self.assertEqual([sequence[action] for action in ("InstallDirFromRegistry",
                                                                       "InstallDirFromComponent")],
                                     [("REMEMBERED_INSTALLDIR AND NOT INSTALLDIR", 51),
                                      ("INSTALLED_INSTALLDIR AND NOT INSTALLDIR", 52)])
                    self.assertLess(sequence["AppSearch"][1], 51)
                    self.assertLess(52, sequence["CostInitialize"][1])
            numbers = {row[0]: int(row[2]) for row in table(database, "InstallExecuteSequence")}
            self.assertLess(numbers["CostFinalize"], numbers["InstallLocationForArp"])
            self.assertLess(numbers["InstallLocationForArp"], numbers["InstallValidate"])

    def test_the_programs_are_versioned_by_their_resources(self) -> None:
        with tempfile.TemporaryDirectory() as folder:
            database = self.make(Path(folder), "UTC")
            files = table(database, "File")
            versions = {row[2].split("|")[-1]: row[4] for row in files if row[4]}
            self.assertEqual(versions, VERSIONS)
            hashed = {row[0] for row in table(database, "MsiFileHash")}
            self.assertEqual(sorted(row[0] for row in files if row[0] not in hashed),
                             [msi._identifier("file", f"bin/{program}") for program in PROGRAMS])


class FileVersionTest(unittest.TestCase):
    def test_the_version_is_the_resources_fileversion(self) -> None:
        cases = [("the project's", version_resource(0x10000, 0), "1.0.0.0"),
                 ("every field", version_resource(0x10002, 0x30004), "1.2.3.4"),
                 ("the largest", version_resource(0xFFFFFFFF, 0xFFFFFFFF), "65535.65535.65535.65535"),
                 ("no resource", b"MZ", None), ("a cut resource", version_resource(1, 1)[:12], None)]
        with tempfile.TemporaryDirectory() as folder:
            for name, resource, expected in cases:
                with self.subTest(name):
                    program = Path(folder) / "p.exe"
                    program.write_bytes(b"MZ\0\0" + resource + b"\0" * 3)
                    if expected is None:
                        with self.assertRaisesRegex(ReleaseError, "p.exe carries no version resource"):
                            msi.file_version(program)
                    else:
                        self.assertEqual(msi.file_version(program), expected)


if __name__ == "__main__":
    unittest.main()
