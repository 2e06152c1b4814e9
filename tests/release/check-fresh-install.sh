#!/usr/bin/env bash
# Installs each x86-64 Debian package of the release on a fresh Debian 12
# system, and each x86-64 RPM package into an empty root with rpm --root. Both
# programs must then print exactly tests/expected/, the package manager must
# find every file as it installed it, and removing the package must leave
# nothing of it behind.
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
needs_root "it runs the installed programs in a fresh system by chroot"
listed=$(release_files deb linux-x86_64)
mapfile -t debian_packages <<< "$listed"
listed=$(release_files rpm linux-x86_64)
mapfile -t rpm_packages <<< "$listed"
key=$(release_file key -signing-key.asc)
work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT

# Every file and folder of the root but dpkg's log and the copies of its records
# that it keeps from before each change.
files_of() {  # root
    (cd "$1" && find . ! -path ./var/log/dpkg.log ! -path './var/lib/dpkg/*-old' | sort)
}

debian="$work/debian"
"$top/tests/release/debian-root.sh" "$debian"
for package in "${debian_packages[@]}"; do
    name=$(dpkg-deb -f "$package" Package)
    echo "$(basename "$package") on a fresh Debian 12 system:"
    files_of "$debian" > "$work/before"
    cp "$package" "$debian/tmp/package.deb"
    chroot "$debian" dpkg --install /tmp/package.deb > /dev/null
    chroot "$debian" dpkg --verify "$name"
    echo "  installed, and dpkg --verify finds every file as installed"
    run_programs "$debian"
    chroot "$debian" dpkg --purge "$name" > /dev/null
    rm "$debian/tmp/package.deb"
    files_of "$debian" > "$work/after"
    diff "$work/before" "$work/after"
    echo "  purged, leaving nothing behind"
done

for package in "${rpm_packages[@]}"; do
    name=$(rpm -qp --nosignature --qf '%{NAME}' "$package")
    echo "$(basename "$package") in an empty root:"
    root="$work/rpm-root"
    mkdir "$root"
    rpm_in_root=(rpm --root "$root" --dbpath /var/lib/rpm --define "_pkgverify_level signature")
    "${rpm_in_root[@]}" --initdb
    # The release's key, as a user imports it, so that rpm checks the package's signature.
    "${rpm_in_root[@]}" --import "$key"
    # Debian's rpm asks for --force-debian before it installs or erases a package.
    "${rpm_in_root[@]}" --force-debian --install "$package"
    "${rpm_in_root[@]}" --verify "$name"
    echo "  installed, its signature checked, and rpm -V finds every file as installed"
    run_programs "$root"
    "${rpm_in_root[@]}" --force-debian --erase "$name"
    # rpm keeps the folders above the package's own, which no package owns here.
    left=$(find "$root" -path "$root/var/lib/rpm" -prune -o ! -type d -print)
    [ -z "$left" ] || fail "  erasing left these behind: $left"
    echo "  erased, leaving no file behind"
    rm -rf "$root"
done
