"""Windows Installer's rules for an x64 package's tables, which wixl has no validator for, read
with msiinfo: ICE80's (a 64-bit package's components are 64-bit, and none of either kind sits in
the other's Program Files), the programs' versions (each .exe versioned, and no versioned file
with an MsiFileHash row), one key path of its own for each component, and the remembered
install folder read back from the registry view it is written to."""

import subprocess
from pathlib import Path

from release import msi

# The folders of either view that ICE80 holds a component's kind to.
FOLDERS_32BIT = {"ProgramFilesFolder", "CommonFilesFolder", "SystemFolder"}
FOLDERS_64BIT = {"ProgramFiles64Folder", "CommonFiles64Folder", "System64Folder"}
# msidbLocatorTypeRawValue with msidbLocatorType64bit: a value read as it stands from the 64-bit view.
RAW_64BIT_SEARCH = 2 | 16


def table(database: Path, name: str) -> list[list[str]]:
    """A table's rows as msiinfo exports them, without its three lines of header."""
    text = subprocess.run(["msiinfo", "export", str(database), name], capture_output=True, text=True,
                          check=True).stdout
    return [line.split("\t") for line in text.splitlines()[3:]]


def template(database: Path) -> str:
    summary = subprocess.run(["msiinfo", "suminfo", str(database)], capture_output=True, text=True,
                             check=True).stdout
    return next(line.split(": ", 1)[1] for line in summary.splitlines() if line.startswith("Template: "))


def _roots(directories: dict[str, str], directory: str) -> set[str]:
    """The folder and every folder it lies in."""
    found = set()
    while directory and directory not in found:
        found.add(directory)
        directory = directories.get(directory, "")
    return found


def faults(database: Path, versions: dict[str, str]) -> list[str]:
    """Each rule the tables break, in a line; versions gives each program's FILEVERSION by file name."""
    found = []
    is_x64 = template(database).startswith("x64;")
    directories = {row[0]: row[1] for row in table(database, "Directory")}
    files = {row[0]: row for row in table(database, "File")}
    registry = {row[0]: row for row in table(database, "Registry")}
    components = {row[0]: row for row in table(database, "Component")}
    for name, (_, _, directory, attributes, _, key_path) in components.items():
        is_64bit = bool(int(attributes) & msi.COMPONENT_64BIT)
        folders = _roots(directories, directory)
        if is_x64 and not is_64bit:
            found.append(f"ICE80: {name} is a 32-bit component in a 64-bit package")
        other_view = folders & (FOLDERS_32BIT if is_64bit else FOLDERS_64BIT)
        if other_view:
            found.append(f"ICE80: {name} is a {'64' if is_64bit else '32'}-bit component in {min(other_view)}")
        keys = registry if int(attributes) & msi.COMPONENT_REGISTRY_KEY_PATH else files
        if key_path not in keys or keys[key_path][-1 if keys is registry else 1] != name:
            found.append(f"{name} has no key path of its own: {key_path!r}")
    hashed = {row[0] for row in table(database, "MsiFileHash")}
    for file_id, row in files.items():
        file_name = row[2].split("|")[-1]
        if file_name.endswith(".exe") and row[4] != versions.get(file_name):
            found.append(f"{file_name} has version {row[4]!r}, where its resource says {versions.get(file_name)!r}")
        if row[4] and file_id in hashed:
            found.append(f"{file_name} is versioned and has an MsiFileHash row")
    remembered = [row for row in registry.values() if row[4] == "[INSTALLDIR]"]
    searches = {(row[1], row[2], row[3], int(row[4])) for row in table(database, "RegLocator")}
    for _, root, key, name, _, component in remembered:
        if (root, key, name, RAW_64BIT_SEARCH) not in searches:
            found.append(f"no search reads {key}\\{name} back from the 64-bit registry")
        if not int(components[component][3]) & msi.COMPONENT_64BIT:
            found.append(f"{key}\\{name} is written to the 32-bit registry")
    if not remembered:
        found.append("no registry value remembers INSTALLDIR")
    return found
