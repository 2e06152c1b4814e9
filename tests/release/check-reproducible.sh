#!/usr/bin/env bash
# Proves the release reproducible: makes every release file again, from a clone
# of this commit at another path, with another umask and time zone, at another
# time, and fails unless the release program finds that it gives the bytes of
# the release checked, that no file holds a path it was built in, and that the
# checksum file names every other file. The signed release must give the same
# signed files and repositories, each signature a good one by the release's
# key (the signing settings are those the release was made with).
#
# Given a release's .buildinfo, it also says where the build environment here
# differs from the one that made that release.
#
#   tests/release/check-reproducible.sh [RELEASE.buildinfo]
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
release_buildinfo=""
if [ $# -gt 0 ]; then
    release_buildinfo=$(realpath -e -- "$1")
fi
buildinfo=$(release_file buildinfo .buildinfo)

# The proof compares this commit's builds: the release must be one.
commit=$(git -C "$top" rev-parse HEAD)
if [ "$("${release_program[@]}" buildinfo "$buildinfo" Source-Commit)" != "$commit" ]; then
    fail "$packages is no build of this commit as it is committed ($commit): make it again with" \
         "cmake --workflow --preset packages"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Another umask and time zone than the release was made with, which were this shell's.
second_umask=077
[ "$(umask)" != 0077 ] || second_umask=022
second_time_zone=Pacific/Kiritimati
[ "${TZ:-UTC}" != "$second_time_zone" ] || second_time_zone=UTC
second="$work/second/clone/at/a/longer/path/kantweg-senkweg"
git clone --quiet "$top" "$second"
if ! (cd "$second" && umask "$second_umask" && TZ="$second_time_zone" cmake --workflow --preset packages \
          > "$work/build.log" 2>&1); then
    cat "$work/build.log"
    exit 1
fi
"${release_program[@]}" compare "$packages" "$second/build/packages"
"${release_program[@]}" verify --packages "$packages" --repository "$repository"
"${release_program[@]}" verify --packages "$second/build/packages" --repository "$second/build/repository"
diff -r --no-dereference "$repository" "$second/build/repository"
echo "Both builds made the same signed repositories."

if [ -n "$release_buildinfo" ]; then
    differences=$("${release_program[@]}" differences "$release_buildinfo" "$buildinfo")
    if [ -z "$differences" ]; then
        echo "The build here is the one $release_buildinfo records."
    else
        echo "The build here differs from the one $release_buildinfo records:"
        printf '  %-32s %-44s %s\n' "" "recorded" "here"
        printf '%s\n' "$differences"
    fi
fi
