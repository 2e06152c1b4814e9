"""The notice file that goes into every package, THIRD-PARTY-NOTICES.txt: it names each library
whose code the programs hold, as the tree's components table says, with its version and license;
says what the licenses of the LGPL libraries grant and where their source is; says that the
programs' own code has no license yet, as packaging/copyright says; and then gives each library's
copyright and license as its Debian package states them. Its text is the template
packaging/THIRD-PARTY-NOTICES.txt.in, in parts: a part runs from its line "#### NAME" to the next
line that begins with "####"."""

import re
from collections.abc import Mapping
from pathlib import Path

from . import ReleaseError, StrPath, components, debian_tools, facts, lock, templates
from .facts import Component

NOTICES_NAME = "THIRD-PARTY-NOTICES.txt"
TEMPLATE = facts.SOURCE_DIR / "packaging" / f"{NOTICES_NAME}.in"
COPYRIGHT_FILE = facts.SOURCE_DIR / "packaging" / "copyright"
LICENSES_DIR = Path("/usr/share/common-licenses")


def template_part(name: str, template: StrPath = TEMPLATE) -> str:
    """The template's part name as it stands there, its @FACT@s not filled in."""
    text = Path(template).read_text(encoding="utf-8")
    match = re.search(rf"^#### {re.escape(name)}\n(.*?)^####", text, flags=re.MULTILINE | re.DOTALL)
    if not match:
        raise ReleaseError(f"{template} has no part {name}: no line \"#### {name}\" and a line that begins with "
                           "#### after it")
    return match.group(1)


def part(name: str, values: Mapping[str, object]) -> str:
    """The template's part name with its @FACT@s filled in."""
    return templates.fill_text(template_part(name), values, f"{TEMPLATE}, part {name}")


def _component_values(component: Component) -> dict[str, str]:
    return {field.upper(): getattr(component, field) for field in facts.COMPONENT_FIELDS}


def lgpl_license_file(version: str) -> Path:
    """Debian's text of the LGPL of a version, as an SPDX identifier numbers it ("2.1", "3.0")."""
    return LICENSES_DIR / f"LGPL-{version.removesuffix('.0')}"


def lgpl_library_part(component: Component, release: str, locked: Mapping[str, lock.LockedPackage]) -> str:
    """What the notices of the release (NAME-VERSION-N) say of a library under the LGPL: what its
    license grants, and where its source is, as apt's index of the Debian release its package is
    locked from has it."""
    values = {**_component_values(component), "RELEASE": release, "LIBRARY": component.name.split(" (")[0],
              "LGPL_TERMS": facts.lgpl_terms(component.license)}
    entry = locked.get(component.package)
    source = debian_tools.source_package(component.upstream, component.upstream_version, entry.debian if entry else "")
    if source:
        return part("lgpl_library", values) + part("lgpl_source_published", {**values, "SOURCE_FILE": source.file_name})
    return part("lgpl_library", values) + part("lgpl_source_offered", values)


def notices_text(tree: StrPath, package: facts.Package, found: list[Component],
                 locked: Mapping[str, lock.LockedPackage]) -> str:
    """The notices of the programs of the tree, which hold the components found."""
    if not found:
        raise ReleaseError("The programs name no library, though they hold at least their C library: notices of "
                           "them would name none")
    libraries = "".join(part("library", _component_values(component)) for component in found)
    # Each LGPL library once, though several of its packages are inside.
    lgpl: dict[tuple[str, str], Component] = {}
    for component in found:
        if component.is_lgpl:
            lgpl.setdefault((component.upstream, component.upstream_version), component)
    lgpl_libraries = "".join(lgpl_library_part(component, package.release, locked) for component in lgpl.values())
    text = part("page", {"PACKAGE": package.name, "VERSION": package.version, "LIBRARIES": libraries,
                         "LGPL_LIBRARIES": lgpl_libraries})
    text += COPYRIGHT_FILE.read_text(encoding="utf-8")
    # Each library's copyright file once, though several of its packages name the same file; one
    # the build unpacked named by its place in its package.
    unpacked = (Path(tree) / debian_tools.TREE_ROOT).resolve()
    seen: list[Path] = []
    for component in found:
        copyright = Path(component.copyright)
        if copyright.resolve() in seen:
            continue
        seen.append(copyright.resolve())
        named = Path("/", copyright.resolve().relative_to(unpacked)) if copyright.resolve().is_relative_to(unpacked) \
            else copyright
        text += part("copyright_heading", {"COPYRIGHT_FILE": named}) + copyright.read_text(encoding="utf-8")
    versions = sorted({version for component in lgpl.values() for version in facts.lgpl_versions(component.license)})
    for version in versions:
        text += part("lgpl_heading", {"LGPL_VERSION": version.removesuffix(".0")})
        text += lgpl_license_file(version).read_text(encoding="utf-8")
    return text


