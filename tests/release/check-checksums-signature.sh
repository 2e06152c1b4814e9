#!/usr/bin/env bash
# The release's checksums, by the signature beside them, as its users check
# them: sqv and gpgv, by the release's key, must find the signature good, name
# its fingerprint, and refuse the checksums with one byte changed.
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
fingerprint_file=$(release_file key -signing-key.fingerprint)
fingerprint=$(cat "$fingerprint_file")
key=$(release_file key -signing-key.gpg)
# Beside the key, named as it is, for the release it signs.
sums="${fingerprint_file%-signing-key.fingerprint}-SHA256SUMS"
[ -e "$sums.sig" ] || fail "The release holds no signature of its checksums, $sums.sig"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "The checksums' signature, by the key beside it ($fingerprint):"
[ "$(sqv --keyring "$key" "$sums.sig" "$sums")" = "$fingerprint" ] || fail "  sqv finds no good signature by it"
gpgv --keyring "$key" "$sums.sig" "$sums" 2> "$work/gpgv.log" || { cat "$work/gpgv.log"; fail "  gpgv refuses it"; }
echo "  sqv and gpgv find it good"
cp "$sums" "$work/changed-SHA256SUMS"
/usr/bin/python3 -c 'import sys
with open(sys.argv[1], "r+b") as file:
    byte = file.read(1)
    file.seek(0)
    file.write(bytes([byte[0] ^ 1]))' "$work/changed-SHA256SUMS"
if sqv --keyring "$key" "$sums.sig" "$work/changed-SHA256SUMS" > "$work/sqv.log" 2>&1 ||
   gpgv --keyring "$key" "$sums.sig" "$work/changed-SHA256SUMS" 2> /dev/null; then
    fail "  sqv or gpgv took checksums changed after signing"
fi
echo "  and refuse the checksums with one byte changed: $(tr '\n' ' ' < "$work/sqv.log")"
