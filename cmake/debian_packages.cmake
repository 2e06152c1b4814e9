# What is known of the Debian packages whose files go into the programs: one
# answer, from dpkg for an installed package, and from the manifest a build
# tree keeps beside the packages it unpacked instead of installing them
# (cmake/debian_c_library.cmake does so where multiarch cannot hold a C library
# at its newest version). A tree's unpacked packages are in
#   <tree>/debian-packages/root            their files, as dpkg-deb -x unpacks them
#   <tree>/debian-packages/packages.tsv    one line per package, the fields of
#                                          debian_package_fields, tab-separated
#   <tree>/debian-packages/<PACKAGE>.list  its files, one absolute path a line
# The fields:
#   PACKAGE         the package as dpkg names it, NAME:ARCH where it is of several architectures
#   VERSION         its version
#   SOURCE          its ${source:Package} and
#   SOURCE_VERSION  ${source:Version}
#   BUILT_USING     its Built-Using
#   COPYRIGHT       its copyright file
cmake_minimum_required(VERSION 3.25)
set(debian_package_fields PACKAGE VERSION SOURCE SOURCE_VERSION BUILT_USING COPYRIGHT)

# apt_index_record(WANTED prefix): what apt's signed index says of WANTED
# (NAME, NAME:ARCH, either at its candidate version, or NAME=VERSION): sets
# <prefix>_FOUND, whether the index has it, and <prefix>_VERSION,
# <prefix>_CHECKSUM (its SHA-256) and <prefix>_FILE (the name of its .deb).
function(apt_index_record wanted prefix)
    execute_process(COMMAND apt-cache show --no-all-versions ${wanted}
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

# debian_source_package(SOURCE VERSION prefix): where the release finds the
# complete source of a library Debian built, SOURCE at exactly VERSION. Debian
# ships its toolchain's library sources, the upstream tarball with Debian's
# patches and build rules, as a package named after the source with "-source"
# (glibc-source holds glibc's), at each version its archive still carries.
# Sets <prefix>_PACKAGE, that package's name=version, and the fields of
# apt_index_record; <prefix>_FOUND is false where the archive no longer has it.
function(debian_source_package source version prefix)
    apt_index_record(${source}-source=${version} record)
    set(${prefix}_PACKAGE ${source}-source=${version} PARENT_SCOPE)
    foreach(field FOUND VERSION CHECKSUM FILE)
        set(${prefix}_${field} "${record_${field}}" PARENT_SCOPE)
    endforeach()
endfunction()

# unpacked_packages_dir(tree out): where the tree keeps the packages it unpacked.
function(unpacked_packages_dir tree out)
    set(${out} ${tree}/debian-packages PARENT_SCOPE)
endfunction()

# Sets <prefix>_<field> in the caller's scope from a line of fields, tab-separated.
macro(debian_package_set_fields prefix line)
    string(REPLACE "\t" ";" debian_package_values "${line}")
    foreach(debian_package_field debian_package_value IN ZIP_LISTS debian_package_fields debian_package_values)
        set(${prefix}_${debian_package_field} "${debian_package_value}" PARENT_SCOPE)
    endforeach()
endmacro()

# debian_package_facts(trees package prefix): sets <prefix>_<field> for every
# field of the Debian package (NAME or NAME:ARCH), and <prefix>_FOUND, whether
# the package is installed or unpacked in one of the trees (a list).
function(debian_package_facts trees package prefix)
    foreach(tree ${trees})
        unpacked_packages_dir(${tree} dir)
        set(lines "")
        if(EXISTS ${dir}/packages.tsv)
            file(STRINGS ${dir}/packages.tsv lines)
        endif()
        foreach(line ${lines})
            string(REGEX REPLACE "\t.*$" "" name "${line}")
            string(REGEX REPLACE ":.*$" "" name_alone "${name}")
            if(package STREQUAL name OR package STREQUAL name_alone)
                debian_package_set_fields(${prefix} "${line}")
                set(${prefix}_FOUND TRUE PARENT_SCOPE)
                return()
            endif()
        endforeach()
    endforeach()
    execute_process(COMMAND dpkg-query -W "-f=\${db:Status-Status}\t\${binary:Package}\t\${Version}\t\${source:Package}\t\${source:Version}\t\${Built-Using}\n"
                            ${package}
                    OUTPUT_VARIABLE lines RESULT_VARIABLE status ERROR_QUIET)
    string(REGEX MATCH "(^|\n)installed\t[^\n]*" line "${lines}")
    string(REGEX REPLACE "^\n" "" line "${line}")
    if(NOT status EQUAL 0 OR NOT line MATCHES "^installed\t([^\t:]+)")
        set(${prefix}_FOUND FALSE PARENT_SCOPE)
        return()
    endif()
    set(copyright /usr/share/doc/${CMAKE_MATCH_1}/copyright)
    string(REGEX REPLACE "^installed\t" "" line "${line}")
    debian_package_set_fields(${prefix} "${line}\t${copyright}")
    set(${prefix}_FOUND TRUE PARENT_SCOPE)
endfunction()

# debian_file_owners(trees files out): for each file (an absolute path), its
# package, as PACKAGE|FILE in the list out: from the lists of the packages
# unpacked in the trees, else from dpkg. Fails where neither knows a file.
function(debian_file_owners trees files out)
    set(owners "")
    set(remaining ${files})
    foreach(tree ${trees})
        unpacked_packages_dir(${tree} dir)
        file(GLOB lists ${dir}/*.list)
        foreach(list_file ${lists})
            get_filename_component(package ${list_file} NAME_WLE)
            file(STRINGS ${list_file} unpacked_files)
            foreach(file ${remaining})
                if(file IN_LIST unpacked_files)
                    list(APPEND owners "${package}|${file}")
                    list(REMOVE_ITEM remaining ${file})
                endif()
            endforeach()
        endforeach()
    endforeach()
    if(remaining)
        execute_process(COMMAND dpkg-query -S ${remaining} OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
        string(REPLACE "\n" ";" lines "${text}")
        foreach(line ${lines})
            if(NOT line MATCHES "^([^,:]+(:[a-z0-9]+)?)(, [^:]+)*: (.*)$")
                message(FATAL_ERROR "dpkg-query -S gave an unexpected line: ${line}")
            endif()
            list(APPEND owners "${CMAKE_MATCH_1}|${CMAKE_MATCH_4}")
        endforeach()
    endif()
    set(${out} ${owners} PARENT_SCOPE)
endfunction()

# unpack_debian_package(tree deb): unpacks the .deb into the tree's root and
# adds it to the tree's manifest, with the facts its control file gives.
function(unpack_debian_package tree deb)
    unpacked_packages_dir(${tree} dir)
    file(MAKE_DIRECTORY ${dir}/root)
    execute_process(COMMAND dpkg-deb -x ${deb} ${dir}/root COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND dpkg-deb -f ${deb} Package Architecture Multi-Arch Version Source Built-Using
                    OUTPUT_VARIABLE control COMMAND_ERROR_IS_FATAL ANY)
    foreach(field Package Architecture Multi-Arch Version Source Built-Using)
        set(${field} "")
        if(control MATCHES "(^|\n)${field}: ([^\n]*)")
            set(${field} "${CMAKE_MATCH_2}")
        endif()
    endforeach()
    # As dpkg-query's ${binary:Package}, ${source:Package} and ${source:Version} say it.
    set(PACKAGE ${Package})
    if(Multi-Arch STREQUAL "same")
        set(PACKAGE ${Package}:${Architecture})
    endif()
    set(VERSION ${Version})
    set(SOURCE ${Package})
    set(SOURCE_VERSION ${Version})
    if(Source MATCHES "^([^ ]+)( \\((.+)\\))?$")
        set(SOURCE ${CMAKE_MATCH_1})
        if(CMAKE_MATCH_3)
            set(SOURCE_VERSION ${CMAKE_MATCH_3})
        endif()
    endif()
    set(BUILT_USING "${Built-Using}")
    set(COPYRIGHT ${dir}/root/usr/share/doc/${Package}/copyright)
    set(values "")
    foreach(field ${debian_package_fields})
        list(APPEND values "${${field}}")
    endforeach()
    list(JOIN values "\t" line)
    file(APPEND ${dir}/packages.tsv "${line}\n")
    execute_process(COMMAND dpkg-deb -c ${deb} OUTPUT_VARIABLE contents COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\n[-l][^ \n]* +[^ \n]+ +[0-9]+ [^ \n]+ [^ \n]+ \\./[^ \n]+" files "\n${contents}")
    list(TRANSFORM files REPLACE "^\n.* \\./" "${dir}/root/")
    list(JOIN files "\n" files)
    file(WRITE ${dir}/${PACKAGE}.list "${files}\n")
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

# fetch_debian_package(NAME=VERSION checksum file_name cache_dir why out): sets
# out to the .deb in cache_dir, fetched by apt-get download unless the cache has
# it with the SHA-256 that apt's signed index gives it (checksum). Where it
# cannot be fetched, the build stops, saying why it needs it and what to do.
function(fetch_debian_package wanted checksum file_name cache_dir why out)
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
    execute_process(COMMAND apt-get -q download ${wanted} WORKING_DIRECTORY ${work}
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
