"""Signing the release with the OpenPGP key its maker's settings name, never one of the tree:
RELEASE_SIGNING_KEY, a key in the user's keyring (GNUPGHOME's) by its fingerprint, key ID or
user ID, and RELEASE_SIGNING_KEY_FILE, a file of secret keys (gpg --export-secret-keys), taken
into a keyring of its own for the run, from which RELEASE_SIGNING_KEY then picks one. Every
signature is made at one fixed time, the release's (SOURCE_DATE_EPOCH) or, for a key made
later, the key's own, so that the same release signed by the same key is the same bytes: an
Ed25519 key signs deterministically. And the one check of a release's signatures."""

import dataclasses
import os
import shutil
import tempfile
from collections.abc import Iterable
from pathlib import Path
from types import TracebackType

from . import ReleaseError, StrPath
from .commands import Argument, Result, call, run

KEY_SETTING = "RELEASE_SIGNING_KEY"
KEY_FILE_SETTING = "RELEASE_SIGNING_KEY_FILE"
# The Debian package of the gpg that signs.
GPG_PACKAGE = "gpg"


@dataclasses.dataclass(frozen=True)
class Key:
    """A secret key of the keyring: its fingerprint, and the newest creation time of it and of
    each subkey that may sign, after which a signature by any of them is valid."""
    fingerprint: str
    created: int


def _gpg_program() -> str:
    gpg = shutil.which("gpg")
    if not gpg:
        raise ReleaseError("Signing the release needs gpg: apt-get install gpg")
    return gpg


def find_key(listing: str, handle: str, where: str) -> Key:
    """The one key of gpg --with-colons --list-secret-keys output that may sign."""
    keys: list[tuple[Key, bool]] = []
    fingerprint: str | None = None
    created, usable = 0, False
    for record in [line.split(":") for line in listing.splitlines()] + [["sec"]]:
        if record[0] == "sec":
            if fingerprint:
                keys.append((Key(fingerprint, created), usable))
            # The end of the listing, or a key: its creation time, and "S" where it may sign.
            fingerprint = None
            created = int(record[5]) if len(record) > 11 else 0
            usable = len(record) > 11 and "S" in record[11]
        elif record[0] == "fpr" and fingerprint is None:
            fingerprint = record[9]
        elif record[0] == "ssb" and len(record) > 11 and "s" in record[11]:
            created = max(created, int(record[5]))
    if len(keys) != 1:
        named = f" {handle!r}" if handle else ""
        raise ReleaseError(f"The signing key{named} names {len(keys)} secret keys in {where}, and must name one: "
                           f"set {KEY_SETTING} to its fingerprint")
    key, usable = keys[0]
    if not usable:
        raise ReleaseError(f"The key {key.fingerprint} in {where} cannot sign (it is expired or revoked, or has no "
                           "key that may sign): give another")
    return key


