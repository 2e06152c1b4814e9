# Writes beside a release's packages in PACKAGES_DIR, in this order, the files
# that let anyone check and rebuild them: the archive of Debian's packages of
# the sources of the LGPL libraries inside the programs, at the versions they
# hold, where Debian's archive still publishes them;
# PACKAGE-VERSION.buildinfo, the build environment that made them, in the
# manner of Debian's .buildinfo files, with the exact version of each of the
# Debian packages DEBIAN_PACKAGES (comma-separated) whose files go into the
# packages or shape their bytes; PACKAGE-VERSION.cdx.json, the bill of
# materials of every other file but the checksums; and PACKAGE-VERSION-SHA256SUMS,
# the checksums of every file there in the format of sha256sum. Each platform of
# PLATFORMS (comma-separated) has its tree in TREES_DIR/<platform>, where its
# packages build wrote what its programs hold.
#
#   cmake -DPACKAGES_DIR=... -DSOURCE_DIR=... -DPACKAGE=... -DVERSION=... -DDEBIAN_PACKAGES=a,b,...
#         -DPLATFORMS=a,b,... -DTREES_DIR=... -DDEBIAN_SOURCES_CACHE=... -P release_manifest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/bill_of_materials.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/debian_packages.cmake)

function(query output)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${output} "${text}" PARENT_SCOPE)
endfunction()

set(release ${PACKAGE}-${VERSION})
string(REPLACE "," ";" platforms "${PLATFORMS}")

# The Debian sources of every LGPL library inside any platform's programs, each at the version they hold.
set(lgpl_sources "")
foreach(platform ${platforms})
    read_bundled_components(${TREES_DIR}/${platform}/bundled_components.tsv library)
    math(EXPR last "${library_COUNT} - 1")
    foreach(i RANGE ${last})
        if(library_${i}_LICENSE MATCHES "LGPL")
            # One whose source Debian's archive no longer publishes the notices offer in writing instead.
            debian_source_package(${library_${i}_UPSTREAM} ${library_${i}_UPSTREAM_VERSION} source)
            if(source_FOUND)
                list(APPEND lgpl_sources ${library_${i}_UPSTREAM}=${library_${i}_UPSTREAM_VERSION})
            endif()
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES lgpl_sources)
list(SORT lgpl_sources)
execute_process(COMMAND ${CMAKE_COMMAND} "-DSOURCES=${lgpl_sources}"
                        -DOUTPUT=${PACKAGES_DIR}/${release}-debian-sources.tar -DCACHE_DIR=${DEBIAN_SOURCES_CACHE}
                        -DSOURCE_DIR=${SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/debian_sources.cmake
                COMMAND_ERROR_IS_FATAL ANY)
set(buildinfo "Format: 1.0\nSource: ${PACKAGE}\nVersion: ${VERSION}\n")

# The commit, where the source is a git checkout, and whether the tree differed from it.
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse HEAD
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
if(status EQUAL 0)
    query(changes git -C ${SOURCE_DIR} status --porcelain --untracked-files=no)
    if(changes)
        string(APPEND commit " with changes not committed")
    endif()
    string(APPEND buildinfo "Source-Commit: ${commit}\n")
endif()

query(architecture dpkg --print-architecture)
string(APPEND buildinfo "Build-Architecture: ${architecture}\n")

string(REPLACE "," ";" debian_packages "${DEBIAN_PACKAGES}")
list(REMOVE_DUPLICATES debian_packages)
list(SORT debian_packages)
# Named as dpkg names them: a package of several architectures with its own, such as libc6-dev:arm64;
# installed, or unpacked into a platform's tree.
list(TRANSFORM platforms PREPEND ${TREES_DIR}/ OUTPUT_VARIABLE trees)
set(installed "")
foreach(package ${debian_packages})
    debian_package_facts("${trees}" ${package} facts)
    if(NOT facts_FOUND)
        message(FATAL_ERROR "The Debian package ${package} is neither installed nor unpacked in ${trees}")
    endif()
    list(APPEND installed " ${facts_PACKAGE} (= ${facts_VERSION})")
endforeach()
list(JOIN installed ",\n" depends)
string(APPEND buildinfo "Installed-Build-Depends:\n${depends}\n")
string(APPEND buildinfo "Environment:\n SOURCE_DATE_EPOCH=\"$ENV{SOURCE_DATE_EPOCH}\"\n")
file(WRITE ${PACKAGES_DIR}/${release}.buildinfo "${buildinfo}")

set(checksums_file ${release}-SHA256SUMS)
set(bill_of_materials ${release}.cdx.json)
file(GLOB files LIST_DIRECTORIES false RELATIVE ${PACKAGES_DIR} ${PACKAGES_DIR}/*)
list(REMOVE_ITEM files ${checksums_file} ${bill_of_materials})
list(SORT files)
write_bill_of_materials(${PACKAGES_DIR}/${bill_of_materials} ${PACKAGES_DIR}/${release}.buildinfo "${files}"
                        "${platforms}" ${TREES_DIR})
list(APPEND files ${bill_of_materials})
list(SORT files)
set(checksums "")
foreach(file ${files})
    file(SHA256 ${PACKAGES_DIR}/${file} checksum)
    string(APPEND checksums "${checksum}  ${file}\n")
endforeach()
file(WRITE ${PACKAGES_DIR}/${checksums_file} "${checksums}")
