"""The Windows installer, NAME-VERSION-win64.msi, of the files the zip holds: a per-machine install
into Program Files\\NAME\\ of the programs in bin\\, which goes on the system PATH, their manual
pages as HTML, the README and the notices, with a Start menu entry for each program. Its codes are
the release's: the UpgradeCode that never changes (packaging/release.json), a ProductCode and a
package code named by the package release, and its numeric ProductVersion is npm's of it, so that
every package release upgrades the one before and refuses to replace a newer one.

wixl writes the database; it has no Environment element and makes the package code and creation
time anew on every run, so msibuild adds the PATH entry with its two actions and sets the summary's
package code, and both run with the clock stopped at the release's time (faketime, in UTC, which
no time zone of the build shifts). The cabinet keeps each file's time, which the zip's staging
has set to the release's.

Every component is 64-bit, as an x64 package's must be. The install folder is the administrator's:
the install writes it into the registry, and every later run (upgrade, repair, uninstall) reads
it back, unless INSTALLDIR is given; a release that wrote nothing there is found by its folder's
component, whose code every release keeps. wixl writes neither the component search nor a file's
version, so msibuild adds the CompLocator table and the programs' versions, which it reads from
their version resources."""

import dataclasses
import email.utils
import os
import re
import struct
import tempfile
import time
import uuid
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from . import ReleaseError, facts
from .commands import run
from .npm import npm_version
from .reproducible import entries

# The tools that make it, of Debian's wixl, msitools and faketime, which the lock holds.
TOOLS = ("wixl", "msibuild", "faketime")
TOOLS_NOTE = "No MSI is made: that needs Debian's wixl, msitools and faketime."
WIX_NAMESPACE = "http://schemas.microsoft.com/wix/2006/wi"
# Windows Installer 5, of Windows 7 and later; English (United States), the language of its texts.
INSTALLER_VERSION = "500"
LANGUAGE = "1033"
# The standard places of the two actions that write and remove the Environment table's entries.
ENVIRONMENT_ACTIONS = (("RemoveEnvironmentStrings", 3300), ("WriteEnvironmentStrings", 5200))
# The component that holds the Start menu's entries, the PATH entry and the remembered install folder,
# whose key path is a value in the 64-bit registry.
START_MENU_COMPONENT = "StartMenuAndPath"
START_MENU_COMPONENT_PATH = "Start menu, PATH and install folder in the 64-bit registry"
# msidbComponentAttributes64bit, and msidbComponentAttributesRegistryKeyPath.
COMPONENT_64BIT = 256
COMPONENT_REGISTRY_KEY_PATH = 4
# The value under HKLM\Software\NAME that remembers the install folder, and the properties its search
# and the search for an older release's folder component fill.
REMEMBERED_VALUE = "InstallDir"
REMEMBERED_PROPERTY = "REMEMBERED_INSTALLDIR"
INSTALLED_PROPERTY = "INSTALLED_INSTALLDIR"
# The file at the top of the install whose component, the same in every release, finds an older
# release's folder; msidbLocatorTypeFileName: the folder holding that key file.
FOLDER_KEY_FILE = "README.md"
COMPONENT_SEARCH = "OlderInstallFolder"
LOCATOR_FILE_NAME = "1"
# After AppSearch (50) and before CostInitialize (800) resolves the folders: the remembered folder
# first, then the older release's, each only where INSTALLDIR is not set yet (given, or found).
FOLDER_ACTIONS = (("InstallDirFromRegistry", REMEMBERED_PROPERTY, 51),
                  ("InstallDirFromComponent", INSTALLED_PROPERTY, 52))
# The signature of a version resource's VS_FIXEDFILEINFO, as it stands in the file.
FIXED_FILE_INFO = struct.pack("<I", 0xFEEF04BD)
DOWNGRADE_MESSAGE = ("A newer release of {name} is installed already. To install this older one, "
                     "uninstall the newer one first.")


@dataclasses.dataclass(frozen=True)
class Codes:
    """The MSI's codes, each as Windows Installer writes a GUID: "{XXXXXXXX-...}"."""
    upgrade: str
    product: str
    package: str


def guid(value: uuid.UUID) -> str:
    return "{" + str(value).upper() + "}"


