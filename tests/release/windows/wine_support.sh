# What the Windows installer's checks share, sourced by each: a fresh Wine
# prefix with drive D: mapped to a folder, msiexec with its log, the MSI's
# properties, the registry read in the view a value is written to, the system
# PATH, and the programs run by cmd's search of it.
#
#   . "$(dirname "$0")/wine_support.sh"
# shellcheck shell=bash disable=SC2034 # the variables are for the checks

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
# Wine reads the folders' names by the locale's character set: a UTF-8 one, so that a folder whose
# name holds letters beyond ASCII is found, as Windows finds it.
export LC_ALL=C.UTF-8
fail() { echo "$*" >&2; exit 1; }
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || fail "This check needs Wine's wine64: apt-get install wine64"
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

start_prefix() {  # a fresh prefix in $work, with D: a folder of its own, $d_drive
    work=$(mktemp -d)
    export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    trap '"$wineserver" -k 2> /dev/null || true; rm -rf "$work"' EXIT
    "$wine" wineboot --init > "$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log"; exit 1; }
    "$wineserver" --wait
    d_drive="$work/d-drive"
    mkdir -p "$d_drive"
    ln -s "$d_drive" "$WINEPREFIX/dosdevices/d:"
}

property() {  # msi name: a value of the MSI's Property table
    msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'
}
windows_path() { echo "Z:${1//\//\\}"; }
unix_path() {  # a path on C: or D: of the prefix, as Linux sees it
    local path=${1//\\//}
    case $path in
        [Cc]:*) echo "$WINEPREFIX/drive_c${path:2}" ;;
        [Dd]:*) echo "$d_drive${path:2}" ;;
        *) fail "no drive of the prefix holds $1" ;;
    esac
}
msiexec() {  # log arguments...: msiexec's status, its log in $work/LOG.log
    local log=$1 status=0
    shift
    WINEDEBUG=-all,err+msi "$wine" msiexec "$@" /qn "/l*v" "$(windows_path "$work/$log.log")" > /dev/null 2> "$work/$log.err" ||
        status=$?
    "$wineserver" --wait
    return "$status"
}
must_msiexec() {  # log arguments...: msiexec, which must end with 0
    local status=0
    msiexec "$@" || status=$?
    [ "$status" -eq 0 ] || { log_text "$1"; fail "  msiexec $2 ended with $status"; }
}
log_text() { tr -d '\r' < "$work/$1.log"; cat "$work/$1.err"; }
registry() {  # view key [value]: reg query's lines of the key, or of one of its values, in the 32- or 64-bit view;
    local lines           # nothing where there is none
    lines=$("$wine" reg query "$2" ${3:+/v "$3"} "/reg:$1" 2> /dev/null) || return 0
    tr -d '\r' <<< "$lines"
}
registry_value() {  # view key value: the value's data alone
    registry "$@" | sed -n "s/^ *$3 *REG_[A-Z_]* *//p"
}
system_path() { registry_value 64 "$environment_key" PATH; }

# Windows' cmd passes over an empty entry of PATH; Wine's ends its search there, finding nothing, and then says
# nothing and ends with 0. Wine leaves such an entry where it took one out: its cmd is given PATH without it.
without_empty_entries() { sed 's/;;*/;/g; s/^;//; s/;$//' <<< "$1"; }
run_programs() {  # from a folder of its own, by cmd's search of the system PATH
    local path command_line status
    path=$(system_path)
    mkdir -p "$work/elsewhere"
    for program in kantweg senkweg; do
        command_line="$program.exe"
        if [[ ";$path;" == *";;"* ]]; then
            command_line="set PATH=$(without_empty_entries "$path")&& $program.exe"
            echo "  (Wine left an empty entry in PATH, where its cmd stops searching: run with it taken out)"
        fi
        status=0
        (cd "$work/elsewhere" && "$wine" cmd /c "$command_line" < /dev/null > "$program.out" 2> "$program.err") ||
            status=$?
        [ "$status" -eq 0 ] || { cat "$work/elsewhere/$program.err"; fail "  cmd /c $program.exe ended with $status"; }
        cmp "$work/elsewhere/$program.out" "$top/tests/expected/$program.out" ||
            fail "  cmd /c $program.exe printed other than tests/expected/$program.out"
        echo "  from $(windows_path "$work/elsewhere"), cmd /c $program.exe prints exactly" \
             "tests/expected/$program.out ($(wc -c < "$work/elsewhere/$program.out") bytes) and ends with 0"
    done
}
