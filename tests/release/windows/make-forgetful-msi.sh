#!/usr/bin/env bash
# Makes of a release's MSI one as the released 1.0.0-3 was, which remembers
# nothing: its components 32-bit and the Start menu's with its older code, no
# InstallDir value, no folder search or action setting INSTALLDIR, and the
# codes and version of the package release before, which the MSI upgrades.
#
#   tests/release/windows/make-forgetful-msi.sh MSI OUTPUT
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
[ $# -eq 2 ] || { echo "Usage: $0 MSI OUTPUT" >&2; exit 2; }
cp "$1" "$2"
# The codes and version of the package release before this one, by the release program's own rules.
read -r product package version start_menu < <(/usr/bin/python3 - "$top" <<'PYTHON'
import dataclasses, sys
sys.path.insert(0, sys.argv[1] + "/packaging")
from release import facts, msi
package = facts.read_package()
before = dataclasses.replace(package, revision=str(int(package.revision) - 1))
codes = msi.release_codes(before, facts.read_upgrade_code())
print(codes.product, codes.package, msi.product_version(before),
      msi.component_guid(codes.upgrade, "Start menu and PATH"))
PYTHON
)
# msibuild's DELETE takes one row at a time: a query naming several leaves one of them.
queries=(
    "DELETE FROM Registry WHERE Name = 'InstallDir'"
    "DELETE FROM AppSearch WHERE Property = 'REMEMBERED_INSTALLDIR'"
    "DELETE FROM AppSearch WHERE Property = 'INSTALLED_INSTALLDIR'"
    "DELETE FROM RegLocator WHERE Signature_ = 'RememberedInstallDir'"
    "DELETE FROM CompLocator WHERE Signature_ = 'OlderInstallFolder'"
    "UPDATE Component SET Attributes = 0 WHERE Attributes = 256"
    "UPDATE Component SET Attributes = 4 WHERE Attributes = 260"
    "UPDATE Component SET ComponentId = '$start_menu' WHERE Component = 'StartMenuAndPath'"
    "UPDATE Property SET Value = '$product' WHERE Property = 'ProductCode'"
    "UPDATE Property SET Value = '$version' WHERE Property = 'ProductVersion'"
)
for action in InstallDirFromRegistry InstallDirFromComponent InstallLocationForArp; do
    queries+=("DELETE FROM CustomAction WHERE Action = '$action'"
              "DELETE FROM InstallExecuteSequence WHERE Action = '$action'"
              "DELETE FROM InstallUISequence WHERE Action = '$action'")
done
for query in "${queries[@]}"; do
    msibuild "$2" -q "$query"
done
summary=$(msiinfo suminfo "$2")
field() { sed -n "s/^$1: //p" <<< "$summary"; }
msibuild "$2" -s "$(field Subject)" "$(field Author)" "$(field Template)" "$package"