class Signer:
    """Signs with the settings' key, at the signing time, in their keyring; a context, which
    for a key file makes that keyring and takes it away again, its agent too."""

    key: Key
    time: int

    def __init__(self, handle: str, key_file: str, epoch: int) -> None:
        self.handle, self.key_file, self.epoch = handle, key_file, epoch
        self.gpg = _gpg_program()
        # The keyring's folder, where it is one of the run's own; else the user's.
        self.environment: dict[str, str] = {}
        self._home: str | None = None

    def __enter__(self) -> "Signer":
        where = os.environ.get("GNUPGHOME", "~/.gnupg")
        if self.key_file:
            self._home = tempfile.mkdtemp(prefix="release-gnupg-")
            self.environment["GNUPGHOME"] = self._home
            where = self.key_file
            try:
                self._gpg("--import", Path(self.key_file).resolve())
            except ReleaseError as error:
                self.__exit__(None, None, None)
                raise ReleaseError(f"{error}\n{KEY_FILE_SETTING}={self.key_file} gives no key to sign with: name "
                                   "a file of one secret key, as gpg --export-secret-keys writes it") from None
        try:
            # gpg fails where the handle names no key, which find_key then says.
            listing = call(self.gpg, "--batch", "--with-colons", "--list-secret-keys",
                           *(["--", self.handle] if self.handle else []), env=self.environment).out
            self.key = find_key(listing, self.handle, where)
        except ReleaseError:
            self.__exit__(None, None, None)
            raise
        # Not before the key, whose signatures would be refused, nor before the release.
        self.time = max(self.epoch, self.key.created)
        return self

    def __exit__(self, kind: type[BaseException] | None, error: BaseException | None,
                 traceback: TracebackType | None) -> None:
        if self._home:
            call("gpgconf", "--kill", "gpg-agent", env=self.environment)
            shutil.rmtree(self._home, ignore_errors=True)
            self._home = None

    def _gpg(self, *arguments: Argument) -> str:
        return run(self.gpg, "--batch", "--no-tty", "--quiet", *arguments, env=self.environment)

    def _sign(self, *arguments: Argument) -> str:
        return self._gpg("--faked-system-time", f"{self.time}!", "--local-user", self.key.fingerprint, *arguments)

    def detach_sign(self, path: StrPath, output: StrPath, armor: bool = False) -> None:
        Path(output).unlink(missing_ok=True)
        self._sign(*(["--armor"] if armor else []), "--output", output, "--detach-sign", path)

    def clear_sign(self, path: StrPath, output: StrPath) -> None:
        Path(output).unlink(missing_ok=True)
        self._sign("--output", output, "--clearsign", path)

    def export(self, output: StrPath, armor: bool = False) -> None:
        """The public key, binary (as apt's Signed-By, gpgv and sqv take it) or armoured (as rpm does)."""
        key = call(self.gpg, "--batch", "--export", *(["--armor"] if armor else []), self.key.fingerprint,
                   env=self.environment)
        if key.status != 0 or not key.stdout:
            raise ReleaseError(f"gpg --export {self.key.fingerprint} gave no key: {key.err}")
        Path(output).write_bytes(key.stdout)

    def sign_rpms(self, paths: Iterable[Path]) -> None:
        """Signs each .rpm in place, as rpmsign --addsign does, by this gpg at the signing time."""
        if paths and not shutil.which("rpmsign"):
            raise ReleaseError("Signing the RPM packages needs rpmsign: apt-get install rpm")
        for path in paths:
            run("rpmsign", "--addsign", "--define", f"__gpg {self.gpg}",
                "--define", f"_gpg_name {self.key.fingerprint}",
                "--define", f"_gpg_sign_cmd_extra_args --batch --no-tty --faked-system-time {self.time}!", path,
                env=self.environment)


def from_settings(epoch: int) -> Signer | None:
    """The settings' Signer, or None where they name no key."""
    handle, key_file = os.environ.get(KEY_SETTING, ""), os.environ.get(KEY_FILE_SETTING, "")
    if not handle and not key_file:
        return None
    # Absolute, since the release's steps run in folders of their own.
    if key_file and not (Path(key_file).is_absolute() and Path(key_file).is_file()):
        raise ReleaseError(f"{KEY_FILE_SETTING}={key_file} is no file by its absolute path: name the file of the "
                           "secret key so")
    return Signer(handle, key_file, epoch)


def _signer(result: Result, what: StrPath) -> str:
    """The primary key's fingerprint of gpgv's good signature, from its status lines."""
    for line in result.out.splitlines():
        fields = line.split()
        if fields[:2] == ["[GNUPG:]", "VALIDSIG"] and len(fields) >= 12:
            return fields[11]
    raise ReleaseError(f"{what} is no good signature: {result.err.strip()}")


def verify_detached(key_file: StrPath, signature: StrPath, path: StrPath | None, fingerprint: str) -> None:
    """Fails unless signature is a good one of path (None for a clear-signed one) by the key of
    fingerprint in key_file."""
    result = call("gpgv", "--status-fd", "1", "--keyring", Path(key_file).resolve(), signature,
                  *([path] if path else []))
    if result.status != 0 or _signer(result, signature) != fingerprint:
        raise ReleaseError(f"{signature} is no good signature{f' of {path}' if path else ''} by {fingerprint}: "
                           f"{result.err.strip()}")


def verify_rpms(armoured_key: StrPath, paths: Iterable[Path]) -> None:
    """Fails unless every .rpm is signed by the key, whose signature rpm requires here, not only its digests."""
    with tempfile.TemporaryDirectory() as database:
        run("rpmkeys", "--dbpath", database, "--import", armoured_key)
        for path in paths:
            result = call("rpmkeys", "--dbpath", database, "--define", "_pkgverify_level signature", "--checksig", path)
            if result.status != 0:
                raise ReleaseError(f"{path} is not signed by the release's key: {result.out}{result.err}")
