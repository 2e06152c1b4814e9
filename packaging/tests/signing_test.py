"""Signing and the repositories, with throwaway keys made in temporary keyrings: the signatures of
the same files by the same key are the same bytes and good ones, a changed file or another key's
signature is refused, the signing time is the release's or the newer key's, and the repositories
of a small package are signed, indexed and the same when made again. Run as a test of its own,
since it needs gpg, gpgv and apt-ftparchive."""

import os
import subprocess
import tempfile
import unittest
from pathlib import Path
from typing import Any
from unittest import mock

from release import ReleaseError, debian_tools, facts, manifest, proof, repository, signing

KEY_CREATED = 1797400000
EPOCH = 1797465600


def _gpg(home: Path, *arguments: str, time: int | None = None) -> bytes:
    faked = ["--faked-system-time", f"{time}!"] if time else []
    return subprocess.run(["gpg", "--homedir", home, "--batch", "--quiet", *faked, *arguments],
                          capture_output=True, check=True).stdout


def _make_key(home: Path, user: str, time: int) -> str:
    Path(home).mkdir(mode=0o700)
    _gpg(home, "--passphrase", "", "--quick-generate-key", user, "ed25519", "sign", "1y", time=time)
    listing = _gpg(home, "--with-colons", "--list-secret-keys").decode()
    return next(line.split(":")[9] for line in listing.splitlines() if line.startswith("fpr"))


def _kill_agent(home: Path) -> None:
    subprocess.run(["gpgconf", "--homedir", home, "--kill", "gpg-agent"], capture_output=True, check=False)


def _settings_signer(epoch: int) -> signing.Signer:
    """The signer the settings name, which the test has set."""
    signer = signing.from_settings(epoch)
    if signer is None:
        raise AssertionError("The settings name no signing key")
    return signer


class KeyedTest(unittest.TestCase):
    """A test class with a folder of its own and a throwaway release key in its keyring there."""
    folder: tempfile.TemporaryDirectory[str]
    top: Path
    home: Path
    fingerprint: str

    @classmethod
    def setUpClass(cls) -> None:
        cls.folder = tempfile.TemporaryDirectory()
        cls.top = Path(cls.folder.name)
        cls.home = cls.top / "gnupg"
        cls.fingerprint = _make_key(cls.home, "Release <release@example.invalid>", KEY_CREATED)

    @classmethod
    def tearDownClass(cls) -> None:
        _kill_agent(cls.home)
        cls.folder.cleanup()


