#!/usr/bin/env bash
# The release the checks read (the fixture release): made by the packages
# preset's build, BUILD_DIR, signed by the signing settings' key, with the
# repositories at RELEASE_REPOSITORY_URL and the manifests naming
# RELEASE_DOWNLOAD_URL. A release made here before is taken as it is while it
# is still the one this would make: of the same commit, from the same
# uncommitted changes (none), by the same key, for the same addresses, and
# its files as its checksums then named them.
#
#   tests/release/make-release.sh BUILD_DIR
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
[ $# -eq 1 ] || fail "Usage: $0 BUILD_DIR"
build=$1
stamp="$build/release-checks/release.stamp"
# The release's checksums, which name every file of it, beside its key.
checksums() {
    local fingerprint_file
    fingerprint_file=$(release_file key -signing-key.fingerprint) &&
        sha256sum < "${fingerprint_file%-signing-key.fingerprint}-SHA256SUMS"
}
# What makes this release the one to check, one line each.
wanted() {
    git -C "$top" rev-parse HEAD
    git -C "$top" status --porcelain --untracked-files=no | sha256sum
    settings_fingerprint
    echo "${RELEASE_REPOSITORY_URL:-}"
    echo "${RELEASE_DOWNLOAD_URL:-}"
    checksums 2> /dev/null || echo "no release"
}

fingerprint=$(settings_fingerprint)
[ -n "$fingerprint" ] ||
    fail "No signing key: ${RELEASE_SIGNING_KEY:-$RELEASE_SIGNING_KEY_FILE} names none (the fixture signing_key makes one)"
if [ -e "$stamp" ] && [ "$(wanted)" = "$(cat "$stamp")" ]; then
    echo "The release in $packages is the one of this commit, signed by $fingerprint: taken as it is."
    exit 0
fi
rm -f "$stamp"
echo "The release of $(git -C "$top" rev-parse --short HEAD), signed by $fingerprint, for $RELEASE_REPOSITORY_URL:"
start=$SECONDS
cmake --build "$build"
mkdir -p "$(dirname "$stamp")"
wanted > "$stamp"
echo "The release was made in $((SECONDS - start)) s."