def release_codes(package: facts.Package, upgrade_code: str) -> Codes:
    """The UpgradeCode as given, and the ProductCode and package code as name-based UUIDs (version 5)
    of the package release in the UpgradeCode's namespace: the same for a rebuild, new for each release."""
    namespace = uuid.UUID(upgrade_code)
    return Codes(upgrade=guid(namespace), product=guid(uuid.uuid5(namespace, f"ProductCode {package.package_version}")),
                 package=guid(uuid.uuid5(namespace, f"PackageCode {package.package_version}")))


def component_guid(upgrade_code: str, path: str) -> str:
    """A component's code, by its place in the install, the same in every release, as Windows
    Installer's component rules ask of a component that keeps its files."""
    return guid(uuid.uuid5(uuid.UUID(upgrade_code), f"Component {path}"))


# The fields of an MSI ProductVersion: Windows Installer compares the first three alone.
PRODUCT_VERSION_LIMITS = (255, 255, 65535)


def product_version(package: facts.Package) -> str:
    """The MSI's ProductVersion: npm's version of the package release (npm.npm_version), whose
    third field counts every package release, within the limits of the MSI's three fields."""
    version = npm_version(package)
    fields = [int(field) for field in version.split(".")]
    if any(field > limit for field, limit in zip(fields, PRODUCT_VERSION_LIMITS)):
        raise ReleaseError(f"The MSI's ProductVersion would be {version}, and Windows Installer's three fields hold "
                           f"at most {'.'.join(map(str, PRODUCT_VERSION_LIMITS))}: release a version that fits")
    return version


def publisher(package: facts.Package) -> str:
    """The maintainer's name without the address: "kantweg and senkweg maintainers"."""
    return email.utils.parseaddr(package.maintainer)[0] or package.maintainer


def file_version(program: Path) -> str:
    """The FILEVERSION of a Windows program's version resource, "1.0.0.0": its VS_FIXEDFILEINFO's
    two numbers, after the signature and the structure's version."""
    data = program.read_bytes()
    start = data.find(FIXED_FILE_INFO)
    if start < 0 or len(data) < start + 16:
        raise ReleaseError(f"{program} carries no version resource: build it with add_version_resource")
    most, least = struct.unpack_from("<II", data, start + 8)
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"


def _identifier(kind: str, path: str) -> str:
    """An MSI identifier for a file or folder of the install: letters, digits, "_" and "."."""
    return f"{kind}_" + re.sub(r"[^A-Za-z0-9_.]", "_", path)


def icon_name(package: facts.Package) -> str:
    """The icon's name in the MSI's Icon table, of the .ico the Windows tree makes."""
    return f"{package.name}.ico"


def _folder_searches(product: ElementTree.Element, package: facts.Package) -> None:
    """The remembered install folder read back from the 64-bit registry, and the actions that make
    it, or an older release's folder, INSTALLDIR; ARPINSTALLLOCATION names the folder."""
    remembered = ElementTree.SubElement(product, "Property", Id=REMEMBERED_PROPERTY)
    ElementTree.SubElement(remembered, "RegistrySearch", Id="RememberedInstallDir", Root="HKLM",
                           Key=f"Software\\{package.name}", Name=REMEMBERED_VALUE, Type="raw", Win64="yes")
    actions = [(action, "INSTALLDIR", f"[{found}]") for action, found, _ in FOLDER_ACTIONS]
    for action, name, value in [*actions, ("InstallLocationForArp", "ARPINSTALLLOCATION", "[INSTALLDIR]")]:
        ElementTree.SubElement(product, "CustomAction", Id=action, Property=name, Value=value)
    for sequence_name in ("InstallUISequence", "InstallExecuteSequence"):
        sequence = ElementTree.SubElement(product, sequence_name)
        for action, found, number in FOLDER_ACTIONS:
            # wixl places an action "After" another at the end of the UI sequence: the number is given.
            ElementTree.SubElement(sequence, "Custom", Action=action,
                                   Sequence=str(number)).text = f"{found} AND NOT INSTALLDIR"
    ElementTree.SubElement(sequence, "Custom", Action="InstallLocationForArp", After="CostFinalize")