class SigningTest(KeyedTest):
    other_home: Path
    other_fingerprint: str
    key_file: Path

    @classmethod
    def setUpClass(cls) -> None:
        super().setUpClass()
        cls.other_home = cls.top / "other"
        cls.other_fingerprint = _make_key(cls.other_home, "Other <other@example.invalid>", KEY_CREATED)
        cls.key_file = cls.top / "secret.key"
        cls.key_file.write_bytes(_gpg(cls.home, "--export-secret-keys", cls.fingerprint))

    @classmethod
    def tearDownClass(cls) -> None:
        _kill_agent(cls.other_home)
        super().tearDownClass()

    def setUp(self) -> None:
        self.work = Path(tempfile.mkdtemp(dir=self.top))
        self.file = self.work / "SHA256SUMS"
        self.file.write_text("0" * 64 + "  p.deb\n", encoding="utf-8")

    def settings(self, **values: str) -> Any:
        environment = {key: value for key, value in os.environ.items()
                       if key not in (signing.KEY_SETTING, signing.KEY_FILE_SETTING, "GNUPGHOME")}
        return mock.patch.dict(os.environ, {**environment, **values}, clear=True)

    def test_no_setting_means_no_signer(self) -> None:
        with self.settings():
            self.assertIsNone(signing.from_settings(EPOCH))

    def test_a_key_signs_the_same_bytes_again_and_they_verify_by_it_alone(self) -> None:
        with self.settings(GNUPGHOME=str(self.home), RELEASE_SIGNING_KEY=self.fingerprint):
            with _settings_signer(EPOCH) as signer:
                self.assertEqual((signer.key.fingerprint, signer.time), (self.fingerprint, EPOCH))
                signer.detach_sign(self.file, self.work / "first.sig")
                signer.detach_sign(self.file, self.work / "second.sig")
                signer.export(self.work / "key.gpg")
        self.assertEqual((self.work / "first.sig").read_bytes(), (self.work / "second.sig").read_bytes())
        signing.verify_detached(self.work / "key.gpg", self.work / "first.sig", self.file, self.fingerprint)
        with self.assertRaisesRegex(ReleaseError, "is no good signature"):
            signing.verify_detached(self.work / "key.gpg", self.work / "first.sig", self.file, self.other_fingerprint)
        self.file.write_text("1" * 64 + "  p.deb\n", encoding="utf-8")
        with self.assertRaisesRegex(ReleaseError, "is no good signature"):
            signing.verify_detached(self.work / "key.gpg", self.work / "first.sig", self.file, self.fingerprint)

    def test_another_keys_signature_is_refused(self) -> None:
        with self.settings(GNUPGHOME=str(self.other_home), RELEASE_SIGNING_KEY=self.other_fingerprint):
            with _settings_signer(EPOCH) as signer:
                signer.detach_sign(self.file, self.work / "other.sig")
        with self.settings(GNUPGHOME=str(self.home), RELEASE_SIGNING_KEY=self.fingerprint):
            with _settings_signer(EPOCH) as signer:
                signer.export(self.work / "key.gpg")
        with self.assertRaisesRegex(ReleaseError, "is no good signature"):
            signing.verify_detached(self.work / "key.gpg", self.work / "other.sig", self.file, self.fingerprint)

    def test_a_key_file_signs_as_the_keyring_does_and_leaves_no_keyring(self) -> None:
        with self.settings(GNUPGHOME=str(self.home), RELEASE_SIGNING_KEY=self.fingerprint):
            with _settings_signer(EPOCH) as signer:
                signer.detach_sign(self.file, self.work / "keyring.sig")
        with self.settings(RELEASE_SIGNING_KEY_FILE=str(self.key_file)):
            with _settings_signer(EPOCH) as signer:
                home = signer.environment["GNUPGHOME"]
                signer.detach_sign(self.file, self.work / "file.sig")
        self.assertEqual((self.work / "file.sig").read_bytes(), (self.work / "keyring.sig").read_bytes())
        self.assertFalse(Path(home).exists())

    def test_a_key_newer_than_the_release_signs_at_its_own_time(self) -> None:
        with self.settings(RELEASE_SIGNING_KEY_FILE=str(self.key_file)):
            with _settings_signer(KEY_CREATED - 100) as signer:
                self.assertEqual(signer.time, KEY_CREATED)

    def test_settings_that_name_no_one_key_fail_saying_what_to_set(self) -> None:
        cases = [
            ("a handle of no key", {"GNUPGHOME": str(self.home), "RELEASE_SIGNING_KEY": "nobody@example.invalid"},
             "names 0 secret keys"),
            ("a key file that is no file", {"RELEASE_SIGNING_KEY_FILE": str(self.top / "none")}, "is no file"),
            ("a key file by a relative path", {"RELEASE_SIGNING_KEY_FILE": "secret.key"}, "absolute path"),
            ("a key file of no key", {"RELEASE_SIGNING_KEY_FILE": str(self.file)}, "gives no key to sign with"),
        ]
        for name, values, message in cases:
            with self.subTest(name), self.settings(**values):
                with self.assertRaisesRegex(ReleaseError, message):
                    with _settings_signer(EPOCH):
                        pass


