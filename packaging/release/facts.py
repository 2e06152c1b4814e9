"""The facts the release is made of, as typed records: the table of platforms
(cmake/platforms.json), the package's own facts (packaging/release.json), the libraries inside
one platform's programs (a release tree's bundled_components.tsv, which the build makes from the
programs' link maps), the newest changelog entry, and what a tree's packaging left for the
release's later steps. Each reader fails on a missing, empty or malformed input, naming it."""

import dataclasses
import json
import re
from pathlib import Path

import debian.changelog

from . import ReleaseError

SOURCE_DIR = Path(__file__).resolve().parents[2]
PLATFORMS_FILE = SOURCE_DIR / "cmake" / "platforms.json"
PACKAGE_FILE = SOURCE_DIR / "packaging" / "release.json"
NPM_PACKAGE_FILE = SOURCE_DIR / "packaging" / "npm-package.json"
CHANGELOG_FILE = SOURCE_DIR / "packaging" / "changelog"


def _read_json(path):
    try:
        return json.loads(Path(path).read_text(encoding="utf-8"))
    except OSError as error:
        raise ReleaseError(f"{path} cannot be read: {error.strerror}") from error
    except json.JSONDecodeError as error:
        raise ReleaseError(f"{path} is no JSON: {error}") from error


def _field(record, key, kind, where):
    value = record.get(key) if isinstance(record, dict) else None
    if not isinstance(value, kind) or (kind is list and not all(isinstance(item, str) for item in value)):
        raise ReleaseError(f"{where} needs \"{key}\" as a {'list of strings' if kind is list else kind.__name__}")
    return value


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


def read_platforms(path: Path = PLATFORMS_FILE) -> dict[str, Platform]:
    table = _read_json(path)
    entries = table.get("platforms") if isinstance(table, dict) else None
    if not isinstance(entries, list) or not entries:
        raise ReleaseError(f"{path} names no platform: it needs a list \"platforms\"")
    platforms = {}
    for index, entry in enumerate(entries):
        where = f"{path}, platform {index}"
        name = _field(entry, "name", str, where)
        where = f"{path}, platform {name}"
        archive_format = _field(entry, "archive_format", str, where)
        if archive_format not in ARCHIVE_FORMATS:
            raise ReleaseError(f"{where}: \"archive_format\" is {archive_format!r}, "
                               f"not one of {', '.join(ARCHIVE_FORMATS)}")
        platforms[name] = Platform(name=name, title=_field(entry, "title", str, where),
                                   archive=_field(entry, "archive", str, where), archive_format=archive_format,
                                   debian=tuple(_field(entry, "debian", list, where)),
                                   rpm=_field(entry, "rpm", str, where),
                                   extra_outputs=tuple(_field(entry, "extra_outputs", list, where)))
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
    def package_version(self):
        """The packages' version, as Debian writes it and rpm's VERSION-RELEASE: "1.0.0-2"."""
        return f"{self.version}-{self.revision}"

    @property
    def release(self):
        """What every release file's name begins with: "kantweg-senkweg-1.0.0-2"."""
        return f"{self.name}-{self.package_version}"


def _read_newest_changelog_block(path):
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


def read_package(path=PACKAGE_FILE, changelog_path=CHANGELOG_FILE):
    """The facts of path, and the package release of the changelog's newest entry, whose
    version must be the programs' with a revision counting from 1: "1.0.0-1", "1.0.0-2"."""
    facts = _read_json(path)
    where = str(path)
    name, version = _field(facts, "name", str, where), _field(facts, "version", str, where)
    maintainer, summary = _field(facts, "maintainer", str, where), _field(facts, "summary", str, where)
    description = tuple(_field(facts, "description", list, where))
    block = _read_newest_changelog_block(changelog_path)
    revision = block.version.debian_revision or ""
    if (block.package != name or block.version.epoch or block.version.upstream_version != version
            or not re.fullmatch(r"[1-9][0-9]*", revision)):
        raise ReleaseError(f"{changelog_path} must begin with an entry for {name} {version}-N, the programs' "
                           f"version {version} (from {path}) with the package release N, which counts up from 1 "
                           f"with each rebuild: not {block.package} {block.version}")
    return Package(name=name, version=version, maintainer=maintainer, summary=summary, description=description,
                   revision=revision)


@dataclasses.dataclass(frozen=True)
class NpmFacts:
    """What the npm package says besides the package's own facts: its license field, as npm
    writes one, and the Node versions it runs on (its engines' node), from the oldest it was
    tested on."""
    license: str
    node: str


def read_npm_facts(path=NPM_PACKAGE_FILE):
    facts = _read_json(path)
    where = str(path)
    engines = facts.get("engines") if isinstance(facts, dict) else None
    node = _field(engines, "node", str, f"{where}, \"engines\"")
    if not re.fullmatch(r">=\d+\.\d+\.\d+", node):
        raise ReleaseError(f"{where}: \"engines\" needs \"node\" as \">=VERSION\", the oldest Node the package "
                           f"was tested on, not {node!r}")
    return NpmFacts(license=_field(facts, "license", str, where), node=node)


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
    def is_lgpl(self):
        return "LGPL" in self.license


COMPONENT_FIELDS = [field.name for field in dataclasses.fields(Component)]


def read_components(path):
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
    def rpm_day(self):
        """The day as rpm's changelog writes it: "Wed Dec 16 2026" of "Wed, 16 Dec 2026 00:00:00 +0000"."""
        weekday, day, month, year = re.match(r"(\w+), (\d+) (\w+) (\d+) ", self.date).groups()
        return f"{weekday} {month} {day} {year}"


def read_newest_changelog_entry(package, path=CHANGELOG_FILE):
    block = _read_newest_changelog_block(path)
    if block.package != package.name or str(block.version) != package.package_version:
        raise ReleaseError(f"{path} must begin with an entry for {package.name} {package.package_version}, "
                           f"not {block.package} {block.version}")
    if not re.match(r"\w+, \d+ \w+ \d+ ", block.date or ""):
        raise ReleaseError(f"{path}: the newest entry has no date as Debian writes it: '{block.date}'")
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


def write_tree_record(tree, record):
    text = json.dumps(dataclasses.asdict(record), indent=2) + "\n"
    (Path(tree) / RECORD_NAME).write_text(text, encoding="utf-8")


def read_tree_record(tree):
    path = Path(tree) / RECORD_NAME
    if not path.exists():
        raise ReleaseError(f"{path} is missing: make that tree's packages first (its target packages)")
    record = _read_json(path)
    where = str(path)
    files = _field(record, "files", list, where)
    programs = record.get("programs")
    if not files or not isinstance(programs, list) or not programs:
        raise ReleaseError(f"{path} names no file or no program")
    return TreeRecord(platform=_field(record, "platform", str, where), files=tuple(files),
                      programs=tuple(Program(name=_field(p, "name", str, where), sha256=_field(p, "sha256", str, where))
                                     for p in programs))
