#!/usr/bin/env bash
# The release's apt repository, served at its address on 127.0.0.1, with apt
# in a fresh Debian 12 system that knows no other repository. One case a run:
#   install    the README's commands add the repository and install the
#              programs, which the second release's repository then upgrades
#   changed    a Packages index changed after signing is refused
#   other-key  a repository signed by another key is refused
# and where refused, apt-get install installs nothing.
#
#   tests/release/check-apt-repository.sh install|changed|other-key [SECOND_RELEASE_DIR]
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
[ $# -ge 1 ] || fail "Usage: $0 install|changed|other-key [SECOND_RELEASE_DIR]"
needs_root "it adds the repository in a fresh system and installs from it by chroot"
needs_network "apt fetches curl into the fresh system"
# shellcheck source=repository_support.sh
. "$(dirname "$0")/repository_support.sh"
key_command=$(readme_command "fetches the key" "^sudo curl .* [\$]REPO/$name\.gpg\$")
sources_command=$(readme_command "fetches $name.sources" "^sudo curl .* [\$]REPO/$name\.sources\$")
install_command=$(readme_command "installs $name by apt" "^sudo apt .*install $name\$")

root="$work/debian"
"$top/tests/release/debian-root.sh" "$root" apt curl
rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
apt_in() {  # apt-get's arguments
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get -q -y "$@" > "$work/apt.log" 2>&1
}
installed_version() {  # the version of the package installed in the root, or nothing
    # shellcheck disable=SC2016 # dpkg-query's own ${field}s
    chroot "$root" dpkg-query -W -f='${db:Status-Status} ${Version}' "$name" 2> /dev/null | sed -n 's/^installed //p'
}
serve "$repository"
readme_run "$key_command" chroot "$root"
readme_run "$sources_command" chroot "$root"
served_key=$(gpg --homedir "$work" --show-keys --with-colons "$root/etc/apt/keyrings/$name.gpg" 2> /dev/null |
             awk -F: '$1 == "fpr" { print $10; exit }')
[ "$served_key" = "$fingerprint" ] || fail "The key the repository serves is not the release's"

# The repository added as the release's, then served changed: apt refuses its index, installing nothing.
apt_refuses() {  # what repository pattern
    local status=0
    serve "$2"
    apt_in update || status=$?
    refused "$work/apt.log" "$status" "$1" "$3"
    status=0
    apt_in install "$name" || status=$?
    if [ "$status" -eq 0 ] || [ -n "$(installed_version)" ]; then cat "$work/apt.log"; fail "  $name was installed"; fi
    echo "  and apt-get install $name installs nothing"
}

echo "apt, on a fresh Debian 12 system:"
case $1 in
install)
    second=${2:?names the second release, for the upgrade}
    version=$(dpkg-deb -f "$(release_files deb linux-x86_64 | head -n 1)" Version)
    # apt, unlike apt-get, warns without a terminal that its command line may change: the log takes that.
    readme_run "$install_command" chroot "$root" > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
    [ "$(installed_version)" = "$version" ] || { cat "$work/apt.log"; fail "  $name $version is not installed"; }
    echo "  the README's commands add the repository; apt install $name installs $(installed_version)"
    run_programs "$root"
    serve "$second/repository"
    { apt_in update && apt_in upgrade; } || { cat "$work/apt.log"; exit 1; }
    [ "$(installed_version)" = "$(cat "$second/version")" ] || { cat "$work/apt.log"; fail "  no upgrade"; }
    echo "  apt-get upgrade installs the second release: $(installed_version)"
    run_programs "$root";;
changed)
    cp -a "$repository" "$work/changed"
    index=("$work"/changed/debian/dists/*/main/binary-amd64/Packages)
    sed -i 's/^Version: \(.*\)-[0-9]*$/Version: \1-99/' "${index[0]}"
    ! cmp -s "${index[0]}" "$repository/${index[0]#"$work/changed/"}" || fail "the Packages index did not change"
    apt_refuses "a changed Packages index" "$work/changed" "Hash Sum mismatch|unexpected size";;
other-key)
    make_other_key
    copied_packages "$work/packages"
    GNUPGHOME=$other_home RELEASE_SIGNING_KEY=$other_fingerprint RELEASE_SIGNING_KEY_FILE="" \
        "${release_program[@]}" repository --packages "$work/packages" --output "$work/other-key" > /dev/null
    apt_refuses "a repository signed by another key" "$work/other-key" "NO_PUBKEY|not signed";;
*)
    fail "Usage: $0 install|changed|other-key [SECOND_RELEASE_DIR]";;
esac
