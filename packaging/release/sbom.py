"""The release's bill of materials, in CycloneDX 1.6 JSON: the release's files with their
SHA-256, each platform's programs with the libraries inside them (the same facts as the notices
and the Debian packages' Built-Using), and the build environment as the .buildinfo records it.
Written by Python's JSON writer, the long lists one entry a line."""

import hashlib
import json
import time
import uuid
from collections.abc import Iterable, Sequence
from typing import Any

from . import release_files
from .debian_tools import build_environment
from .facts import Component, Package, TreeRecord
from .release_files import ReleaseFile

# The serial number is derived from the release's files, in this namespace, so that the same
# release gives the same bill.
SERIAL_NAMESPACE = uuid.NAMESPACE_URL
# The kinds of file that hold a platform's programs.
PROGRAM_KINDS = ("program-archive", "deb", "rpm", "msi", "npm", "web")


def debian_purl(package: str, version: str) -> str:
    """The package URL of a Debian package as dpkg names it (NAME or NAME:ARCH) at version; its
    name and version hold "+" and ":" percent-encoded."""
    name, _, architecture = package.partition(":")
    coordinates = f"{name}@{version}".replace("+", "%2B").replace(":", "%3A")
    return f"pkg:deb/debian/{coordinates}" + (f"?arch={architecture}" if architecture else "")


def _hashes(checksum: str) -> list[dict[str, str]]:
    return [{"alg": "SHA-256", "content": checksum}]


def _library(program_ref: str, component: Component) -> dict[str, Any]:
    properties = {"debian:upstream": component.upstream, "debian:package": component.package,
                  "debian:package-version": component.package_version, "debian:source": component.source,
                  "debian:source-version": component.source_version}
    return {"type": "library", "bom-ref": f"{program_ref}/{component.package}", "name": component.name,
            "version": component.upstream_version, "licenses": [{"expression": component.license}],
            "purl": debian_purl(component.package, component.package_version),
            "properties": [{"name": name, "value": value} for name, value in properties.items()]}


def _dumps(value: object) -> str:
    return json.dumps(value, ensure_ascii=False)


def _lines(items: Iterable[object], indent: str) -> str:
    """A list of JSON values, each on a line of its own after indent."""
    return "[\n" + indent + (",\n" + indent).join(_dumps(item) for item in items) + "]"


def _object(members: Iterable[tuple[str, str]]) -> str:
    """A JSON object of (key, its value as JSON text) pairs, on one line but for what the values hold."""
    return "{" + ", ".join(f"{_dumps(key)}: {value}" for key, value in members) + "}"


def bill_of_materials(package: Package, files: Sequence[ReleaseFile],
                      platforms: Sequence[tuple[str, Sequence[Component], TreeRecord]], buildinfo_text: str,
                      epoch: int) -> str:
    """The bill's text. files are the release's other files, as its list has them; platforms are
    (name, components, tree record) of each platform, in the table's order."""
    files = sorted(files, key=lambda file: file.path)
    components = [{"type": "file", "bom-ref": file.path, "name": file.path, "hashes": _hashes(file.sha256)}
                  for file in files]
    dependencies: list[dict[str, Any]] = []
    for name, libraries, record in platforms:
        program_refs = []
        for program in record.programs:
            program_ref = f"{name}/{program.name}"
            components.append({"type": "application", "bom-ref": program_ref, "name": program.name,
                               "version": package.version, "description": f"{program.name} for {name}",
                               "hashes": _hashes(program.sha256),
                               "components": [_library(program_ref, library) for library in libraries]})
            program_refs.append(program_ref)
        # Each of the platform's packages holds its programs.
        dependencies += [{"ref": file.path, "dependsOn": program_refs}
                         for file in release_files.of(files, PROGRAM_KINDS, platform=name)]
    environment = [{"type": "application", "bom-ref": f"build-environment/{name}", "name": name, "version": version,
                    "purl": debian_purl(name, version)} for name, version in build_environment(buildinfo_text)]

    # Named by a hash of what it names, joined as the first release made it.
    named = ";".join(_dumps(component) for component in components)
    serial = uuid.uuid5(SERIAL_NAMESPACE, hashlib.sha256(named.encode("utf-8")).hexdigest())
    metadata = {"timestamp": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(epoch)),
                "component": {"type": "application", "bom-ref": package.release, "name": package.name,
                              "version": package.package_version}}
    formulation = "[" + _object([("bom-ref", _dumps("build-environment")),
                                 ("components", _lines(environment, " " * 6))]) + "]"
    return _object([("bomFormat", _dumps("CycloneDX")), ("specVersion", _dumps("1.6")),
                    ("serialNumber", _dumps(f"urn:uuid:{serial}")), ("version", _dumps(1)),
                    ("metadata", _dumps(metadata)), ("components", _lines(components, " " * 4)),
                    ("dependencies", _lines(dependencies, " " * 4)), ("formulation", formulation)]) + "\n"
