# What the checks of a made release share, sourced by each: where the release
# is, the release program, the skips, and the release's files by kind.
#
#   . "$(dirname "$0")/check_support.sh"
# shellcheck shell=bash disable=SC2034 # the variables are for the checks

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export LC_ALL=C
# The folders the packages preset makes the release in, as tests/release/CMakeLists.txt names them.
packages=${RELEASE_DIR:-$top/build/packages}
repository=${RELEASE_REPOSITORY_DIR:-$top/build/repository}
release_program=(/usr/bin/python3 "$top/packaging/make_release.py")
# The package's name, which its files and repositories carry.
name=$("${release_program[0]}" -c 'import json, sys; print(json.load(open(sys.argv[1], encoding="utf-8"))["name"])' \
       "$top/packaging/release.json")
# CTest shows a test that ends with this status as skipped (SKIP_RETURN_CODE).
skipped_status=77

fail() { echo "$*" >&2; exit 1; }

# A check that this machine cannot run is skipped, saying why, where a developer runs it; CI runs
# every check, and there the same is a failure.
skip() {  # why
    if [ -n "${CI:-}" ]; then
        fail "CI runs every check, and this one $1"
    fi
    echo "Skipped: this check $1"
    exit "$skipped_status"
}
needs_root() {  # what for
    [ "$(id -u)" -eq 0 ] || skip "needs root: $1"
}
# Debian's archive answers, asked by apt with its own configuration for its first source's index.
needs_network() {  # what for
    local index answer status=0
    # shellcheck disable=SC2016 # apt's own $(FIELD)
    index=$(apt-get indextargets --format '$(BASE_URI)InRelease' 'Created-By: Packages' 2> /dev/null | head -n 1)
    answer=$(mktemp)
    timeout 60 /usr/lib/apt/apt-helper download-file "${index:-http://deb.debian.org/debian/dists/bookworm/InRelease}" \
        "$answer" > /dev/null 2>&1 || status=$?
    rm -f "$answer"
    [ "$status" -eq 0 ] || skip "needs the network: $1, and Debian's archive does not answer"
}

# The release's files of a kind (deb, rpm, msi, npm, buildinfo, key, ...; make_release.py files
# names them all), one path a line, of one platform where it is given; fails where there is none.
release_files() {  # kind [platform]
    local listed
    listed=$("${release_program[@]}" files --packages "$packages" --kind "$1" ${2:+--platform "$2"}) ||
        fail "$packages holds no release: make it with ctest --preset release-checks, which makes it first"
    [ -n "$listed" ] || fail "The release in $packages holds no file of the kind $1${2:+ for $2}"
    echo "$listed"
}
# The one file of a kind whose name ends with suffix.
release_file() {  # kind suffix [platform]
    local file
    file=$(release_files "$1" "${3:-}" | grep -e "$2\$") || fail "The release holds no $1 file *$2"
    [ "$(wc -l <<< "$file")" -eq 1 ] || fail "The release holds more than one $1 file *$2: $file"
    echo "$file"
}

# Both programs, installed in root, print exactly tests/expected/.
run_programs() {  # root
    local said
    said=$("${release_program[@]}" run-programs --root "$1")
    echo "  $said"
}

# The checks' own signing key, where the environment names none (RELEASE_SIGNING_KEY or
# RELEASE_SIGNING_KEY_FILE): a throwaway secret key in the user's cache, outside any tree.
throwaway_key=${XDG_CACHE_HOME:-$HOME/.cache}/kantweg-senkweg/release-checks/signing-key.gpg
if [ -z "${RELEASE_SIGNING_KEY:-}${RELEASE_SIGNING_KEY_FILE:-}" ]; then
    export RELEASE_SIGNING_KEY_FILE=$throwaway_key
fi
# The fingerprint of the key the release is signed by, as gpg finds it where the settings say.
settings_fingerprint() {
    if [ -n "${RELEASE_SIGNING_KEY_FILE:-}" ]; then
        gpg --batch --show-keys --with-colons "$RELEASE_SIGNING_KEY_FILE"
    else
        gpg --batch --list-secret-keys --with-colons -- "$RELEASE_SIGNING_KEY"
    fi 2> /dev/null | awk -F: '$1 == "fpr" { print $10; exit }'
}