class FindKeyTest(unittest.TestCase):
    def test_the_one_key_that_may_sign_with_its_newest_signing_key(self) -> None:
        listing = ("sec:u:255:22:AAAA:100:200::u:::scSC:::+::ed25519:::0:\nfpr:::::::::FPR1:\n"
                   "ssb:u:255:22:BBBB:150::::::e:::+::cv25519::\nfpr:::::::::SUB1:\n"
                   "ssb:u:255:22:CCCC:120::::::s:::+::ed25519::\nfpr:::::::::SUB2:\n")
        self.assertEqual(signing.find_key(listing, "", "keyring"), signing.Key("FPR1", 120))

    def test_no_key_two_keys_or_one_that_cannot_sign_fail(self) -> None:
        one = "sec:u:255:22:AAAA:100:200::u:::scSC:::+::ed25519:::0:\nfpr:::::::::FPR1:\n"
        cases = [("none", "", "names 0 secret keys"), ("two", one + one.replace("FPR1", "FPR2"), "names 2 secret keys"),
                 ("expired", one.replace("scSC", "sc"), "cannot sign")]
        for name, listing, message in cases:
            with self.subTest(name), self.assertRaisesRegex(ReleaseError, message):
                signing.find_key(listing, "", "keyring")


class BuildinfoTest(unittest.TestCase):
    def test_a_signing_time_after_the_release_is_recorded_and_no_other(self) -> None:
        package = facts.read_package()
        commit = "0123456789abcdef" * 2 + "01234567"
        later = manifest.buildinfo(package, commit, ["dpkg"], [], EPOCH, EPOCH + 60)
        self.assertIn(f'Environment:\n SOURCE_DATE_EPOCH="{EPOCH}"\n RELEASE_SIGNING_TIME="{EPOCH + 60}"\n', later)
        entries = proof.buildinfo_entries(later)
        self.assertEqual((entries["Format"], entries["Source"], entries["Version"], entries["Source-Commit"]),
                         ("1.0", package.name, package.package_version, commit))
        self.assertEqual(entries["dpkg"], debian_tools.package_facts("dpkg").version)
        for signing_time in (EPOCH, None):
            with self.subTest(signing_time):
                self.assertNotIn("RELEASE_SIGNING_TIME",
                                 manifest.buildinfo(package, commit, ["dpkg"], [], EPOCH, signing_time))


class PublishedUrlTest(unittest.TestCase):
    def test_an_http_address_is_taken_without_its_trailing_slash(self) -> None:
        self.assertEqual(repository.published_url("https://example.org/kantweg-senkweg/"),
                         "https://example.org/kantweg-senkweg")
        self.assertEqual(repository.published_url("http://127.0.0.1:8741"), "http://127.0.0.1:8741")

    def test_what_is_no_address_to_publish_at_fails(self) -> None:
        for url in ["", "example.org/k", "ftp://example.org/k", "file:///srv/k", "https://", "https://e.org/a b",
                    "https://e.org/k\nenabled=0", "https://e.org/k?x=1", "https://e.org/k#x"]:
            with self.subTest(url), self.assertRaisesRegex(ReleaseError, "is no address to publish"):
                repository.published_url(url)


