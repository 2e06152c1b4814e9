# The checks of an installed release that the Windows installer's checks
# share, and that their test shows failing on an MSI made wrong on purpose:
# where the registry values are, and where the programs are and run from.
#
#   . "$(dirname "$0")/installer_checks.sh"   (after wine_support.sh)
# shellcheck shell=bash disable=SC2154 # work and uninstall_key are wine_support.sh's

# The MSI's programs as its cabinet holds them, in $work/files/MSI-NAME/.
msi_program() {  # msi program
    local folder="$work/files/${1##*/}"
    [ -d "$folder" ] || msiextract --directory "$folder" "$1" > /dev/null
    find "$folder" -name "$2" -type f | head -n 1
}

# The install's own key and the Uninstall key, each in the view the MSI writes it to: the 64-bit one,
# where the documents say they are, and none of its own in the 32-bit view (Wow6432Node).
check_registry_views() {  # msi folder: fails unless the folder is remembered where it belongs
    local name key product remembered location
    name=$(property "$1" ProductName)
    key="HKLM\\Software\\$name"
    product=$(property "$1" ProductCode)
    remembered=$(registry_value 64 "$key" InstallDir)
    [ "$remembered" = "$2" ] || fail "  the 64-bit view's $key holds InstallDir \"$remembered\", not \"$2\""
    [ -n "$(registry_value 64 "$key" StartMenu)" ] || fail "  the 64-bit view's $key lacks StartMenu"
    [ -z "$(registry 32 "$key")" ] || { registry 32 "$key"; fail "  the 32-bit view holds $key"; }
    location=$(registry_value 64 "$uninstall_key\\$product" InstallLocation)
    [ "$location" = "$2" ] || fail "  the Uninstall key's InstallLocation is \"$location\", not \"$2\""
    echo "  $key (64-bit view): InstallDir = $remembered; nothing in the 32-bit view;" \
         "Uninstall\\$product: InstallLocation = $location"
}

# The programs of the MSI in the folder, and nowhere else of the package; one PATH entry, its bin\.
check_installed_in() {  # msi folder log: fails unless the install is there
    local name path_entries=() entry program
    name=$(property "$1" ProductName)
    log_text "$3" | grep -x -F "Property(S): INSTALLDIR = $2" > /dev/null ||
        fail "  msiexec's log $3 does not say INSTALLDIR = $2"
    for program in kantweg.exe senkweg.exe; do
        cmp -s "$(unix_path "$2bin\\$program")" "$(msi_program "$1" "$program")" ||
            fail "  $2bin\\$program is not the $program of ${1##*/}"
    done
    if [ "$2" != "C:\\Program Files\\$name\\" ] && [ -e "$(unix_path "C:\\Program Files\\$name")" ]; then
        fail "  C:\\Program Files\\$name exists beside $2: $(find "$(unix_path "C:\\Program Files\\$name")" | head -n 3)"
    fi
    IFS=";" read -r -a path_entries <<< "$(system_path)"
    local ours=()
    for entry in "${path_entries[@]}"; do
        [[ "$entry" != *"\\$name\\bin\\" ]] || ours+=("$entry")
    done
    [ "${ours[*]}" = "$2bin\\" ] || fail "  the system PATH names ${ours[*]:-no bin\\ of $name}, not $2bin\\ alone"
    echo "  $2bin\\ holds the programs of ${1##*/}, and is the system PATH's one entry of $name" \
         "(msiexec's log: INSTALLDIR = $2)"
    run_programs
}
