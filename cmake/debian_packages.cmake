# What is known of the Debian packages whose files go into the programs: one
# answer, from dpkg-query. A package is installed on the machine, or installed
# by dpkg into a build tree's own root instead, where multiarch cannot hold it
# at the version the programs need (cmake/debian_c_library.cmake does so for a
# C library at its newest version). A tree's root and its dpkg database are
#   <tree>/debian-packages/root              the packages' files, below /
#   <tree>/debian-packages/root/var/lib/dpkg the database, as dpkg --root keeps it
# and every question is asked of each tree's database first, then of the
# machine's. The facts of a package:
#   PACKAGE         the package as dpkg names it, NAME:ARCH where it is of several architectures
#   VERSION         its version
#   SOURCE          its ${source:Package} and
#   SOURCE_VERSION  ${source:Version}
#   BUILT_USING     its Built-Using
#   COPYRIGHT       its copyright file
cmake_minimum_required(VERSION 3.25)
set(debian_package_fields PACKAGE VERSION SOURCE SOURCE_VERSION BUILT_USING COPYRIGHT)

# A Debian release is named by its codename. Debian 12, the machine's own, is
# asked through the machine's apt configuration; another one through one of the
# tree's own: its sources in packaging/apt/CODENAME/, its index and cache in
# DEBIAN_CACHE_DIR/apt/CODENAME, so that the machine's configuration stays as it
# is (the release program, packaging/release/debian_tools.py, does the same).
# debian_apt_options(release out): sets out to apt's options that ask that
# release; none for the machine's own, or where release is "".
function(debian_apt_options release out)
    set(sources ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/apt/${release})
    set(options "")
    if(release AND IS_DIRECTORY ${sources})
        cmake_path(NORMAL_PATH sources)
        set(state ${DEBIAN_CACHE_DIR}/apt/${release})
        set(options -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=${sources}
                    -o Dir::State::Lists=${state}/lists -o Dir::State::status=${state}/status
                    -o Dir::Cache=${state}/cache)
    endif()
    set(${out} "${options}" PARENT_SCOPE)
endfunction()

# update_debian_index(release): refreshes the signed index of a release the
# tree configures, as apt-get update does; the machine's own is left as it is.
function(update_debian_index release)
    debian_apt_options("${release}" options)
    if(NOT options)
        return()
    endif()
    set(state ${DEBIAN_CACHE_DIR}/apt/${release})
    file(MAKE_DIRECTORY ${state}/lists/partial ${state}/cache/archives/partial)
    file(TOUCH ${state}/status)
    message(STATUS "Reading Debian ${release}'s index")
    execute_process(COMMAND apt-get ${options} -q update OUTPUT_VARIABLE log ERROR_VARIABLE log
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${log}apt-get update of Debian ${release}'s signed index failed: Debian's archive must be "
                            "reachable, and /usr/share/keyrings/debian-archive-keyring.gpg must hold ${release}'s "
                            "keys (apt-get install debian-archive-keyring)")
    endif()
endfunction()

# apt_index_record(WANTED prefix [release]): what apt's signed index of the
# Debian release (the machine's own if none is given) says of WANTED (NAME,
# NAME:ARCH, either at its candidate version, or NAME=VERSION): sets
# <prefix>_FOUND, whether the index has it, and <prefix>_VERSION,
# <prefix>_CHECKSUM (its SHA-256) and <prefix>_FILE (the name of its .deb).
# A release of the tree's own whose index was never read is read first.
function(apt_index_record wanted prefix)
    debian_apt_options("${ARGV2}" options)
    if(options AND NOT EXISTS ${DEBIAN_CACHE_DIR}/apt/${ARGV2}/lists/lock)
        update_debian_index(${ARGV2})
    endif()
    execute_process(COMMAND apt-cache ${options} show --no-all-versions ${wanted}
                    OUTPUT_VARIABLE record RESULT_VARIABLE status ERROR_QUIET)
    set(found FALSE)
    foreach(field VERSION CHECKSUM FILE)
        set(${field} "")
    endforeach()
    if(status EQUAL 0 AND "\n${record}" MATCHES "\nVersion: ([^\n]+)")
        set(found TRUE)
        set(VERSION ${CMAKE_MATCH_1})
        string(REGEX MATCH "\nSHA256: ([0-9a-f]+)" _ "\n${record}")
        set(CHECKSUM ${CMAKE_MATCH_1})
        string(REGEX MATCH "\nFilename: [^\n]*/([^/\n]+)" _ "\n${record}")
        set(FILE ${CMAKE_MATCH_1})
    endif()
    set(${prefix}_FOUND ${found} PARENT_SCOPE)
    foreach(field VERSION CHECKSUM FILE)
        set(${prefix}_${field} "${${field}}" PARENT_SCOPE)
    endforeach()
endfunction()

