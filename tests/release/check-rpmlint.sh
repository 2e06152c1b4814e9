#!/usr/bin/env bash
# The release's RPM packages, by rpmlint, strict, as packaging/rpmlint.toml
# configures it; it checks each signature by the keys of rpm's database: the
# release's, imported into a throwaway database of its own.
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
listed=$(release_files rpm)
mapfile -t rpms <<< "$listed"
key=$(release_file key -signing-key.asc)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
echo "%_dbpath $home/rpmdb" > "$home/.rpmmacros"
HOME=$home rpmkeys --import "$key"
HOME=$home rpmlint --strict -c "$top/packaging/rpmlint.toml" "${rpms[@]}"
