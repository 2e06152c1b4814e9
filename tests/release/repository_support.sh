# What the checks of the release's repositories share, sourced after
# check_support.sh: the repositories' address, served by python3's web server
# on 127.0.0.1 (one check at a time: the CTest resource repository_port), the
# README's install commands, run as they stand there, and the refusals.
# shellcheck shell=bash disable=SC2034,SC2154 # the variables of check_support.sh, and those for the checks

if [ ! -e "$repository/$name.sources" ] || [ ! -e "$repository/$name.repo" ]; then
    fail "$repository holds no repositories: the release is made with them where a key and" \
         "RELEASE_REPOSITORY_URL=http://127.0.0.1:PORT/PATH are set, as ctest --preset release-checks sets them"
fi
url=$(/usr/bin/python3 -c 'import sys, debian.deb822
print(debian.deb822.Deb822(open(sys.argv[1], encoding="utf-8"))["URIs"].removesuffix("/debian"))' \
      "$repository/$name.sources")
[[ $url =~ ^http://127\.0\.0\.1:([0-9]+)(/.*)?$ ]] ||
    fail "The repositories are for $url, and this check serves them on 127.0.0.1: set" \
         "RELEASE_REPOSITORY_URL=http://127.0.0.1:PORT/PATH for the release it checks"
port=${BASH_REMATCH[1]}
site_path=${BASH_REMATCH[2]:-}
fingerprint=$(cat "$(release_file key -signing-key.fingerprint)")

# The README's commands that add the repositories and install the programs, taken from it so that
# what users are told to type is what is tested.
readme_section="Install from the project's repositories"
readme_commands=$(sed -n "/^## $readme_section\$/,/^## /s/^    //p" "$top/README.md")
readme_command() {  # what pattern: the section's code line that the extended regular expression pattern finds
    grep -m1 -E -e "$2" <<< "$readme_commands" ||
        fail "README.md's section \"## $readme_section\" shows no command that $1 (a code line" \
             "matching $2): this check runs that section's commands"
}
# A README command in a shell of its own (in root's chroot, if given), where REPO is the served
# address and sudo only runs its command, as this check is root.
readme_run() {  # command [chroot root]
    # shellcheck disable=SC2016 # that shell's own "$@" and "$1"
    "${@:2}" env REPO="$url" DEBIAN_FRONTEND=noninteractive sh -ec 'sudo() { "$@"; }; eval "$1"' sh "$1" < /dev/null
}

work=$(mktemp -d)
server=""
stop_server() {
    if [ -n "$server" ]; then kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; fi
    server=""
}
cleanup() {
    stop_server
    # dnf's repo_gpgcheck leaves a gpg-agent running for each install root's keyring, gpg one for each home here.
    find "$work" -type d \( -name pubring -o -name '*-gnupg' \) 2> /dev/null | while read -r home; do
        gpgconf --homedir "$home" --kill gpg-agent 2> /dev/null || true
    done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT

serve() {  # repository: published at the repositories' address until the next one is
    stop_server
    rm -rf "$work/site"
    if [ -n "${site_path#/}" ]; then
        mkdir -p "$(dirname "$work/site${site_path%/}")"
        ln -s "$1" "$work/site${site_path%/}"
    else
        ln -s "$1" "$work/site"
    fi
    timeout 1800 /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$work/site" "$port" \
        > "$work/server.log" 2>&1 &
    server=$!
    for _ in $(seq 50); do
        if (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null; then return; fi
        kill -0 "$server" 2> /dev/null || break
        sleep 0.1
    done
    cat "$work/server.log"
    fail "No web server could be started on 127.0.0.1:$port"
}

refused() {  # log status what pattern: the client failed, saying why, in a line that pattern finds
    local why
    [ "$2" -ne 0 ] || { cat "$1"; fail "  $3 was taken"; }
    why=$(grep -m1 -E "$4" "$1") || { cat "$1"; fail "  $3 was refused without saying why"; }
    echo "  $3: refused, status $2: $why"
}

# Another key, whose signatures the clients must refuse, in $other_home, by $other_fingerprint.
make_other_key() {
    other_home="$work/other-gnupg"
    mkdir -m 700 "$other_home"
    gpg --homedir "$other_home" --batch --passphrase '' --quick-generate-key "Another key <another@example.invalid>" \
        ed25519 sign 1y > "$work/gpg.log" 2>&1 || { cat "$work/gpg.log"; exit 1; }
    other_fingerprint=$(gpg --homedir "$other_home" --with-colons --list-secret-keys 2> /dev/null |
                        awk -F: '$1 == "fpr" { print $10; exit }')
}

# A copy of the release's repositories whose RPM index the release program made again and signed
# by the release's key, as it makes the release's, after a command changed its x86-64 RPM package.
with_changed_rpm() {  # folder command...
    local folder=$1 rpm
    shift
    cp -a "$repository" "$folder"
    rpm="$folder/rpm/$(basename "$(release_file rpm .rpm linux-x86_64)")"
    "$@" "$rpm" > "$work/change.log" 2>&1 || { cat "$work/change.log"; fail "$* $rpm failed"; }
    "${release_program[@]}" repository --renew-rpm-index "$folder" > /dev/null
}
# A copy of the release's Debian and RPM packages, with the release's list of its files beside
# them, named as its key is, in a folder of its own.
copied_packages() {  # folder
    local listed key
    mkdir "$1"
    key=$(release_file key -signing-key.fingerprint)
    listed=$(release_files deb; release_files rpm; echo "${key%-signing-key.fingerprint}-files.json")
    while read -r file; do cp "$file" "$1/"; done <<< "$listed"
}