# debian_source_package(SOURCE VERSION prefix [release]): where the release finds the
# complete source of a library Debian built, SOURCE at exactly VERSION. Debian
# ships its toolchain's library sources, the upstream tarball with Debian's
# patches and build rules, as a package named after the source with "-source"
# (glibc-source holds glibc's), at each version its archive still carries.
# Sets <prefix>_PACKAGE, that package's name=version, and the fields of
# apt_index_record; <prefix>_FOUND is false where the archive no longer has it.
function(debian_source_package source version prefix)
    apt_index_record(${source}-source=${version} record "${ARGV3}")
    set(${prefix}_PACKAGE ${source}-source=${version} PARENT_SCOPE)
    foreach(field FOUND VERSION CHECKSUM FILE)
        set(${prefix}_${field} "${record_${field}}" PARENT_SCOPE)
    endforeach()
endfunction()

# unpacked_packages_dir(tree out): where the tree keeps the packages it
# installs instead of the machine: their root and dpkg's log.
function(unpacked_packages_dir tree out)
    set(${out} ${tree}/debian-packages PARENT_SCOPE)
endfunction()

# unpacked_packages_root(tree out): the root the tree's packages are installed
# into, whose dpkg database is its var/lib/dpkg.
function(unpacked_packages_root tree out)
    unpacked_packages_dir(${tree} dir)
    set(${out} ${dir}/root PARENT_SCOPE)
endfunction()

# dpkg_package_facts(root package prefix): sets <prefix>_<field> for every
# field of the Debian package (NAME or NAME:ARCH), and <prefix>_FOUND, whether
# dpkg has it installed: in the root given (its files below it, its database
# in it; none where it has no database), or on the machine where root is "".
function(dpkg_package_facts root package prefix)
    set(database "")
    if(root)
        set(database --admindir=${root}/var/lib/dpkg)
    endif()
    execute_process(COMMAND dpkg-query ${database} -W
                            "-f=\${db:Status-Status}\t\${binary:Package}\t\${Version}\t\${source:Package}\t\${source:Version}\t\${Built-Using}\n"
                            ${package}
                    OUTPUT_VARIABLE lines RESULT_VARIABLE status ERROR_QUIET)
    string(REGEX MATCH "(^|\n)installed\t[^\n]*" line "${lines}")
    string(REGEX REPLACE "^\n" "" line "${line}")
    if(NOT status EQUAL 0 OR NOT line MATCHES "^installed\t([^\t:]+)")
        set(${prefix}_FOUND FALSE PARENT_SCOPE)
        return()
    endif()
    set(copyright ${root}/usr/share/doc/${CMAKE_MATCH_1}/copyright)
    string(REGEX REPLACE "^installed\t" "" line "${line}")
    string(REPLACE "\t" ";" values "${line}\t${copyright}")
    foreach(field value IN ZIP_LISTS debian_package_fields values)
        set(${prefix}_${field} "${value}" PARENT_SCOPE)
    endforeach()
    set(${prefix}_FOUND TRUE PARENT_SCOPE)
endfunction()

# tree_dpkg_roots(trees out): the roots of those of the trees (a list) that
# have packages installed into them.
function(tree_dpkg_roots trees out)
    set(roots "")
    foreach(tree ${trees})
        unpacked_packages_root(${tree} root)
        if(EXISTS ${root}/var/lib/dpkg/status)
            list(APPEND roots ${root})
        endif()
    endforeach()
    set(${out} ${roots} PARENT_SCOPE)
endfunction()

# debian_package_facts(trees package prefix): sets <prefix>_<field> for every
# field of the Debian package (NAME or NAME:ARCH), and <prefix>_FOUND, whether
# it is installed into one of the trees (a list) or on the machine.
function(debian_package_facts trees package prefix)
    tree_dpkg_roots("${trees}" roots)
    foreach(root ${roots} "")
        dpkg_package_facts("${root}" ${package} facts)
        if(facts_FOUND)
            break()
        endif()
    endforeach()
    foreach(field FOUND ${debian_package_fields})
        set(${prefix}_${field} "${facts_${field}}" PARENT_SCOPE)
    endforeach()
endfunction()

# debian_file_owners(trees files out): for each file (an absolute path), its
# package, as PACKAGE|FILE in the list out: from the database of the tree
# whose root holds the file, else from the machine's. Fails where dpkg knows
# no package of a file.
function(debian_file_owners trees files out)
    tree_dpkg_roots("${trees}" roots)
    set(owners "")
    set(remaining ${files})
    foreach(root ${roots} "")
        # A tree's database names its files by their place below its root.
        set(database "")
        set(asked "")
        if(root)
            set(database --admindir=${root}/var/lib/dpkg)
            foreach(file ${remaining})
                cmake_path(IS_PREFIX root ${file} NORMALIZE below_root)
                if(below_root)
                    string(LENGTH ${root} length)
                    string(SUBSTRING ${file} ${length} -1 path)
                    list(APPEND asked ${path})
                endif()
            endforeach()
        else()
            set(asked ${remaining})
        endif()
        if(NOT asked)
            continue()
        endif()
        execute_process(COMMAND dpkg-query ${database} -S ${asked} OUTPUT_VARIABLE text ERROR_VARIABLE error
                        RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "dpkg-query ${database} -S names no package for some of ${asked}: ${error}")
        endif()
        string(REPLACE "\n" ";" lines "${text}")
        foreach(line ${lines})
            if(NOT line MATCHES "^([^,:]+(:[a-z0-9]+)?)(, [^:]+)*: (.*)$")
                message(FATAL_ERROR "dpkg-query -S gave an unexpected line: ${line}")
            endif()
            set(file ${root}${CMAKE_MATCH_4})
            list(APPEND owners "${CMAKE_MATCH_1}|${file}")
            list(REMOVE_ITEM remaining ${file})
        endforeach()
    endforeach()
    set(${out} ${owners} PARENT_SCOPE)
