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
# The second release's folder holds its packages of x86-64 and Windows alone.
second=("$2"/*-win64.msi)
[ -e "${second[0]}" ] || fail "$2 holds no MSI: the fixture second_release makes the second release there"
RELEASE_MSI=$first SECOND_RELEASE_MSI=${second[0]} exec "$1" "$first" "${second[0]}"
