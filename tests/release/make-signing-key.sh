#!/usr/bin/env bash
# The release checks' signing key (the fixture signing_key): where the
# environment names none, an Ed25519 key made for these checks alone, exported
# as a secret key file into the user's cache, outside any tree. It is kept
# there, so that a release it signed is still the one to check at the next run.
# It was made before any commit, so every signature is at the release's time.
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"

if [ "${RELEASE_SIGNING_KEY_FILE:-}" != "$throwaway_key" ]; then
    echo "The release is signed by the key the environment names: ${RELEASE_SIGNING_KEY:-$RELEASE_SIGNING_KEY_FILE}"
    exit 0
fi
if [ -n "$(settings_fingerprint)" ]; then
    echo "The checks' signing key $(settings_fingerprint), made before, in $throwaway_key"
    exit 0
fi
umask 077
mkdir -p "$(dirname "$throwaway_key")"
home=$(mktemp -d)
trap 'gpgconf --homedir "$home" --kill gpg-agent 2> /dev/null || true; rm -rf "$home"' EXIT
gpg --homedir "$home" --batch --passphrase '' --faked-system-time '20200101T000000!' \
    --quick-generate-key "kantweg-senkweg release checks, this machine only <checks@example.invalid>" \
    ed25519 sign never > "$home/gpg.log" 2>&1 || { cat "$home/gpg.log"; exit 1; }
gpg --homedir "$home" --batch --export-secret-keys --output "$home/key.gpg"
mv "$home/key.gpg" "$throwaway_key"
echo "The checks' signing key $(settings_fingerprint), made now, in $throwaway_key"
