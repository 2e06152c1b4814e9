# Fails unless the C library a program was linked with, as its link map shows
# it, is of the newest version Debian 12 offers of PACKAGE (libc6-dev:ARCH),
# apt's candidate, including its security updates; installed, or unpacked
# into the program's tree TREE.
#   cmake -DPLATFORM=linux-arm64 -DPACKAGE=libc6-dev:arm64 -DTREE=... -DMAP=kantweg.map -P check_c_library.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/bundled_components.cmake)

linked_files(${TREE} ${MAP} files)
set(library "")
foreach(file ${files})
    cmake_path(GET file FILENAME name)
    if(name STREQUAL "libc.a")
        set(library ${file})
    endif()
endforeach()
if(NOT library)
    message(FATAL_ERROR "${MAP} names no C library: the link took no member of a libc.a")
endif()
debian_file_owners(${TREE} ${library} owner)
string(REGEX REPLACE "[|].*$" "" owner "${owner}")
debian_package_facts(${TREE} ${owner} facts)
set(used ${facts_VERSION})
apt_index_record(${PACKAGE} offered)
set(offered ${offered_VERSION})
if(NOT offered_FOUND)
    message(FATAL_ERROR "${PLATFORM}: apt knows no ${PACKAGE}: its architecture needs dpkg --add-architecture and apt-get update")
endif()
execute_process(COMMAND dpkg --compare-versions ${used} ge ${offered} RESULT_VARIABLE older)
if(NOT older EQUAL 0 OR NOT owner STREQUAL PACKAGE)
    message(FATAL_ERROR "${PLATFORM}: the programs embed the C library of ${owner} ${used} (${library}), "
                        "but Debian 12 offers ${PACKAGE} ${offered}")
endif()
message(STATUS "${PLATFORM}: linked with ${library} of ${owner} ${used}, the newest Debian 12 offers")
