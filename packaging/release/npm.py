"""The npm package of the WebAssembly programs, made by npm pack: its commands, one per program
(wasm/command.js under the program's name in bin/), run lib/PROGRAM.wasm through Node's
launcher lib/run.js, which first checks the Node (lib/node_check.js); its man field installs the
English manual pages (npm links pages by their section alone, so the German ones, of the same
names, cannot go with them); the README and the notices stand at its top. Its package.json is the
package's own facts (packaging/release.json) with packaging/npm-package.json's: its license field
and its engines, the oldest Node it was tested on."""

import json
import re
import shutil
from collections.abc import Sequence
from pathlib import Path

from . import ReleaseError, facts
from .commands import run
from .facts import Package
from .reproducible import normalise_modes

WASM_DIR = facts.SOURCE_DIR / "wasm"


# How many package releases of one version npm's patch number holds.
NPM_RELEASES_PER_PATCH = 1000


def npm_version(package: Package) -> str:
    """The package's version as npm's. npm's semver sorts a version with a suffix (1.0.0-2)
    before the plain one (1.0.0), as a pre-release of it, so the package release is never
    appended here, where an npm user would see the rebuild as older. It counts in the patch
    number instead, which holds the programs' patch in thousands: 1.0.0-1 is 1.0.0, 1.0.0-2
    1.0.1, 1.0.1-1 1.0.1000, so that every rebuild, and every later version, sorts later."""
    match = re.fullmatch(r"(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)", package.version)
    if not match:
        raise ReleaseError(f"{package.version} is no plain MAJOR.MINOR.PATCH version, which npm would sort "
                           "before the plain version it begins with: the npm package needs a version that sorts "
                           "as an upgrade (packaging/release/npm.py)")
    if int(package.revision) > NPM_RELEASES_PER_PATCH:
        raise ReleaseError(f"The package release {package.revision} is more than npm's version holds, "
                           f"{NPM_RELEASES_PER_PATCH} of one version: release a new version of the programs")
    major, minor, patch = match.groups()
    return f"{major}.{minor}.{int(patch) * NPM_RELEASES_PER_PATCH + int(package.revision) - 1}"


def package_json(package: Package, programs: Sequence[str], pages: Sequence[str]) -> str:
    """package.json's text: programs are the names of the programs, pages the manual pages' file names."""
    npm_facts = facts.read_npm_facts()
    manifest = {"name": package.name, "version": npm_version(package), "description": package.summary,
                "author": package.maintainer, "license": npm_facts.license,
                "bin": {program: f"bin/{program}.js" for program in programs},
                "man": [f"man/{page}" for page in pages], "engines": {"node": npm_facts.node}}
    return json.dumps(manifest, indent=2, ensure_ascii=False) + "\n"


def pack(package: Package, install_root: Path, readme: Path, notices: Path, stage: Path, output: Path,
         npm: str) -> str:
    """Makes output/NAME-VERSION-N.tgz, named by the package release as every release file is, of
    the programs (install_root/bin/*.wasm) and English manual pages (install_root/share/man/man1/*.1)
    installed into install_root, by npm pack in stage. Returns its file name."""
    wasm_programs = sorted((install_root / "bin").glob("*.wasm"))
    pages = sorted((install_root / "share" / "man" / "man1").glob("*.1"))
    if not wasm_programs or not pages:
        raise ReleaseError(f"{install_root} holds no WebAssembly program in bin/ or no manual page in "
                           "share/man/man1/: the npm package is made of a WASI tree's install")
    folder = stage / "package"
    shutil.rmtree(folder, ignore_errors=True)
    for part in ("bin", "lib", "man"):
        (folder / part).mkdir(parents=True)
    programs = [program.stem for program in wasm_programs]
    for program in wasm_programs:
        shutil.copyfile(program, folder / "lib" / program.name)
        shutil.copyfile(WASM_DIR / "command.js", folder / "bin" / f"{program.stem}.js")
    for launcher in ("run.js", "node_check.js"):
        shutil.copyfile(WASM_DIR / launcher, folder / "lib" / launcher)
    for page in pages:
        shutil.copyfile(page, folder / "man" / page.name)
    shutil.copyfile(readme, folder / "README.md")
    shutil.copyfile(notices, folder / notices.name)
    (folder / "package.json").write_text(package_json(package, programs, [page.name for page in pages]),
                                         encoding="utf-8")
    normalise_modes(folder, folder / "bin")
    packed = stage / f"{package.name}-{npm_version(package)}.tgz"
    packed.unlink(missing_ok=True)
    # npm pack stores every entry with its fixed time, owner and mode by the executable bit, in the
    # order of its names; its cache and logs are kept in the stage, out of the user's.
    run(npm, "pack", "--pack-destination", stage, "--ignore-scripts", "--offline", "--loglevel=error",
        "--cache", stage / "npm-cache", cwd=folder, env={"NO_UPDATE_NOTIFIER": "1"})
    if not packed.exists():
        raise ReleaseError(f"npm pack made no {packed.name} in {stage}")
    name = f"{package.release}.tgz"
    shutil.move(packed, output / name)
    return name
