#!/usr/bin/env bash
# Checks the release's Windows installer as a school's administrator deploys
# it: its tables by Windows Installer's rules for an x64 package; under Wine's
# msiexec, each in a fresh prefix, the install into Program Files and into a
# folder on D: that every upgrade keeps (default-folder.sh, chosen-folder.sh);
# that each of those checks fails when its fault is put in (faults-found.sh);
# and, where the release made them, the winget and Scoop manifests' checksums
# and codes. NEXT_MSI is the next package release's, which it upgrades to.
#
#   tests/release/windows/check-windows-installer.sh MSI NEXT_MSI
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
fail() { echo "$*" >&2; exit 1; }
[ $# -eq 2 ] || fail "Usage: $0 MSI NEXT_MSI"
first=$(realpath "$1") second=$(realpath "$2")
for msi in "$first" "$second"; do
    [ -f "$msi" ] || fail "$msi is missing: make the release, and the next package release, first"
done

echo "The tables of both:"
(cd "$top/packaging" && /usr/bin/python3 -m tests.installer_tables "$first" "$second") | sed 's/^/  /'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "  an MSI breaks Windows Installer's rules"

"$here/default-folder.sh" "$first" "$second"
"$here/chosen-folder.sh" "$first" "$second"
for fault in 32-bit-component no-folder-search; do
    "$here/faults-found.sh" "$fault" "$first" "$second"
done

# The manifests, where the release made them, name the MSI and the zip beside them by their checksums and codes.
packages=$(dirname "$first")
property() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }
shopt -s nullglob
manifests=("$packages"/manifests/*/*/*/*/*.installer.yaml)
if [ ${#manifests[@]} -eq 0 ]; then
    echo "The release made no winget or Scoop manifest (RELEASE_DOWNLOAD_URL is not set)."
    exit 0
fi
[ ${#manifests[@]} -eq 1 ] || fail "$packages holds more than one release's winget manifests: ${manifests[*]}"
grep -q -x -F "    InstallerSha256: \"$(sha256sum "$first" | cut -d' ' -f1 | tr a-f A-F)\"" "${manifests[0]}" ||
    fail "${manifests[0]#"$packages/"} holds another checksum than ${first##*/}'s"
grep -q -x -F "ProductCode: \"$(property "$first" ProductCode)\"" "${manifests[0]}" ||
    fail "${manifests[0]#"$packages/"} holds another ProductCode than ${first##*/}'s"
zip_file=("$packages"/*-win64.zip)
grep -q -F "\"hash\": \"$(sha256sum "${zip_file[0]}" | cut -d' ' -f1)\"" "$packages/$(property "$first" ProductName).json" ||
    fail "the Scoop manifest holds another checksum than ${zip_file[0]##*/}'s"
echo "The winget manifests in ${manifests[0]%/*} and the Scoop manifest hold the MSI's and the zip's checksums" \
     "and the MSI's ProductCode."
