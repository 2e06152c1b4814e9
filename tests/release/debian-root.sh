#!/usr/bin/env bash
# Makes a fresh Debian 12 system in DIR: a copy of the essential system of
# DEBIAN_BASE_ROOT (tests/release/make-debian-base.sh), into which apt installs
# the packages named, with their dependencies, from the base's index, as
# mmdebstrap installs them; then cleaned as mmdebstrap cleans. dpkg writes
# without waiting for the disk, as the systems are thrown away after the checks.
#
#   DEBIAN_BASE_ROOT=BASE tests/release/debian-root.sh DIR [PACKAGE...]
set -euo pipefail
[ $# -ge 1 ] || { echo "Usage: DEBIAN_BASE_ROOT=BASE $0 DIR [PACKAGE...]" >&2; exit 2; }
base=${DEBIAN_BASE_ROOT:?names the essential Debian system the fixture debian_base made}
[ -e "$base/apt.conf" ] || { echo "$base holds no essential Debian system: the fixture debian_base makes it" >&2; exit 1; }
root=$1
shift
work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT
cp -a "$base/root" "$root"
if [ $# -gt 0 ]; then
    # mmdebstrap's configuration of apt, for this system, into which apt installs by dpkg in a chroot.
    sed "s|\"$base/root|\"$root|" "$base/apt.conf" > "$work/apt.conf"
    echo "DPkg::Chroot-Directory \"$root\";" >> "$work/apt.conf"
    APT_CONFIG=$work/apt.conf DEBIAN_FRONTEND=noninteractive apt-get --quiet=2 --yes --no-install-recommends \
        -o DPkg::Options::=--force-unsafe-io install "$@" > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
    APT_CONFIG=$work/apt.conf apt-get clean
fi
# What mmdebstrap's cleanup leaves: of apt's index its lock and its folder of
# partial downloads, and no log or cache of the installation.
find "$root/var/lib/apt/lists" -mindepth 1 -maxdepth 1 ! -name lock ! -name partial -exec rm -rf {} +
rm -f "$root"/var/cache/apt/*.bin "$root"/var/log/apt/{eipp.log.xz,history.log,term.log} \
    "$root"/var/log/{dpkg,alternatives}.log "$root/var/cache/ldconfig/aux-cache"
