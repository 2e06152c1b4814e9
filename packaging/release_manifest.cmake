# Writes beside a release's packages in PACKAGES_DIR the two files that let
# anyone check them: PACKAGE-VERSION.buildinfo, the build environment that made
# them, in the manner of Debian's .buildinfo files, with the exact version of
# each of the Debian packages DEBIAN_PACKAGES (comma-separated) whose files go
# into the packages or shape their bytes; and PACKAGE-VERSION-SHA256SUMS, the
# checksums of every file there in the format of sha256sum.
#
#   cmake -DPACKAGES_DIR=... -DSOURCE_DIR=... -DPACKAGE=... -DVERSION=... -DDEBIAN_PACKAGES=a,b,...
#         -P release_manifest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)

function(query output)
    execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${output} "${text}" PARENT_SCOPE)
endfunction()

set(release ${PACKAGE}-${VERSION})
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
# Named as dpkg names them: a package of several architectures with its own, such as libc6-dev:arm64.
query(installed dpkg-query -W "-f=\${db:Status-Status} \${binary:Package} (= \${Version})\n" ${debian_packages})
string(REPLACE "\n" ";" installed "${installed}")
list(FILTER installed INCLUDE REGEX "^installed ")
list(TRANSFORM installed REPLACE "^installed " " ")
list(LENGTH debian_packages wanted)
list(LENGTH installed found)
if(NOT found EQUAL wanted)
    message(FATAL_ERROR "Some of these Debian packages are not installed: ${debian_packages}")
endif()
list(JOIN installed ",\n" depends)
string(APPEND buildinfo "Installed-Build-Depends:\n${depends}\n")
string(APPEND buildinfo "Environment:\n SOURCE_DATE_EPOCH=\"$ENV{SOURCE_DATE_EPOCH}\"\n")
file(WRITE ${PACKAGES_DIR}/${release}.buildinfo "${buildinfo}")

set(checksums_file ${release}-SHA256SUMS)
file(GLOB files LIST_DIRECTORIES false RELATIVE ${PACKAGES_DIR} ${PACKAGES_DIR}/*)
list(REMOVE_ITEM files ${checksums_file})
list(SORT files)
set(checksums "")
foreach(file ${files})
    file(SHA256 ${PACKAGES_DIR}/${file} checksum)
    string(APPEND checksums "${checksum}  ${file}\n")
endforeach()
file(WRITE ${PACKAGES_DIR}/${checksums_file} "${checksums}")