def write_notices(tree: StrPath) -> Path:
    """Writes the tree's notices of the components its table names."""
    found = facts.read_components(Path(tree) / components.COMPONENTS_NAME)
    path = Path(tree) / NOTICES_NAME
    path.write_text(notices_text(tree, facts.read_package(), found, lock.read_lock()), encoding="utf-8")
    return path


def _count_part(name: str, text: str) -> int:
    """How often text holds the template's part name, whatever facts it was filled in with (each
    on one line)."""
    pattern = re.sub(r"@[A-Za-z_]+@", lambda _: "[^\n]*", re.escape(template_part(name)))
    return len(re.findall(pattern, text))


def check(tree: StrPath, link_maps: list[StrPath]) -> list[str]:
    """What is wrong with a release tree's notices, checked against its programs' link maps, the
    table of libraries and dpkg: the files from outside the tree that the link took are exactly
    those the components name; each component's library is the table's entry for its package, at
    dpkg's version; the notices name each with version, license and package, hold each library's
    copyright file and what packaging/copyright says of the programs' own code, and, exactly where
    a library is under the LGPL, what it grants, where its source is and the license's text."""
    failures = []
    linked = sorted({file.name for link_map in link_maps for file in components.linked_files(tree, link_map)})
    found = facts.read_components(Path(tree) / components.COMPONENTS_NAME)
    text = (Path(tree) / NOTICES_NAME).read_text(encoding="utf-8")
    libraries = {library.source: library for library in facts.read_libraries()}
    databases = debian_tools.tree_databases([tree])
    package, locked = facts.read_package(), lock.read_lock()
    named: list[str] = []
    for component, dpkg in zip(found, debian_tools.packages_facts([component.package for component in found],
                                                                   databases)):
        library = libraries.get(component.upstream)
        if library is None:
            failures.append(f"{component.package} is of {component.upstream}, which {facts.LIBRARIES_FILE} does not "
                            "name")
            continue
        files = re.fullmatch(rf"{re.escape(library.name)} \(([^()]+)\)", component.name)
        if files:
            named += files.group(1).split(", ")
        else:
            failures.append(f"{component.package} is named {component.name}, not {library.name} with the files the "
                            "link took from it")
        if component.license != library.license:
            failures.append(f"{component.package} is under {component.license}, but {library.source} under "
                            f"{library.license}")
        if not library.packages.search(component.package):
            failures.append(f"{component.package} is none of the packages of {library.source}")
        for field, value in [("package_version", dpkg.version), ("source", dpkg.source),
                             ("source_version", dpkg.source_version), ("copyright", str(dpkg.copyright))]:
            if getattr(component, field) != value:
                failures.append(f"{component.package} has the {field} {getattr(component, field)}, but dpkg says "
                                f"{value}")
        if part("library", _component_values(component)) not in text:
            failures.append(f"the notices do not name {component.name} as the tree's components do")
        if Path(dpkg.copyright).read_text(encoding="utf-8") not in text:
            failures.append(f"the notices do not hold {dpkg.copyright}")
        if component.is_lgpl and lgpl_library_part(component, package.release, locked) not in text:
            failures.append(f"the notices lack what the LGPL grants for {component.name} and where its source is")
    if sorted(named) != linked:
        failures.append(f"the link maps took {', '.join(linked)}, but the components name {', '.join(sorted(named))}")
    lgpl = {(c.upstream, c.upstream_version) for c in found if c.is_lgpl}
    versions = {version for c in found if c.is_lgpl for version in facts.lgpl_versions(c.license)}
    counts = [("library", len(found), "names libraries"), ("lgpl_library", len(lgpl), "say what the LGPL grants"),
              ("lgpl_heading", len(versions), "give the text of an LGPL")]
    for name, expected, what in counts:
        if _count_part(name, text) != expected:
            failures.append(f"the notices {what} {_count_part(name, text)} times, and the components ask for "
                            f"{expected}")
    for version in versions:
        if lgpl_license_file(version).read_text(encoding="utf-8") not in text:
            failures.append(f"the programs hold a library under the LGPL {version}, and the notices lack its text")
    if COPYRIGHT_FILE.read_text(encoding="utf-8") not in text:
        failures.append("the notices do not say what packaging/copyright says of the programs' own code")
    return failures
