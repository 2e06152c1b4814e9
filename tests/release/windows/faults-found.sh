#!/usr/bin/env bash
# The test of the installer's checks: an MSI made wrong on purpose, of the
# next package release's, must fail the check its fault breaks.
#   32-bit-component:  the Start menu's component, whose key path is the
#                      install's own key, 32-bit: check_registry_views must fail.
#   no-folder-search:  no AppSearch row, so that an upgrade of a D: install
#                      goes to Program Files: check_installed_in must fail.
#
#   tests/release/windows/faults-found.sh FAULT MSI NEXT_MSI
set -euo pipefail
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=wine_support.sh
. "$here/wine_support.sh"
# shellcheck source-path=SCRIPTDIR source=installer_checks.sh
. "$here/installer_checks.sh"
[ $# -eq 3 ] || fail "Usage: $0 32-bit-component|no-folder-search MSI NEXT_MSI"
fault=$1 first=$2 second=$3
start_prefix
name=$(property "$first" ProductName)
broken="$work/$fault.msi"
cp "$second" "$broken"
case $fault in
    32-bit-component)
        queries=("UPDATE Component SET Attributes = 4 WHERE Component = 'StartMenuAndPath'")
        folder="C:\\Program Files\\$name\\" ;;
    no-folder-search)
        # msibuild's DELETE takes one row at a time.
        queries=("DELETE FROM AppSearch WHERE Property = 'REMEMBERED_INSTALLDIR'"
                 "DELETE FROM AppSearch WHERE Property = 'INSTALLED_INSTALLDIR'")
        folder="D:\\Schule\\$name\\"
        must_msiexec first /i "$(windows_path "$first")" "INSTALLDIR=$folder" ;;
    *) fail "No fault $fault: 32-bit-component or no-folder-search" ;;
esac
for query in "${queries[@]}"; do
    msibuild "$broken" -q "$query"
done

echo "With the fault $fault put into ${second##*/}:"
must_msiexec broken /i "$(windows_path "$broken")"
for check in check_registry_views check_installed_in; do
    if ( "$check" "$broken" "$folder" broken > "$work/$check.out" 2>&1 ); then
        found=no
    else
        found=yes
    fi
    echo "  $check fails: $found ($(tail -n 1 "$work/$check.out"))"
    case $fault:$check in
        32-bit-component:check_registry_views | no-folder-search:check_installed_in)
            [ "$found" = yes ] || fail "  $check did not find the fault $fault" ;;
    esac
done