class RepositoryTest(KeyedTest):
    """The apt repository of a small package, signed by a throwaway key."""
    deb: Path

    @classmethod
    def setUpClass(cls) -> None:
        super().setUpClass()
        root = cls.top / "package"
        (root / "DEBIAN").mkdir(parents=True)
        (root / "DEBIAN" / "control").write_text(
            "Package: p\nVersion: 1.0.0-2\nArchitecture: amd64\nMaintainer: M <m@example.invalid>\n"
            "Description: a package\n", encoding="utf-8")
        cls.deb = cls.top / "p_1.0.0-2_amd64.deb"
        subprocess.run(["dpkg-deb", "--root-owner-group", "--build", root, cls.deb], capture_output=True, check=True)

    def make(self, folder: Path) -> None:
        with mock.patch.dict(os.environ, {"GNUPGHOME": str(self.home), signing.KEY_SETTING: self.fingerprint}):
            with _settings_signer(EPOCH) as signer:
                repository.make("p", [self.deb], folder, signer, "https://example.org/p/", EPOCH)

    def test_the_repository_is_signed_indexed_and_the_same_when_made_again(self) -> None:
        first, second = self.top / "first", self.top / "second"
        self.make(first)
        self.make(second)
        repository.verify("p", first, self.fingerprint)
        files = sorted(str(path.relative_to(first)) for path in first.rglob("*") if path.is_file())
        self.assertEqual(files, ["debian/dists/stable/InRelease", "debian/dists/stable/Release",
                                 "debian/dists/stable/Release.gpg", "debian/dists/stable/main/binary-amd64/Packages",
                                 "debian/pool/main/p_1.0.0-2_amd64.deb", "p.asc", "p.gpg", "p.sources"])
        for name in files:
            self.assertEqual((first / name).read_bytes(), (second / name).read_bytes(), name)
        dist = first / "debian" / "dists" / "stable"
        self.assertIn("Filename: pool/main/p_1.0.0-2_amd64.deb\n", (dist / "main/binary-amd64/Packages").read_text())
        self.assertIn("Date: Thu, 17 Dec 2026 00:00:00 UTC\n", (dist / "Release").read_text())
        sources = (first / "p.sources").read_text(encoding="utf-8")
        self.assertIn("URIs: https://example.org/p/debian\n", sources)
        self.assertIn("Signed-By: /etc/apt/keyrings/p.gpg\n", sources)

    def test_a_changed_index_fails_the_check(self) -> None:
        folder = self.top / "changed"
        self.make(folder)
        release = folder / "debian" / "dists" / "stable" / "Release"
        release.write_text(release.read_text(encoding="utf-8").replace("amd64", "arm64", 1), encoding="utf-8")
        with self.assertRaisesRegex(ReleaseError, "no good signature|does not sign"):
            repository.verify("p", folder, self.fingerprint)

    def test_a_renewed_rpm_index_is_of_the_packages_as_they_are_signed_as_the_release(self) -> None:
        folder = self.top / "renewed"
        (folder / "rpm").mkdir(parents=True)
        (folder / "rpm" / "stale.rpm").write_bytes(b"")
        subprocess.run(["createrepo_c", "--quiet", "--no-database", folder / "rpm"], check=True)
        (folder / "rpm" / "stale.rpm").unlink()
        settings = {"GNUPGHOME": str(self.home), signing.KEY_SETTING: self.fingerprint,
                    "SOURCE_DATE_EPOCH": str(EPOCH)}
        with mock.patch.dict(os.environ, settings):
            repository.renew_signed_rpm_index(folder)
        repodata = folder / "rpm" / "repodata"
        key = self.top / "renewed-key.gpg"
        subprocess.run(["gpg", "--homedir", self.home, "--batch", "--output", key, "--export", self.fingerprint],
                       check=True, capture_output=True)
        signing.verify_detached(key, repodata / "repomd.xml.asc", repodata / "repomd.xml", self.fingerprint)
        repomd = (repodata / "repomd.xml").read_text(encoding="utf-8")
        self.assertIn(f"<revision>{EPOCH}</revision>", repomd)
        primary = next(repodata.glob("*-primary.xml*"))
        self.assertNotIn(b"stale", subprocess.run(["zcat", "-f", primary], capture_output=True, check=True).stdout)

    def test_only_a_repository_gets_its_rpm_index_renewed(self) -> None:
        with self.assertRaisesRegex(ReleaseError, "holds no RPM repository"):
            repository.renew_signed_rpm_index(self.top / "none")

    def test_a_folder_of_other_files_is_not_emptied(self) -> None:
        folder = self.top / "other"
        folder.mkdir()
        (folder / "mine.txt").write_text("keep\n", encoding="utf-8")
        with self.assertRaisesRegex(ReleaseError, "holds files of no repository"):
            self.make(folder)
        self.assertTrue((folder / "mine.txt").exists())


if __name__ == "__main__":
    unittest.main()
