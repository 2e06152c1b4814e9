#!/usr/bin/env bash
# A check this machine lacks the tools for, shown as skipped with the reason;
# with CI set, a failure, as CI runs every check.
#
#   tests/release/skipped.sh REASON
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
skip "$1"
