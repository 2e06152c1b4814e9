#!/usr/bin/env bash
# The proof's comparison of build environments, given the record of a build
# that differs from the release's in one package alone, its x86-64 C library,
# must name that package and nothing else.
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
buildinfo=$(release_file buildinfo .buildinfo)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
other="$work/other-c-library.buildinfo"
sed 's/^ libc6-dev:amd64 (= [^)]*)/ libc6-dev:amd64 (= 0)/' "$buildinfo" > "$other"
! cmp -s "$buildinfo" "$other" || fail "$buildinfo records no libc6-dev:amd64 in its build environment"
differences=$("${release_program[@]}" differences --names-only "$other" "$buildinfo")
[ "$differences" = libc6-dev:amd64 ] ||
    fail "Given a build with another libc6-dev:amd64, the proof named \"$differences\" instead of it alone."
echo "Given a build with another libc6-dev:amd64, the proof names it alone."
