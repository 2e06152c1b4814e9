#!/usr/bin/env bash
# Builds the committed tree as a distribution's packager does, by the three
# commands of the usual recipe, on a fresh Debian 12 system that holds Debian's
# essential packages and only cmake, g++, the build tool and, for the notices,
# Debian's Python with python3-debian and python3-apt: no GoogleTest, no
# cross compiler, no Wine or qemu. Three builds: with Ninja; with Ninja, dynamic
# programs and Debian's own compiler and linker flags, as a distribution whose
# policy asks for them builds; and with make instead of Ninja. Each install into
# a DESTDIR must hold exactly the files listed below, and the programs must
# print exactly tests/expected/.
set -euo pipefail
# shellcheck source=check_support.sh
. "$(dirname "$0")/check_support.sh"
needs_root "it builds in a fresh Debian system by chroot"
needs_network "apt fetches the packager's tools into the fresh system"
work=$(mktemp -d)
root="$work/root"
trap 'umount "$root/proc" 2> /dev/null || true; rm -rf --one-file-system "$work"' EXIT

# What a plain `cmake --install` of the programs puts below its prefix, /usr,
# with each file's and folder's mode.
expected_files="drwxr-xr-x .
drwxr-xr-x ./usr
drwxr-xr-x ./usr/bin
-rwxr-xr-x ./usr/bin/kantweg
-rwxr-xr-x ./usr/bin/senkweg
drwxr-xr-x ./usr/share
drwxr-xr-x ./usr/share/doc
drwxr-xr-x ./usr/share/doc/kantweg-senkweg
-rw-r--r-- ./usr/share/doc/kantweg-senkweg/README.md
-rw-r--r-- ./usr/share/doc/kantweg-senkweg/THIRD-PARTY-NOTICES.txt
drwxr-xr-x ./usr/share/man
drwxr-xr-x ./usr/share/man/de
drwxr-xr-x ./usr/share/man/de/man1
-rw-r--r-- ./usr/share/man/de/man1/kantweg.1
-rw-r--r-- ./usr/share/man/de/man1/senkweg.1
drwxr-xr-x ./usr/share/man/man1
-rw-r--r-- ./usr/share/man/man1/kantweg.1
-rw-r--r-- ./usr/share/man/man1/senkweg.1"

# The packager's three commands, run by sh in /src of the root with the cmake options given as "$@",
# which that sh expands, not this one.
# shellcheck disable=SC2016
packager_commands='cmake -B b -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr "$@" && cmake --build b && DESTDIR=$PWD/dest cmake --install b'

# The packager's build, in a build folder and DESTDIR of its own:
#   packager_build [VARIABLE=value...] -- [cmake option...]
packager_build() {
    local environment=()
    while [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    shift
    rm -rf "$root/src/b" "$root/src/dest"
    echo "  ${environment[*]@Q}${environment[*]:+ }${packager_commands/'"$@"'/${*@Q}}"
    local start=$SECONDS
    if ! chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root "${environment[@]}" \
            sh -ec "umask 022; cd /src; $packager_commands" sh "$@" > "$work/build.log" 2>&1; then
        cat "$work/build.log"
        exit 1
    fi
    echo "  built and installed in $((SECONDS - start)) s"
    diff <(echo "$expected_files") <(cd "$root/src/dest" && find . -printf '%M %p\n' | LC_ALL=C sort -k 2)
    cmp "$root/src/dest/usr/share/doc/kantweg-senkweg/README.md" "$root/src/README.md"
    for page in "$root"/src/dest/usr/share/man/{,de/}man1/*.1; do
        head -n 1 "$page" | grep "^\.TH [A-Z]* 1 $manual_date " > /dev/null ||
            { echo "  ${page#"$root/src/dest"} is not dated $manual_date, the changelog's newest entry"; exit 1; }
    done
    echo "  installed exactly the files expected, the README as it is and the pages dated $manual_date"
    for program in kantweg senkweg; do
        chroot "$root" "/src/dest/usr/bin/$program" < /dev/null > "$work/$program.out"
        cmp "$work/$program.out" "$root/src/tests/expected/$program.out"
    done
    echo "  kantweg and senkweg print exactly tests/expected/"
}

# Whether both programs have a program interpreter, as dynamic programs do and static ones do not.
check_linking() {  # static|dynamic
    for program in kantweg senkweg; do
        local linking=static
        if readelf --program-headers "$root/src/dest/usr/bin/$program" | grep 'program interpreter' > /dev/null; then
            linking=dynamic
        fi
        if [ "$linking" != "$1" ]; then
            echo "  $program is linked $linking, not $1"
            exit 1
        fi
    done
    echo "  both programs are linked $1"
}

# Fails unless each of the dynamic build's commands of a kind (those that match
# the pattern) has the flags, as they were given.
check_flags() {  # flags kind pattern
    grep -E -e "$3" "$work/commands" > "$work/$2"
    if [ ! -s "$work/$2" ] || grep -v -q -F -e " $1 " "$work/$2"; then
        echo "  not all $2 of the programs have the flags '$1':"
        cat "$work/$2"
        exit 1
    fi
}

start=$SECONDS
"$top/tests/release/debian-root.sh" "$root" cmake ninja-build g++ python3-debian python3-apt
# make, from the same archive, for the last build.
(cd "$work" && apt-get download --quiet=2 make)
mount -t proc proc "$root/proc"
mkdir "$root/src"
git -C "$top" archive HEAD | tar -x -C "$root/src"
# The manual pages are dated by the newest entry of the changelog, as python3-debian reads it.
manual_date=$(date -u +%F -d "$(/usr/bin/python3 -c 'import sys, debian.changelog
print(debian.changelog.Changelog(open(sys.argv[1], encoding="utf-8"), max_blocks=1).date)' \
                                 "$root/src/packaging/changelog")")
echo "A fresh Debian 12 system with cmake, ninja-build, g++, python3-debian and python3-apt, made in" \
     "$((SECONDS - start)) s, builds the committed tree:"
packager_build -- -G Ninja
check_linking static

echo "The same with STATIC_PROGRAMS=OFF and the flags of Debian's dpkg-buildflags:"
cxxflags=$(DEB_BUILD_PATH=/src dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
packager_build "CXXFLAGS=$cxxflags" "LDFLAGS=$ldflags" -- -G Ninja -DSTATIC_PROGRAMS=OFF
check_linking dynamic
# CMake puts CXXFLAGS into each compile command and LDFLAGS into each link of a program, as they were given.
chroot "$root" ninja -C /src/b -t commands kantweg/kantweg senkweg/senkweg > "$work/commands"
check_flags "$cxxflags" compiles ' -c '
check_flags "$ldflags" links ' -o (kantweg/kantweg|senkweg/senkweg) '
echo "  every compile has the CXXFLAGS given, every link of a program the LDFLAGS"

# The same system, with make instead of Ninja.
cp "$work"/make_*.deb "$root/tmp/make.deb"
chroot "$root" dpkg --install /tmp/make.deb > /dev/null
chroot "$root" dpkg --purge ninja-build > /dev/null
rm "$root/tmp/make.deb"
echo "The same system with make instead of ninja-build:"
packager_build -- -G "Unix Makefiles"
check_linking static
echo "The packager's build took $((SECONDS - start)) s in all."
