#!/usr/bin/env bash
# Installs the release's npm package with npm install -g, without the
# network, on a fresh Debian 12 system that mmdebstrap makes with Debian's own
# nodejs and npm, whose Node must be one the package's engines field admits:
# its oldest tested. There both commands must print exactly tests/expected/
# with status 0 and nothing on standard error, for a line of input and at the
# end of input; into a full device and into a pipe whose reader has gone they
# must give the report and status 1; and the manual pages must be installed.
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
needs_root "it runs the installed programs in a fresh system by chroot"
needs_network "apt fetches Debian's nodejs and npm into the fresh system"
package=$(release_file npm .tgz)
work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT
fail() { echo "  $*" >&2; exit 1; }

root="$work/debian"
"$top/tests/release/debian-root.sh" "$root" nodejs npm
node_version=$(chroot "$root" node --version)
node_version=${node_version#v}
engines=$(tar -xzOf "$package" package/package.json | chroot "$root" node -p 'JSON.parse(require("fs").readFileSync(0)).engines.node')
oldest=${engines#>=}
echo "$(basename "$package") on a fresh Debian 12 system with its Node $node_version (engines: node $engines):"
dpkg --compare-versions "$node_version" ge "$oldest" ||
    fail "Debian 12's Node $node_version is older than the oldest the package says it was tested on, $oldest"

cp "$package" "$root/tmp/"
# In a network namespace of its own, which has no network.
unshare --net chroot "$root" npm install --global --offline --no-audit --no-fund "/tmp/$(basename "$package")" \
    > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "npm install --global failed without the network"; }
echo "  installed by npm install --global without the network"
for page in kantweg senkweg; do
    chroot "$root" test -f "/usr/local/share/man/man1/$page.1" || fail "the manual page $page.1 is not installed"
done
echo "  with its manual pages in /usr/local/share/man/man1"

# run PROGRAM INPUT [OUTPUT]: runs the installed command in the root, reading
# INPUT, writing OUTPUT (a file; without it, file descriptor 3), its standard
# error into $work/err; sets status.
run() {
    status=0
    if [ $# -eq 3 ]; then
        chroot "$root" "/usr/local/bin/$1" < "$2" > "$3" 2> "$work/err" || status=$?
    else
        chroot "$root" "/usr/local/bin/$1" < "$2" >&3 2> "$work/err" || status=$?
    fi
}
# expect_report PROGRAM FAULT ERROR: status 1 and the report, with WASI's error number and its text.
expect_report() {
    [ "$status" -eq 1 ] || fail "$1 into a $2 ended with status $status, not 1"
    local report="^Laufzeitfehler: Ausnahme EInOutError in $1 bei $1\.cpp:[0-9]+: E/A-Fehler $3"$'\r$'
    [[ $(cat "$work/err") =~ $report ]] || fail "$1 into a $2 reported: $(cat "$work/err")"
}
printf '\n' > "$work/line"
for program in kantweg senkweg; do
    for input in "$work/line" /dev/null; do
        run "$program" "$input" "$work/$program.out"
        [ "$status" -eq 0 ] || fail "$program < $input ended with status $status"
        cmp "$work/$program.out" "$top/tests/expected/$program.out" || fail "$program < $input printed other bytes"
        [ ! -s "$work/err" ] || fail "$program < $input wrote on standard error: $(cat "$work/err")"
    done
    echo "  $program prints exactly tests/expected/$program.out, given a line and at the end of input, status 0"

    run "$program" /dev/null /dev/full
    expect_report "$program" "full device" "51, kein Speicherplatz mehr auf dem Geraet"
    # A pipe whose only reader has ended before the program starts.
    exec 3> >(:)
    wait $!
    run "$program" /dev/null
    exec 3>&-
    expect_report "$program" "pipe whose reader has gone" "64, Pipe ohne Leser, die Gegenseite ist geschlossen"
    echo "  $program into a full device and into a pipe whose reader has gone: the report, status 1"
done
