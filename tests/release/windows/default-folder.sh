#!/usr/bin/env bash
# The release's MSI as most install it, in a fresh prefix: a quiet install
# into Program Files; the PATH entry, the Start menu entries, the Uninstall
# key and the install's own key, each in the registry view it is written to;
# the programs found by cmd from another folder; the upgrade to the next
# package release; that release's older one refused, with its message; and an
# uninstall that leaves no file, PATH entry or key behind, in either view.
#
#   tests/release/windows/default-folder.sh MSI NEXT_MSI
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
folder="C:\\Program Files\\$name\\"
# Windows puts a per-machine install's Start menu entries in the menu of all users; Wine in the user's.
menus=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
       "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")

check_entries() {  # msi log: the Start menu, the Uninstall key's values, the registry, the folder
    local product_code entries=0 menu about value
    product_code=$(property "$1" ProductCode)
    for menu in "${menus[@]}"; do
        for program in kantweg senkweg; do
            [ ! -e "$menu/$name/$program.lnk" ] || entries=$((entries + 1))
        done
    done
    [ "$entries" -eq 2 ] || fail "  the Start menu has $entries of the entries of kantweg and senkweg"
    echo "  the Start menu has an entry for kantweg and for senkweg"
    registry 64 "$uninstall_key\\$product_code" > "$work/uninstall.txt"
    about=$(property "$1" ARPURLINFOABOUT)
    for value in "DisplayName=$name" "DisplayVersion=$(property "$1" ProductVersion)" \
                 "Publisher=$(property "$1" Manufacturer)" "Comments=$(property "$1" ARPCOMMENTS)" \
                 ${about:+"URLInfoAbout=$about" "HelpLink=$about"}; do
        grep -q -x -F "    ${value%%=*}    REG_SZ    ${value#*=}" "$work/uninstall.txt" ||
            { cat "$work/uninstall.txt"; fail "  the Uninstall key lacks ${value%%=*} \"${value#*=}\""; }
        echo "  Uninstall\\$product_code: ${value%%=*} = ${value#*=}"
    done
    check_registry_views "$1" "$folder"
    check_installed_in "$1" "$folder" "$2"
}

path_before=$(system_path)
echo "A quiet install of ${first##*/} ($(stat -c %s "$first") bytes) into a fresh prefix:"
must_msiexec install /i "$(windows_path "$first")"
check_entries "$first" install

echo "The upgrade to the next package release, ${second##*/}:"
must_msiexec upgrade /i "$(windows_path "$second")"
[ -z "$(registry 64 "$uninstall_key\\$(property "$first" ProductCode)")" ] ||
    fail "  the older release's Uninstall key is left"
echo "  msiexec /i ${second##*/} /qn ends with 0; the older release's Uninstall key is gone"
check_entries "$second" upgrade

echo "The older release over the newer one:"
status=0
msiexec downgrade /i "$(windows_path "$first")" || status=$?
message=$(msiinfo export "$first" LaunchCondition | tr -d '\r' | awk -F'\t' 'NR > 3 { print $2 }')
# Windows Installer ends with 1603, of which a Unix shell sees the low byte, 67. Windows writes the launch
# condition's message into the log; Wine shows it only with a user interface, and logs the newer product it found.
[ "$status" -eq $((1603 % 256)) ] || { log_text downgrade; fail "  msiexec /i ended with $status, not 1603"; }
if ! grep -q -F 'action L"LaunchConditions" returned 1603' "$work/downgrade.err" ||
   ! log_text downgrade | grep -x -F "Property(S): WIX_DOWNGRADE_DETECTED = $(property "$second" ProductCode)" > /dev/null; then
    log_text downgrade
    fail "  refused, but not by its launch condition"
fi
echo "  msiexec /i ${first##*/} /qn ends with 1603: its launch condition found the newer release" \
     "$(property "$second" ProductCode) and refused, with the message \"$message\""
run_programs

echo "The uninstall, by ProductCode, as the README says:"
must_msiexec uninstall /x "$(property "$second" ProductCode)"
left=()
[ ! -e "$(unix_path "$folder")" ] || left+=("$(find "$(unix_path "$folder")")")
for menu in "${menus[@]}"; do
    [ ! -e "$menu/$name" ] || left+=("$menu/$name")
done
path=$(system_path)
# Wine leaves the separators of the entries it took out, which Windows takes out with them.
[ "$(without_empty_entries "$path")" = "$(without_empty_entries "$path_before")" ] ||
    left+=("the PATH entry: $path, where it was $path_before")
for key in "$uninstall_key\\$(property "$first" ProductCode)" "$uninstall_key\\$(property "$second" ProductCode)" \
           "HKLM\\Software\\$name"; do
    for view in 32 64; do
        [ -z "$(registry "$view" "$key")" ] || left+=("$key in the $view-bit view")
    done
done
[ ${#left[@]} -eq 0 ] || fail "  msiexec /x left: ${left[*]}"
echo "  msiexec /x ends with 0 and leaves no file, Start menu entry, Uninstall key or key of its own in" \
     "either view, and no entry in the system PATH: $path"
[ "$path" = "$path_before" ] || echo "  (Wine left the separators of the entries it took out, where it was $path_before)"
