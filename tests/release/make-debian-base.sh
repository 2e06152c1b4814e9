#!/usr/bin/env bash
# The essential Debian 12 system every fresh system of the checks is a copy of
# (the fixture debian_base): made by mmdebstrap, of Debian's essential packages,
# from the Debian archive this machine's apt uses, into BASE/root, with apt's
# index of the archive kept and, beside it, BASE/apt.conf, the configuration
# by which mmdebstrap's apt installed into it (tests/release/debian-root.sh
# installs by it). One made before is taken while apt's index on this machine
# is no newer than it, as then the packages it names are still served.
#
#   tests/release/make-debian-base.sh BASE
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
[ $# -eq 1 ] || fail "Usage: $0 BASE"
base=$1
needs_root "mmdebstrap makes the Debian system as root"
if [ -e "$base/apt.conf" ] && [ -z "$(find /var/lib/apt/lists -maxdepth 1 -newer "$base/apt.conf" -print -quit)" ]; then
    echo "The essential Debian 12 system in $base/root, made after this machine's apt-get update: taken as it is."
    exit 0
fi
needs_network "mmdebstrap fetches Debian's essential packages"
rm -rf --one-file-system "$base"
mkdir -p "$base"
apt_sources=(/etc/apt/sources.list.d/*.sources)
start=$SECONDS
# shellcheck disable=SC2016 # the hook's own variable and argument
if [ -e "${apt_sources[0]}" ]; then cat -- "${apt_sources[@]}"; else cat /etc/apt/sources.list; fi |
    mmdebstrap --quiet --variant=essential --mode=root --dpkgopt=force-unsafe-io --skip=cleanup/apt/lists \
        --customize-hook='cp "$MMDEBSTRAP_APT_CONFIG" "$1/../apt.conf.new"' bookworm "$base/root" -
# The configuration last, as what says that the system is whole.
mv "$base/apt.conf.new" "$base/apt.conf"
echo "The essential Debian 12 system, made in $((SECONDS - start)) s in $base/root."
