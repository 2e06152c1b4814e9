"""The Windows package managers' manifests of a release, written beside its files from the same
facts: winget's, in its multi-file form (version, installer and default locale, ManifestVersion
1.6.0), for the MSI, per machine, named and laid out as winget's community repository wants them
(manifests/k/PUBLISHER/PACKAGE/VERSION/), so that each release's lie in a folder of their own
version; and Scoop's, for the zip, which installs without administrator rights, at one address
that holds the newest release's. Both name the files by their address on the download page,
RELEASE_DOWNLOAD_URL, and hold their SHA-256; without that setting they are not made."""

import json
import os
from pathlib import Path, PurePosixPath

from . import ReleaseError, facts
from .checksums import sha256
from .msi import Codes, product_version, publisher

URL_SETTING = "RELEASE_DOWNLOAD_URL"
NO_URL_NOTE = f"No winget or Scoop manifest is made: set {URL_SETTING} to the address of the download page."
MANIFEST_VERSION = "1.6.0"
LOCALE = "en-US"
# Scoop names an app by its manifest's file name, which therefore carries no version.
SCOOP_SUFFIX = ".json"

Scalar = str | int | bool
Value = Scalar | list["Value"] | dict[str, "Value"]


def download_url() -> str | None:
    """The download page's address from the setting, without a trailing "/"; None where it is unset."""
    url = os.environ.get(URL_SETTING, "").rstrip("/")
    if url and not url.lower().startswith(("https://", "http://")):
        raise ReleaseError(f"{URL_SETTING} is {url!r}: winget and Scoop fetch from an http:// or https:// address")
    return url or None


def package_identifier(package: facts.Package) -> str:
    """winget's PUBLISHER.PACKAGE: "kantweg-senkweg.kantweg-senkweg"."""
    return f"{package.name}.{package.name}"


def winget_version(package: facts.Package) -> str:
    """winget's PackageVersion, "1.0.0.3" for 1.0.0-3: winget compares the text after a number
    character by character, so that a "-10" would sort before a "-2"; as a fourth number the
    package release sorts as it counts."""
    return f"{package.version}.{package.revision}"


def winget_folder(package: facts.Package) -> PurePosixPath:
    """The release's folder of winget's community repository: manifests/, the publisher's first
    letter, then each part of the PackageIdentifier and the version, each a folder."""
    parts = package_identifier(package).split(".")
    return PurePosixPath("manifests", parts[0][0].lower(), *parts, winget_version(package))


def winget_names(package: facts.Package) -> dict[str, str]:
    """The path of each of winget's manifests, by its ManifestType, named as its repository wants."""
    stem = winget_folder(package) / package_identifier(package)
    return {"version": f"{stem}.yaml", "installer": f"{stem}.installer.yaml",
            "defaultLocale": f"{stem}.locale.{LOCALE}.yaml"}


def scoop_name(package: facts.Package) -> str:
    return f"{package.name}{SCOOP_SUFFIX}"


def yaml_text(mapping: dict[str, Value], schema: str) -> str:
    """A YAML document of mapping, every string a double-quoted scalar, which YAML reads as JSON
    writes it, after the comment that names its schema to editors."""
    def lines(value: Value, indent: str) -> list[str]:
        if isinstance(value, dict):
            found = []
            for key, item in value.items():
                if isinstance(item, (dict, list)):
                    found += [f"{indent}{key}:", *lines(item, indent + "  ")]
                else:
                    found.append(f"{indent}{key}: {json.dumps(item, ensure_ascii=False)}")
            return found
        if isinstance(value, list):
            found = []
            for item in value:
                nested = lines(item, indent + "  ") if isinstance(item, (dict, list)) else [
                    f"{indent}  {json.dumps(item, ensure_ascii=False)}"]
                found.append(f"{indent}- {nested[0].lstrip()}")
                found += nested[1:]
            return found
        raise ReleaseError(f"No YAML scalar stands alone here: {value!r}")
    return f"# yaml-language-server: $schema={schema}\n" + "\n".join(lines(mapping, "")) + "\n"


def winget_manifests(package: facts.Package, msi_name: str, msi_sha256: str, codes: Codes, programs: list[str],
                     license_text: str, url: str) -> dict[str, str]:
    """winget's three manifests' texts, by file name."""
    common: dict[str, Value] = {"PackageIdentifier": package_identifier(package),
                                "PackageVersion": winget_version(package)}
    footer = {"ManifestVersion": MANIFEST_VERSION}
    version: dict[str, Value] = {**common, "DefaultLocale": LOCALE, "ManifestType": "version", **footer}
    installer: dict[str, Value] = {
        **common, "InstallerType": "msi", "Scope": "machine", "InstallModes": ["interactive", "silent"],
        "UpgradeBehavior": "install", "Commands": [Path(program).stem for program in programs],
        "ProductCode": codes.product,
        # Windows shows the MSI's numeric version, which winget matches to the package release by this entry.
        "AppsAndFeaturesEntries": [{"DisplayName": package.name, "Publisher": publisher(package),
                                    "DisplayVersion": product_version(package), "ProductCode": codes.product,
                                    "UpgradeCode": codes.upgrade}],
        "Installers": [{"Architecture": "x64", "InstallerUrl": f"{url}/{msi_name}",
                        "InstallerSha256": msi_sha256.upper()}],
        "ManifestType": "installer", **footer}
    locale: dict[str, Value] = {
        **common, "PackageLocale": LOCALE, "Publisher": publisher(package), "PackageName": package.name,
        "PackageUrl": url, "License": license_text, "ShortDescription": package.summary,
        "Description": " ".join(line for line in package.description if line) or package.summary,
        "ManifestType": "defaultLocale", **footer}
    schema = "https://aka.ms/winget-manifest.{}." + MANIFEST_VERSION + ".schema.json"
    names = winget_names(package)
    return {names["version"]: yaml_text(version, schema.format("version")),
            names["installer"]: yaml_text(installer, schema.format("installer")),
            names["defaultLocale"]: yaml_text(locale, schema.format("defaultLocale"))}


def scoop_manifest(package: facts.Package, zip_name: str, zip_sha256: str, programs: list[str], license_text: str,
                   url: str) -> str:
    """Scoop's manifest of the zip, which unpacks into one folder named like it."""
    manifest = {"version": package.package_version, "description": package.summary, "homepage": url,
                "license": license_text, "url": f"{url}/{zip_name}", "hash": zip_sha256,
                "extract_dir": zip_name.removesuffix(".zip"), "bin": [f"bin\\{program}" for program in programs]}
    return json.dumps(manifest, indent=4, ensure_ascii=False) + "\n"


def write(package: facts.Package, output: Path, msi_name: str, codes: Codes, zip_name: str,
          programs: list[str]) -> list[str]:
    """Writes the manifests of the MSI and the zip in output, where the download page's address is
    set; returns their names, or none, saying why, where it is not."""
    url = download_url()
    if url is None:
        print(NO_URL_NOTE, flush=True)
        return []
    license_text = facts.OWN_LICENSE
    texts = winget_manifests(package, msi_name, sha256(output / msi_name), codes, programs, license_text, url)
    texts[scoop_name(package)] = scoop_manifest(package, zip_name, sha256(output / zip_name), programs,
                                                license_text, url)
    for name, text in texts.items():
        (output / name).parent.mkdir(parents=True, exist_ok=True)
        (output / name).write_text(text, encoding="utf-8")
    return list(texts)
