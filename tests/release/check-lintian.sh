#!/usr/bin/env bash
# The release's Debian packages, by lintian: no error and no warning
# (packaging/lintian-overrides says what it is told to pass over, and why).
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
listed=$(release_files deb)
mapfile -t debs <<< "$listed"
lintian --fail-on error,warning "${debs[@]}"
echo "lintian finds no error and no warning in ${#debs[@]} Debian packages."
