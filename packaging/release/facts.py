"""The facts the release is made of, as typed records: the table of platforms
(cmake/platforms.json), the package's own facts (packaging/release.json), the libraries inside
one platform's programs (a release tree's bundled_components.tsv, which the build makes from the
programs' link maps), the newest changelog entry, the web page's files, and what a tree's packaging left for the
release's later steps. Each reader fails on a missing, empty or malformed input, naming it."""

import dataclasses
import json
import re
from pathlib import Path
from typing import Any, Iterator

import debian.changelog

from . import ReleaseError, StrPath

SOURCE_DIR = Path(__file__).resolve().parents[2]
PLATFORMS_FILE = SOURCE_DIR / "cmake" / "platforms.json"
PACKAGE_FILE = SOURCE_DIR / "packaging" / "release.json"
NPM_PACKAGE_FILE = SOURCE_DIR / "packaging" / "npm-package.json"
CHANGELOG_FILE = SOURCE_DIR / "packaging" / "changelog"
LIBRARIES_FILE = SOURCE_DIR / "packaging" / "libraries.json"
PAGE_FILES_FILE = SOURCE_DIR / "web" / "page_files.json"


def read_json(path: StrPath) -> Any:
    """The JSON value of the file; where it cannot be read or is no JSON, an error that says so."""
    try:
        return json.loads(Path(path).read_text(encoding="utf-8"))
    except OSError as error:
        raise ReleaseError(f"{path} cannot be read: {error.strerror}") from error
    except json.JSONDecodeError as error:
        raise ReleaseError(f"{path} is no JSON: {error}") from error


def text_field(record: Any, key: str, where: str) -> str:
    """The string record[key] of a JSON object; where it is none, an error naming where."""
    value = record.get(key) if isinstance(record, dict) else None
    if not isinstance(value, str):
        raise ReleaseError(f"{where} needs \"{key}\" as a str")
    return value


def texts_field(record: Any, key: str, where: str) -> list[str]:
    """The list of strings record[key] of a JSON object; where it is none, an error naming where."""
    value = record.get(key) if isinstance(record, dict) else None
    if not isinstance(value, list) or not all(isinstance(item, str) for item in value):
        raise ReleaseError(f"{where} needs \"{key}\" as a list of strings")
    return value


def read_page_files(path: StrPath = PAGE_FILES_FILE) -> list[str]:
    """Every file the web page loads, by its name in the page's folder (web/page_files.json)."""
    return texts_field(read_json(path), "files", str(path))


@dataclasses.dataclass(frozen=True)
class Platform:
    """One platform of the table: its name, its title in the documents, its archive's part of
    the name and format, the Debian architectures whose .deb holds its programs, its .rpm's
    architecture and what else its release makes (cmake/platforms.schema.json says each)."""
    name: str
    title: str
    archive: str
    archive_format: str
    debian: tuple[str, ...]
    rpm: str
    extra_outputs: tuple[str, ...]


ARCHIVE_FORMATS = ("tar.gz", "zip")
# The project's own code has no license yet, and choosing one is not ours: every package that names
# a license names this one of the project's own, as an SPDX reference.
OWN_LICENSE = "LicenseRef-Not-yet-licensed"


def read_platforms(path: StrPath = PLATFORMS_FILE) -> dict[str, Platform]:
    table = read_json(path)
    entries = table.get("platforms") if isinstance(table, dict) else None
    if not isinstance(entries, list) or not entries:
        raise ReleaseError(f"{path} names no platform: it needs a list \"platforms\"")
    platforms = {}
    for index, entry in enumerate(entries):
        where = f"{path}, platform {index}"
        name = text_field(entry, "name", where)
        where = f"{path}, platform {name}"
        archive_format = text_field(entry, "archive_format", where)
        if archive_format not in ARCHIVE_FORMATS:
            raise ReleaseError(f"{where}: \"archive_format\" is {archive_format!r}, "
                               f"not one of {', '.join(ARCHIVE_FORMATS)}")
        platforms[name] = Platform(name=name, title=text_field(entry, "title", where),
                                   archive=text_field(entry, "archive", where), archive_format=archive_format,
                                   debian=tuple(texts_field(entry, "debian", where)),
                                   rpm=text_field(entry, "rpm", where),
                                   extra_outputs=tuple(texts_field(entry, "extra_outputs", where)))
    return platforms


@dataclasses.dataclass(frozen=True)
class Package:
    """The package's own facts: its name, the programs' version, maintainer, one-line summary
    (Debian's, in lower case) and long description, a line each as Debian's control file wraps
    it, "" between paragraphs; and the package release of this build of that version (the
    Debian revision, the RPM release), which counts up with every rebuild."""
    name: str
    version: str
    maintainer: str
    summary: str
    description: tuple[str, ...]
    revision: str

    @property
    def package_version(self) -> str:
        """The packages' version, as Debian writes it and rpm's VERSION-RELEASE: "1.0.0-2"."""
        return f"{self.version}-{self.revision}"

    @property
    def release(self) -> str:
        """What every release file's name begins with: "kantweg-senkweg-1.0.0-2"."""
        return f"{self.name}-{self.package_version}"