def wix_source(package: facts.Package, files: Path, programs: list[str], codes: Codes, about_url: str | None,
               icon: Path) -> str:
    """The WiX source of the installer of the folder files (bin\\ with the programs, and the
    documents), the programs' file names in programs, with icon as the Add/Remove Programs entry's
    and the Start menu's icon, and about_url as the entry's address where it is given."""
    wix = ElementTree.Element("Wix", xmlns=WIX_NAMESPACE)
    product = ElementTree.SubElement(wix, "Product", Id=codes.product, Name=package.name, Language=LANGUAGE,
                                     Version=product_version(package), Manufacturer=publisher(package),
                                     UpgradeCode=codes.upgrade)
    ElementTree.SubElement(product, "Package", InstallerVersion=INSTALLER_VERSION, Compressed="yes",
                           InstallScope="perMachine", Description=package.summary,
                           Comments=f"{package.name} {package.package_version}")
    ElementTree.SubElement(product, "MajorUpgrade", DowngradeErrorMessage=DOWNGRADE_MESSAGE.format(name=package.name))
    ElementTree.SubElement(product, "Media", Id="1", Cabinet="files.cab", EmbedCab="yes")
    # Add/Remove Programs shows ProductVersion, which is numeric: the package release's own number goes in its comments.
    ElementTree.SubElement(product, "Icon", Id=icon_name(package), SourceFile=icon.as_posix())
    properties = {"ARPCOMMENTS": f"{package.summary} ({package.name} {package.package_version})",
                  "ARPCONTACT": package.maintainer, "ARPNOMODIFY": "1", "ARPPRODUCTICON": icon_name(package)}
    if about_url:
        properties["ARPURLINFOABOUT"] = about_url
        properties["ARPHELPLINK"] = about_url
    for name, value in properties.items():
        ElementTree.SubElement(product, "Property", Id=name, Value=value)
    _folder_searches(product, package)

    target = ElementTree.SubElement(product, "Directory", Id="TARGETDIR", Name="SourceDir")
    program_files = ElementTree.SubElement(target, "Directory", Id="ProgramFiles64Folder")
    install_dir = ElementTree.SubElement(program_files, "Directory", Id="INSTALLDIR", Name=package.name)
    folders = {Path("."): install_dir}
    components = []
    for entry in entries(files):
        relative = entry.relative_to(files)
        parent = folders[relative.parent]
        if entry.is_dir():
            folder_id = "BINDIR" if relative == Path("bin") else _identifier("dir", relative.as_posix())
            folders[relative] = ElementTree.SubElement(parent, "Directory", Id=folder_id, Name=entry.name)
            continue
        component_id = _identifier("file", relative.as_posix())
        component = ElementTree.SubElement(parent, "Component", Id=component_id,
                                           Guid=component_guid(codes.upgrade, relative.as_posix()), Win64="yes")
        # wixl takes sources relative to the folder it runs in, which it runs in: no build path enters the MSI.
        ElementTree.SubElement(component, "File", Id=component_id, Name=entry.name, Source=relative.as_posix(),
                               KeyPath="yes")
        components.append(component_id)
    if Path("bin") not in folders or any(not (files / "bin" / program).is_file() for program in programs):
        raise ReleaseError(f"{files} holds no bin\\ with {', '.join(programs)}: the MSI is made of the zip's files")
    if not (files / FOLDER_KEY_FILE).is_file():
        raise ReleaseError(f"{files} holds no {FOLDER_KEY_FILE}, whose component finds an older release's folder")

    # The Start menu's folder, with an entry per program, which opens the program's console window;
    # a value of the install's own key is the component's key path, as a per-machine shortcut needs.
    # That value moved into the 64-bit registry, and its component took a new code with it.
    program_menu = ElementTree.SubElement(ElementTree.SubElement(target, "Directory", Id="ProgramMenuFolder"),
                                          "Directory", Id="ProgramMenuDir", Name=package.name)
    menu = ElementTree.SubElement(program_menu, "Component", Id=START_MENU_COMPONENT,
                                  Guid=component_guid(codes.upgrade, START_MENU_COMPONENT_PATH), Win64="yes")
    for program in programs:
        ElementTree.SubElement(menu, "Shortcut", Id=_identifier("shortcut", program), Name=Path(program).stem,
                               Description=package.summary, Target=f"[BINDIR]{program}", WorkingDirectory="BINDIR",
                               Icon=icon_name(package))
    ElementTree.SubElement(menu, "RemoveFolder", Id="ProgramMenuDir", On="uninstall")
    key = f"Software\\{package.name}"
    ElementTree.SubElement(menu, "RegistryValue", Root="HKLM", Key=key, Name="StartMenu", Type="integer", Value="1",
                           KeyPath="yes")
    ElementTree.SubElement(menu, "RegistryValue", Root="HKLM", Key=key, Name=REMEMBERED_VALUE, Type="string",
                           Value="[INSTALLDIR]")
    components.append(START_MENU_COMPONENT)

    feature = ElementTree.SubElement(product, "Feature", Id="Complete", Title=package.name, Level="1")
    for component_id in components:
        ElementTree.SubElement(feature, "ComponentRef", Id=component_id)
    ElementTree.indent(wix)
    return '<?xml version="1.0" encoding="utf-8"?>\n' + ElementTree.tostring(wix, encoding="unicode") + "\n"



