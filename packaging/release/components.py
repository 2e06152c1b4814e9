"""The other people's code inside one platform's programs, found from the programs' link maps:
each Debian package whose files went into them (crt objects, and archives any member of which
was taken; installed, or unpacked into the tree), with its library from packaging/libraries.json,
as the tree's bundled_components.tsv, which facts.read_components reads. The notices, the Debian
package's Built-Using, the RPM package's Provides: bundled(), the bill of materials and the
archive of Debian sources are all made from that file. Every program of a platform must hold the
same libraries."""

import re
from collections.abc import Sequence
from pathlib import Path

import debian.deb822

from . import ReleaseError, StrPath, debian_tools, facts
from .facts import Component

COMPONENTS_NAME = "bundled_components.tsv"

# lld's map (ELF or wasm-ld) begins with the names of its columns.
_LLD_HEADER = re.compile(r"^ +(VMA +LMA|Addr +Off) +Size( +Align)? +Out +In +Symbol$")
# A path in a map may hold spaces, as the folders of a tree may: the C library unpacked in it is
# named by its absolute path. The tree's own files are named relative to the folder the linker
# runs in, by names that hold none.
# lld names each piece of code or data it took by its input file, ARCHIVE(MEMBER) or OBJECT, then
# ":(" and the piece's name, at the indentation of the column In, after the numbers; the symbols'
# lines are indented further.
_LLD_INPUT = re.compile(r"^ *[-0-9a-f]+(?: +[0-9a-f]+)+         ([^ ].*?)(?:\([^()]*\))?:\(")
# GNU ld's: a crt object the linker loaded (it loads each archive too, whose path may hold ".o"
# in a folder's name), or an archive of which it took a member, at the start of a line of its own.
_LD_INPUT = re.compile(r"^(?:LOAD (/.+\.o|[^ /]+\.o)$|(/.*?\.a|[^ /(]+\.a)\()")


def linked_files(tree: StrPath, link_map: StrPath) -> list[Path]:
    """The files from outside the tree, or from the packages unpacked in it, that went into the
    program whose link map (GNU ld's or lld's) is given, each once, by its real path."""
    tree = Path(tree).resolve()
    unpacked = tree / debian_tools.TREE_ROOT
    try:
        lines = Path(link_map).read_text(encoding="utf-8", errors="replace").splitlines()
    except OSError as error:
        raise ReleaseError(f"{link_map} cannot be read ({error.strerror}): link the programs first") from error
    lld = bool(lines) and bool(_LLD_HEADER.match(lines[0]))
    inputs = []
    for line in lines:
        match = (_LLD_INPUT if lld else _LD_INPUT).match(line)
        if match:
            inputs.append(next(group for group in match.groups() if group))
    if not inputs:
        raise ReleaseError(f"{link_map} names no file that went into its program: it is no link map of GNU ld or "
                           "lld, or the link failed")
    files: list[Path] = []
    # The tree's own objects and archives are named relative to the folder the generator links in;
    # the libraries the linker found are absolute.
    for name in inputs:
        if not Path(name).is_absolute():
            continue
        path = Path(name).resolve()
        if (not path.is_relative_to(tree) or path.is_relative_to(unpacked)) and path not in files:
            files.append(path)
    return files


def _upstream_version(package: debian_tools.PackageFacts, upstream: str) -> str:
    """The version of the library's source that the package was built of: its own source's, or,
    for a cross or mingw-w64 build of it, the version its Built-Using names."""
    if package.source == upstream:
        return package.source_version
    for alternatives in debian.deb822.PkgRelation.parse_relations(package.built_using):
        for relation in alternatives:
            version = relation.get("version")
            if relation["name"] == upstream and version and version[0] == "=":
                return str(version[1])
    raise ReleaseError(f"{package.package} is built from {package.source}, and its Built-Using names no {upstream}")


def find_components(tree: StrPath, link_maps: Sequence[StrPath],
                    libraries: Sequence[facts.Library] | None = None) -> list[Component]:
    """The components of the programs whose link maps are given, sorted as the table is."""
    first: list[Path] | None = None
    for link_map in link_maps:
        files = sorted(linked_files(tree, link_map))
        if first is not None and files != first:
            raise ReleaseError(f"{link_map} links other library files than {link_maps[0]}: the programs of a "
                               "platform must hold the same libraries, since its packages name them once")
        first = files
    if not first:
        # Every program holds at least its C library: notices that named nothing would hide it.
        raise ReleaseError(f"The link maps {' '.join(map(str, link_maps))} show no file from outside the tree in the "
                           "programs, which hold at least their C library: the maps are not the programs' own, or "
                           "their reader misses it")
    databases = debian_tools.tree_databases([tree])
    files_of: dict[str, list[str]] = {}
    for file, package in debian_tools.file_owners(first, databases).items():
        files_of.setdefault(package, []).append(file.name)
    libraries = facts.read_libraries() if libraries is None else libraries
    components = []
    for (package_name, names), dpkg in zip(files_of.items(), debian_tools.packages_facts(list(files_of), databases)):
        file_names = ", ".join(sorted(set(names)))
        matching = [library for library in libraries if library.packages.search(package_name)]
        if not matching:
            raise ReleaseError(f"The programs hold files of {package_name} ({file_names}), whose library "
                               f"{facts.LIBRARIES_FILE} does not know: the \"packages\" of its entry must match the "
                               "package")
        if len(matching) > 1:
            raise ReleaseError(f"The programs hold files of {package_name} ({file_names}), which the \"packages\" of "
                               f"several libraries of {facts.LIBRARIES_FILE} match "
                               f"({', '.join(library.source for library in matching)}): one library's must")
        library = matching[0]
        components.append(Component(name=f"{library.name} ({file_names})", upstream=library.source,
                                    upstream_version=_upstream_version(dpkg, library.source),
                                    license=library.license, package=dpkg.package,
                                    package_version=dpkg.version, source=dpkg.source,
                                    source_version=dpkg.source_version, copyright=str(dpkg.copyright)))
    return sorted(components, key=components_line)


def components_line(component: Component) -> str:
    """The component's line of the table, its fields in their order, tab-separated."""
    return "\t".join(getattr(component, field) for field in facts.COMPONENT_FIELDS)


def write_components(tree: StrPath, link_maps: Sequence[StrPath]) -> Path:
    """Writes the tree's table of the components of the programs whose link maps are given."""
    components = find_components(tree, link_maps)
    path = Path(tree) / COMPONENTS_NAME
    path.write_text("".join(f"{components_line(component)}\n" for component in components), encoding="utf-8")
    return path


def check_c_library(tree: StrPath, link_map: StrPath, package: str, locked_version: str) -> str:
    """Fails unless the C library the program was linked with, as its link map shows it, is of the
    package (libc6-dev:ARCH) at the locked version; says what it is linked with."""
    libraries = [file for file in linked_files(tree, link_map) if file.name == "libc.a"]
    if not libraries:
        raise ReleaseError(f"{link_map} names no C library: the link took no member of a libc.a")
    databases = debian_tools.tree_databases([tree])
    owner = debian_tools.file_owners(libraries[:1], databases)[libraries[0]]
    used = debian_tools.package_facts(owner, databases).version
    if owner != package or used != locked_version:
        raise ReleaseError(f"The programs embed the C library of {owner} {used} ({libraries[0]}), but the release "
                           f"locks {package} {locked_version}")
    return f"linked with {libraries[0]} of {owner} {used}, the version the release locks"