def _read_newest_changelog_block(path: StrPath) -> debian.changelog.ChangeBlock:
    try:
        with open(path, encoding="utf-8") as file:
            changelog = debian.changelog.Changelog(file, max_blocks=1, strict=True)
    except OSError as error:
        raise ReleaseError(f"{path} cannot be read: {error.strerror}") from error
    except debian.changelog.ChangelogParseError as error:
        raise ReleaseError(f"{path} is no Debian changelog: {error}") from error
    if len(changelog) == 0:
        raise ReleaseError(f"{path} has no entry")
    return changelog[0]


def read_package(path: StrPath = PACKAGE_FILE, changelog_path: StrPath = CHANGELOG_FILE) -> Package:
    """The facts of path, and the package release of the changelog's newest entry, whose
    version must be the programs' with a revision counting from 1: "1.0.0-1", "1.0.0-2"."""
    facts = read_json(path)
    where = str(path)
    name, version = text_field(facts, "name", where), text_field(facts, "version", where)
    maintainer, summary = text_field(facts, "maintainer", where), text_field(facts, "summary", where)
    description = tuple(texts_field(facts, "description", where))
    block = _read_newest_changelog_block(changelog_path)
    revision = block.version.debian_revision or ""
    if (block.package != name or block.version.epoch or block.version.upstream_version != version
            or not re.fullmatch(r"[1-9][0-9]*", revision)):
        raise ReleaseError(f"{changelog_path} must begin with an entry for {name} {version}-N, the programs' "
                           f"version {version} (from {path}) with the package release N, which counts up from 1 "
                           f"with each rebuild: not {block.package} {block.version}")
    return Package(name=name, version=version, maintainer=maintainer, summary=summary, description=description,
                   revision=revision)


def read_upgrade_code(path: StrPath = PACKAGE_FILE) -> str:
    """The Windows installer's UpgradeCode, which never changes: every MSI of the package has it."""
    where = str(path)
    code = text_field(read_json(path), "windows_upgrade_code", where)
    if not re.fullmatch(r"\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}", code):
        raise ReleaseError(f"{where}: \"windows_upgrade_code\" must be a GUID as Windows Installer writes it, "
                           f"{{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}} in upper case, not {code!r}")
    return code


@dataclasses.dataclass(frozen=True)
class NpmFacts:
    """What the npm package says besides the package's own facts: its license field, as npm
    writes one, and the Node versions it runs on (its engines' node), from the oldest it was
    tested on."""
    license: str
    node: str


def read_npm_facts(path: StrPath = NPM_PACKAGE_FILE) -> NpmFacts:
    facts = read_json(path)
    where = str(path)
    engines = facts.get("engines") if isinstance(facts, dict) else None
    node = text_field(engines, "node", f"{where}, \"engines\"")
    if not re.fullmatch(r">=\d+\.\d+\.\d+", node):
        raise ReleaseError(f"{where}: \"engines\" needs \"node\" as \">=VERSION\", the oldest Node the package "
                           f"was tested on, not {node!r}")
    return NpmFacts(license=text_field(facts, "license", where), node=node)


def lgpl_versions(license: str) -> list[str]:
    """The versions of the LGPL that an SPDX license expression names ("2.1" of
    "LGPL-2.1-or-later"): the one test of whether a library is under the LGPL."""
    return sorted(set(re.findall(r"\bLGPL-([0-9.]+)", license)))


def lgpl_terms(license: str) -> str:
    """How the notices say which LGPL an SPDX license expression names: "version 2.1 or (at your
    option) any later version" of "LGPL-2.1-or-later", "version 3" of "LGPL-3.0-only"."""
    terms = [f"version {version.removesuffix('.0')}{' or (at your option) any later version' if later else ''}"
             for version, later in re.findall(r"\bLGPL-([0-9.]+)(-or-later|\+)?", license)]
    return " and ".join(dict.fromkeys(terms))


@dataclasses.dataclass(frozen=True)
class Library:
    """An entry of packaging/libraries.json, a library a program can hold: the Debian source of
    its code, its name, its SPDX license, and the Debian packages that carry its files."""
    source: str
    name: str
    license: str
    packages: re.Pattern[str]


def text_records(path: StrPath, records: str, record: str, keys: tuple[str, ...],
                 none: str) -> Iterator[tuple[str, list[str]]]:
    """Each entry of the JSON file's list records, with where it stands (its record and number) and
    its text fields keys, none of them empty; none says what the file lacks where the list is
    missing or empty."""
    table = read_json(path)
    entries = table.get(records) if isinstance(table, dict) else None
    if not isinstance(entries, list) or not entries:
        raise ReleaseError(f"{path} {none}")
    quoted = [f"\"{key}\"" for key in keys]
    for index, entry in enumerate(entries):
        where = f"{path}, {record} {index}"
        values = [text_field(entry, key, where) for key in keys]
        if not all(values):
            raise ReleaseError(f"{where} has an empty {', '.join(quoted[:-1])} or {quoted[-1]}")
        yield where, values