def environment_table() -> str:
    """The Environment table as msibuild imports it: bin\\ appended to the system PATH on install
    ("=", "*" the system's, "[~];" after what it holds), taken out again on uninstall ("-")."""
    rows = [("Environment", "Name", "Value", "Component_"), ("s72", "l255", "L255", "s72"),
            ("Environment", "Environment"), ("PATH", "=-*PATH", "[~];[BINDIR]", START_MENU_COMPONENT)]
    return "".join("\t".join(row) + "\r\n" for row in rows)


def comp_locator_table(upgrade_code: str) -> str:
    """The CompLocator table as msibuild imports it: the folder of the component of FOLDER_KEY_FILE."""
    rows = [("Signature_", "ComponentId", "Type"), ("s72", "s38", "i2"), ("CompLocator", "Signature_"),
            (COMPONENT_SEARCH, component_guid(upgrade_code, FOLDER_KEY_FILE), LOCATOR_FILE_NAME)]
    return "".join("\t".join(row) + "\r\n" for row in rows)


def table_queries(files: Path, programs: list[str]) -> list[str]:
    """What msibuild adds to wixl's tables: the standard places of the PATH entry's actions, the
    component search's row of AppSearch, and each program's version, with which it loses its
    MsiFileHash row, which only an unversioned file has."""
    queries = [f"INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('{action}', {sequence})"
               for action, sequence in ENVIRONMENT_ACTIONS]
    queries.append(f"INSERT INTO AppSearch (Property, Signature_) VALUES ('{INSTALLED_PROPERTY}', '{COMPONENT_SEARCH}')")
    for program in programs:
        file_id = _identifier("file", f"bin/{program}")
        queries += [f"UPDATE File SET Version = '{file_version(files / 'bin' / program)}' WHERE File = '{file_id}'",
                    f"DELETE FROM MsiFileHash WHERE File_ = '{file_id}'"]
    return queries


def make(package: facts.Package, files: Path, programs: list[str], upgrade_code: str, output: Path, epoch: int,
         icon: Path, about_url: str | None = None) -> Codes:
    """Makes output, the installer of the folder files with the .ico icon, at the release's time
    epoch; returns its codes."""
    codes = release_codes(package, upgrade_code)
    # faketime's "@TIME" starts the clock there and lets it run, so that a slow build would store a
    # later second; a plain time stands still, and is read in the zone TZ names: UTC's, for every build.
    at_release_time = ["faketime", "-f", time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(epoch))]
    environment = {"TZ": "UTC"}
    with tempfile.TemporaryDirectory() as work:
        source = Path(work) / f"{package.name}.wxs"
        if not icon.is_file():
            raise ReleaseError(f"{icon} is missing: the Windows tree makes it (its target icon)")
        # wixl takes no absolute source: the icon is named from the folder it runs in.
        icon_source = Path(os.path.relpath(icon.resolve(), files.resolve()))
        source.write_text(wix_source(package, files, programs, codes, about_url, icon_source), encoding="utf-8")
        queries = table_queries(files, programs)
        tables = [Path(work) / "Environment.idt", Path(work) / "CompLocator.idt"]
        tables[0].write_text(environment_table(), encoding="utf-8")
        tables[1].write_text(comp_locator_table(codes.upgrade), encoding="utf-8")
        output.unlink(missing_ok=True)
        run(*at_release_time, "wixl", "--arch", "x64", "--output", output, source, cwd=files, env=environment)
        # An import replaces a whole table: rows of wixl's tables are inserted or changed instead.
        for table in tables:
            run(*at_release_time, "msibuild", output, "-i", table, env=environment)
        for query in queries:
            run(*at_release_time, "msibuild", output, "-q", query, env=environment)
        run(*at_release_time, "msibuild", output, "-s", package.name, publisher(package), f"x64;{LANGUAGE}",
            codes.package, env=environment)
    return codes