endfunction()

# install_into_tree(tree debs): has dpkg install the .debs into a
# fresh root of the tree, whose database starts empty and then knows their
# architectures and them alone. Their dependencies, which static programs do
# without (the shared C library and the tools around it), are not installed;
# nor could a maintainer script run in a root without a shell: dpkg fails on
# a package that has one.
function(install_into_tree tree debs)
    unpacked_packages_dir(${tree} dir)
    unpacked_packages_root(${tree} root)
    file(REMOVE_RECURSE ${dir})
    file(MAKE_DIRECTORY ${root}/var/lib/dpkg/info ${root}/var/lib/dpkg/updates)
    file(TOUCH ${root}/var/lib/dpkg/status)
    # dpkg logs to the machine's log unless told otherwise.
    set(dpkg dpkg --root=${root} --log=${dir}/dpkg.log)
    set(architectures "")
    foreach(deb ${debs})
        execute_process(COMMAND dpkg-deb --field ${deb} Architecture OUTPUT_VARIABLE architecture
                        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        list(APPEND architectures ${architecture})
    endforeach()
    list(REMOVE_DUPLICATES architectures)
    list(REMOVE_ITEM architectures all)
    foreach(architecture ${architectures})
        execute_process(COMMAND ${dpkg} --add-architecture ${architecture} COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    # The root is the tree's, not the machine's: so a user who is not root may
    # install into it; the tools a maintainer script would need need not be on
    # PATH; and whatever paths the machine's dpkg configuration leaves out of
    # its own installs are all installed.
    execute_process(COMMAND ${dpkg} --force-depends --force-not-root --force-bad-path --path-include=* --install
                            ${debs}
                    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${log}dpkg could not install ${debs} into ${root}")
    endif()
endfunction()

# Where Debian packages fetched by a build are kept, outside any tree, so that
# a rebuild, a fresh clone too, needs no network: the user's cache, in a folder
# named after the project's package (a toolchain file reads this before the
# project names it).
if(DEFINED ENV{XDG_CACHE_HOME})
    set(DEBIAN_CACHE_DIR $ENV{XDG_CACHE_HOME}/kantweg-senkweg)
else()
    set(DEBIAN_CACHE_DIR $ENV{HOME}/.cache/kantweg-senkweg)
endif()

# fetch_debian_package(NAME=VERSION checksum file_name cache_dir why out [release]):
# sets out to the .deb in cache_dir, fetched by apt-get download from the Debian
# release (the machine's own if none is given) unless the cache has it with the
# SHA-256 that apt's signed index gives it (checksum). Where it cannot be
# fetched, the build stops, saying why it needs it and what to do.
function(fetch_debian_package wanted checksum file_name cache_dir why out)
    debian_apt_options("${ARGV6}" options)
    set(${out} ${cache_dir}/${file_name} PARENT_SCOPE)
    if(EXISTS ${cache_dir}/${file_name})
        file(SHA256 ${cache_dir}/${file_name} cached)
        if(cached STREQUAL checksum)
            return()
        endif()
    endif()
    message(STATUS "Fetching ${wanted}")
    execute_process(COMMAND mktemp -d OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    # apt fetches as its own user where it can, which must be able to write the folder.
    execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND id -u _apt OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE no_apt_user)
    if(user STREQUAL "0" AND no_apt_user EQUAL 0)
        execute_process(COMMAND chown _apt ${work} COMMAND_ERROR_IS_FATAL ANY)
    endif()
    execute_process(COMMAND apt-get ${options} -q download ${wanted} WORKING_DIRECTORY ${work}
                    OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
    set(fetched "")
    if(EXISTS ${work}/${file_name})
        file(SHA256 ${work}/${file_name} fetched)
    endif()
    if(NOT status EQUAL 0 OR NOT fetched STREQUAL checksum)
        file(REMOVE_RECURSE ${work})
        message(FATAL_ERROR "${log}${wanted} could not be fetched. ${why}: fetch it once where Debian's archive "
                            "can be reached, or put ${file_name} into ${cache_dir}, where every later build finds "
                            "it without the network.")
    endif()
    file(MAKE_DIRECTORY ${cache_dir})
    file(COPY_FILE ${work}/${file_name} ${cache_dir}/${file_name})
    file(REMOVE_RECURSE ${work})
endfunction()