def read_libraries(path: StrPath = LIBRARIES_FILE) -> list[Library]:
    libraries: dict[str, Library] = {}
    for where, values in text_records(path, "libraries", "library", ("source", "name", "license", "packages"),
                                      "names no library: it needs a list \"libraries\", an entry for every library "
                                      "a program can hold"):
        if values[0] in libraries:
            raise ReleaseError(f"{path} names the library of {values[0]} twice")
        try:
            packages = re.compile(values[3])
        except re.error as error:
            raise ReleaseError(f"{where}: \"packages\" is no regular expression: {error}") from error
        libraries[values[0]] = Library(values[0], values[1], values[2], packages)
    return list(libraries.values())


@dataclasses.dataclass(frozen=True)
class Component:
    """A Debian package whose files went into a platform's programs: the library, with the files
    the link took from that package (name), the Debian source of the library's code and its
    version (upstream, upstream_version), its SPDX license, the package as dpkg names it and its
    version, the package's own source and source version, and its copyright file."""
    name: str
    upstream: str
    upstream_version: str
    license: str
    package: str
    package_version: str
    source: str
    source_version: str
    copyright: str

    @property
    def is_lgpl(self) -> bool:
        return bool(lgpl_versions(self.license))


COMPONENT_FIELDS = [field.name for field in dataclasses.fields(Component)]


def read_components(path: StrPath) -> list[Component]:
    try:
        lines = Path(path).read_text(encoding="utf-8").splitlines()
    except OSError as error:
        raise ReleaseError(f"{path} cannot be read ({error.strerror}): build the release tree first") from error
    components = []
    for number, line in enumerate(lines, start=1):
        values = line.split("\t")
        if len(values) != len(COMPONENT_FIELDS) or not all(values):
            raise ReleaseError(f"{path}:{number} is no component: it needs {len(COMPONENT_FIELDS)} fields, "
                               f"none empty, tab-separated ({' '.join(COMPONENT_FIELDS)})")
        components.append(Component(*values))
    if not components:
        raise ReleaseError(f"{path} names no library, though every program holds its C library and C++ runtime: "
                           "build the release tree again")
    return components


@dataclasses.dataclass(frozen=True)
class ChangelogEntry:
    """The newest entry of packaging/changelog: its items, its author and its time."""
    version: str
    items: tuple[str, ...]
    author: str
    date: str

    @property
    def rpm_day(self) -> str:
        """The day as rpm's changelog writes it: "Wed Dec 16 2026" of "Wed, 16 Dec 2026 00:00:00 +0000"."""
        weekday, day, month, year = self.date.replace(",", "").split()[:4]
        return f"{weekday} {month} {day} {year}"


def read_newest_changelog_entry(package: Package, path: StrPath = CHANGELOG_FILE) -> ChangelogEntry:
    block = _read_newest_changelog_block(path)
    if block.package != package.name or str(block.version) != package.package_version:
        raise ReleaseError(f"{path} must begin with an entry for {package.name} {package.package_version}, "
                           f"not {block.package} {block.version}")
    if block.date is None or not re.match(r"\w+, \d+ \w+ \d+ ", block.date):
        raise ReleaseError(f"{path}: the newest entry has no date as Debian writes it: '{block.date}'")
    if not block.author:
        raise ReleaseError(f"{path}: the newest entry names no author")
    # Its lines, each item begun by "- " as rpm's changelog has it.
    items = tuple(re.sub(r"^\* ", "- ", line[2:]) for line in block.changes() if line.startswith("  "))
    return ChangelogEntry(version=str(block.version), items=items, author=block.author, date=block.date)


@dataclasses.dataclass(frozen=True)
class Program:
    name: str
    sha256: str


@dataclasses.dataclass(frozen=True)
class TreeRecord:
    """What one platform's packaging made, which the release's later steps read: its files in
    the release and its programs as the packages hold them, stripped, with their checksums."""
    platform: str
    files: tuple[str, ...]
    programs: tuple[Program, ...]


RECORD_NAME = "release_record.json"


def write_tree_record(tree: StrPath, record: TreeRecord) -> None:
    text = json.dumps(dataclasses.asdict(record), indent=2) + "\n"
    (Path(tree) / RECORD_NAME).write_text(text, encoding="utf-8")


def read_tree_record(tree: StrPath) -> TreeRecord:
    path = Path(tree) / RECORD_NAME
    if not path.exists():
        raise ReleaseError(f"{path} is missing: make that tree's packages first (its target packages)")
    record = read_json(path)
    where = str(path)
    files = texts_field(record, "files", where)
    programs = record.get("programs")
    if not files or not isinstance(programs, list) or not programs:
        raise ReleaseError(f"{path} names no file or no program")
    return TreeRecord(platform=text_field(record, "platform", where), files=tuple(files),
                      programs=tuple(Program(name=text_field(p, "name", where), sha256=text_field(p, "sha256", where))
                                     for p in programs))
