#!/usr/bin/env bash
# The modules of a Node check's package.json, exactly as its package-lock.json
# names them (npm ci), in DIR/node_modules; those installed since the lock
# last changed are taken as they are.
#
#   tests/release/npm-ci.sh DIR
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
[ $# -eq 1 ] || fail "Usage: $0 DIR"
cd "$1"
if [ node_modules/.package-lock.json -nt package-lock.json ]; then
    echo "$1/node_modules holds the modules package-lock.json names: taken as they are."
    exit 0
fi
if ! npm ci --no-audit --no-fund --prefer-offline; then
    npm ping > /dev/null 2>&1 || skip "needs the network: npm fetches the modules, and its registry does not answer"
    exit 1
fi
