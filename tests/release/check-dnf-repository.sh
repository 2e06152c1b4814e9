#!/usr/bin/env bash
# The release's RPM repository, served at its address on 127.0.0.1, with
# Debian's dnf in an empty install root. One case a run:
#   install        the README's commands add the repository and install the
#                  programs, which the second release's repository then upgrades
#   changed-index  a repomd.xml changed after signing is refused
#   changed        an RPM package changed after signing is refused
#   other-key      an RPM package signed by another key is refused
#   unsigned       an unsigned RPM package is refused
# and where refused, nothing is installed. The index of a changed package is
# made by the release program, signed by the release's key.
#
#   tests/release/check-dnf-repository.sh CASE [SECOND_RELEASE_DIR]
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
usage="Usage: $0 install|changed-index|changed|other-key|unsigned [SECOND_RELEASE_DIR]"
[ $# -ge 1 ] || fail "$usage"
needs_root "dnf installs into an install root, and the programs run there by chroot"
# shellcheck source=repository_support.sh
. "$(dirname "$0")/repository_support.sh"
repos_dir=/etc/yum.repos.d
repo_command=$(readme_command "fetches $name.repo into $repos_dir" \
                              "^sudo curl .* $repos_dir/[^ ]* [\$]REPO/$name\.repo\$")
install_command=$(readme_command "installs $name by dnf" "^sudo dnf .*install $name\$")
read -ra dnf_install <<< "${install_command#sudo dnf }"

root="$work/dnf-root"
# Debian's rpm keeps its database in the user's home; an install root's goes where an RPM system has it.
mkdir "$work/rpm-home"
echo "%_dbpath /var/lib/rpm" > "$work/rpm-home/.rpmmacros"
dnf_in() {  # dnf's arguments
    # Debian's dnf.conf skips a repository that fails, signature and all, so that a run would fail only later.
    HOME="$work/rpm-home" dnf -y --installroot="$root" --releasever=1 --setopt=reposdir="$root$repos_dir" \
        --setopt=skip_if_unavailable=False --setopt=cachedir="$root/var/cache/dnf" "$@" > "$work/dnf.log" 2>&1
}
rpm_version() {
    rpm --root "$root" --dbpath /var/lib/rpm -q --qf '%{VERSION}-%{RELEASE}' "$name" 2> /dev/null |
        grep -v 'not installed' || true
}
# The README's command, into the root's $repos_dir, which a dnf system has.
mkdir -p "$root$repos_dir"
serve "$repository"
readme_run "${repo_command/ $repos_dir\// $root$repos_dir/}"

dnf_refuses() {  # what repository pattern
    local status=0
    serve "$2"
    dnf_in "${dnf_install[@]}" || status=$?
    refused "$work/dnf.log" "$status" "$1" "$3"
    [ -z "$(rpm_version)" ] || fail "  $name was installed"
    echo "  and nothing is installed"
}
flip_last_bytes() {  # file: one bit of a byte near its end changed
    /usr/bin/python3 -c 'import sys
with open(sys.argv[1], "r+b") as file:
    file.seek(-64, 2)
    byte = file.read(1)
    file.seek(-1, 1)
    file.write(bytes([byte[0] ^ 1]))' "$1"
}
sign_with_other_key() {  # rpm
    rpmsign --addsign --define "__gpg $(command -v gpg)" --define "_gpg_path $other_home" \
        --define "_gpg_name $other_fingerprint" "$1"
}

echo "dnf, in an empty install root:"
case $1 in
install)
    second=${2:?names the second release, for the upgrade}
    dnf_in "${dnf_install[@]}" || { cat "$work/dnf.log"; exit 1; }
    version=$(rpm -qp --nosignature --qf '%{VERSION}-%{RELEASE}' "$(release_file rpm .rpm linux-x86_64)")
    [ "$(rpm_version)" = "$version" ] || { cat "$work/dnf.log"; fail "  $name $version is not installed"; }
    echo "  the README's command adds the repository; dnf install $name imports the key" \
         "($(grep -m1 -o 'Fingerprint: .*' "$work/dnf.log")) and installs $(rpm_version)"
    run_programs "$root"
    serve "$second/repository"
    dnf_in upgrade --refresh || { cat "$work/dnf.log"; exit 1; }
    [ "$(rpm_version)" = "$(cat "$second/version")" ] || { cat "$work/dnf.log"; fail "  no upgrade"; }
    echo "  dnf upgrade installs the second release: $(rpm_version)"
    run_programs "$root";;
changed-index)
    cp -a "$repository" "$work/changed-index"
    repomd="$work/changed-index/rpm/repodata/repomd.xml"
    sed -i 's|<revision>\([0-9]*\)</revision>|<revision>\10</revision>|' "$repomd"
    ! cmp -s "$repomd" "$repository/rpm/repodata/repomd.xml" || fail "repomd.xml did not change"
    dnf_refuses "a changed repomd.xml" "$work/changed-index" "GPG signature verification error|Bad GPG signature";;
changed)
    with_changed_rpm "$work/changed" flip_last_bytes
    dnf_refuses "a changed RPM package" "$work/changed" "GPG check FAILED|DIGEST|digest";;
other-key)
    make_other_key
    with_changed_rpm "$work/other-key" sign_with_other_key
    dnf_refuses "an RPM package signed by another key" "$work/other-key" "Public key for .* is not installed";;
unsigned)
    with_changed_rpm "$work/unsigned" rpmsign --delsign
    dnf_refuses "an unsigned RPM package" "$work/unsigned" "is not signed";;
*)
    fail "$usage";;
esac
