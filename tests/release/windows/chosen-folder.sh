#!/usr/bin/env bash
# An install into a folder the administrator chose, on D: (a Wine drive mapped
# to a folder), kept through every upgrade: from an MSI that remembers nothing,
# as the released 1.0.0-3 (made of the release's by make-forgetful-msi.sh),
# whose folder the release finds by its installed component; from the release
# to the next package release, which reads the folder back from the registry;
# the uninstall; and an INSTALLDIR given to an upgrade, which wins.
#
#   tests/release/windows/chosen-folder.sh MSI NEXT_MSI
set -euo pipefail
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=wine_support.sh
. "$here/wine_support.sh"
# shellcheck source-path=SCRIPTDIR source=installer_checks.sh
. "$here/installer_checks.sh"
[ $# -eq 2 ] || fail "Usage: $0 MSI NEXT_MSI"
first=$1 second=$2
start_prefix
name=$(property "$first" ProductName)
chosen="D:\\Schule\\$name\\"
forgetful="$work/${first##*/}"
forgetful="${forgetful%.msi}-remembering-nothing.msi"
"$here/make-forgetful-msi.sh" "$first" "$forgetful"

echo "${forgetful##*/}, which remembers nothing, installed with INSTALLDIR=$chosen:"
must_msiexec forgetful /i "$(windows_path "$forgetful")" "INSTALLDIR=$chosen"
check_installed_in "$forgetful" "$chosen" forgetful

echo "The upgrade to ${first##*/}, with no INSTALLDIR: its component search finds the folder"
must_msiexec first /i "$(windows_path "$first")"
log_text first | grep -x -F "Property(S): INSTALLED_INSTALLDIR = $chosen" > /dev/null ||
    fail "  the search for the older release's component did not find $chosen"
check_registry_views "$first" "$chosen"
check_installed_in "$first" "$chosen" first

echo "The upgrade to ${second##*/}, with no INSTALLDIR: the folder is read back from the registry"
must_msiexec second /i "$(windows_path "$second")"
log_text second | grep -x -F "Property(S): REMEMBERED_INSTALLDIR = $chosen" > /dev/null ||
    fail "  the registry search did not find $chosen"
check_registry_views "$second" "$chosen"
check_installed_in "$second" "$chosen" second

echo "The uninstall, by ProductCode:"
must_msiexec uninstall /x "$(property "$second" ProductCode)"
# Windows finds the folder of each file by its installed component. Wine's msiexec finds it by the
# folders the MSI resolves, so that a /x that resolved Program Files ends with 0 and leaves the files on
# D:; its log shows the folder the MSI resolved, which is what Windows is given too.
log_text uninstall | grep -x -F "Property(S): INSTALLDIR = $chosen" > /dev/null ||
    fail "  msiexec's log of the uninstall does not say INSTALLDIR = $chosen"
[ ! -e "$(unix_path "${chosen}bin")" ] || fail "  the uninstall left $(find "$(unix_path "$chosen")" -type f | head -n 3)"
echo "  msiexec /x ends with 0, its log says INSTALLDIR = $chosen, and $chosen holds no program"

moved="D:\\Anderswo\\$name\\"
echo "${first##*/} into $chosen, then ${second##*/} with INSTALLDIR=$moved, which wins:"
must_msiexec chosen /i "$(windows_path "$first")" "INSTALLDIR=$chosen"
must_msiexec moved /i "$(windows_path "$second")" "INSTALLDIR=$moved"
check_registry_views "$second" "$moved"
check_installed_in "$second" "$moved" moved
[ ! -e "$(unix_path "${chosen}bin")" ] || fail "  the upgrade left the older release's programs in $chosen"
echo "  the older release's programs are gone from $chosen"
