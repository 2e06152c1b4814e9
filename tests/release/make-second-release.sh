#!/usr/bin/env bash
# The next package release (the fixture second_release), which the upgrade
# checks install over the release: the same commit with one more changelog
# entry, which the release program writes, built from a clone in DIR/source,
# x86-64 and Windows only, its packages in DIR, signed by the release's key,
# and its repositories in DIR/repository. One made before is taken while it
# is of the same commit, by the same key, for the same address.
#
#   tests/release/make-second-release.sh DIR
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
[ $# -eq 1 ] || fail "Usage: $0 DIR"
second=$1
source="$second/source"
stamp="$second/second-release.stamp"
wanted() {
    git -C "$top" rev-parse HEAD
    settings_fingerprint
    echo "${RELEASE_REPOSITORY_URL:-}"
}
if [ -e "$stamp" ] && [ "$(wanted)" = "$(cat "$stamp")" ]; then
    echo "The second release in $second, $(cat "$second/version"), is of this commit: taken as it is."
    exit 0
fi
rm -f "$stamp"
start=$SECONDS
# The clone, kept with its build trees so that a next commit compiles only what changed.
if [ -d "$source/.git" ]; then
    git -C "$source" fetch --quiet "$top" HEAD
    git -C "$source" reset --quiet --hard FETCH_HEAD
    git -C "$source" clean --quiet -d --force
else
    rm -rf "$second"
    mkdir -p "$second"
    git clone --quiet "$top" "$source"
fi
find "$second" -mindepth 1 -maxdepth 1 ! -name source -exec rm -rf {} +
(cd "$source" && "${release_program[0]}" packaging/make_release.py next-release --changelog packaging/changelog) \
    > "$second/version"
git -C "$source" -c user.name=Checks -c user.email=checks@example.invalid commit --quiet -am \
    "Package release $(cat "$second/version")"
echo "The second release, $(cat "$second/version"), built from a clone with one more changelog entry:"
if ! (cd "$source" &&
        for platform in linux-x86_64 windows; do
            cmake --preset "$platform" "-DPACKAGES_DIR=$second" &&
                cmake --build "build/$platform" --target packages || exit
        done &&
        "${release_program[0]}" packaging/make_release.py repository --packages "$second" \
            --output "$second/repository") > "$second/build.log" 2>&1; then
    cat "$second/build.log"
    exit 1
fi
wanted > "$stamp"
echo "  made in $((SECONDS - start)) s in $second"
