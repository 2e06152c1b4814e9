#!/usr/bin/env bash
# Runs the Windows installer's check with the release's MSI and the second
# release's, which it upgrades to, as its arguments and in RELEASE_MSI and
# SECOND_RELEASE_MSI.
#
#   tests/release/check-windows-installer.sh CHECK SECOND_RELEASE_DIR
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
[ $# -eq 2 ] || fail "Usage: $0 CHECK SECOND_RELEASE_DIR"
first=$(release_file msi -win64.msi)
# The second release's list, read by the release program of its clone, whose changelog names it.
second=$(packages=$2
         release_program=("${release_program[0]}" "$2/source/packaging/make_release.py")
         release_file msi -win64.msi)
RELEASE_MSI=$first SECOND_RELEASE_MSI=$second exec "$1" "$first" "$second"
