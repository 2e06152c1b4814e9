# Fails unless the C library a program was linked with, as its link map shows
# it, is of PACKAGE (libc6-dev:ARCH) at the version that
# packaging/debian-packages.lock.json locks, which a release holds; installed,
# or unpacked into the program's tree TREE.
#   cmake -DPLATFORM=linux-arm64 -DPACKAGE=libc6-dev:arm64 -DTREE=... -DMAP=kantweg.map -P check_c_library.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/bundled_components.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/debian_lock.cmake)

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
locked_debian_package(${PACKAGE} locked)
if(NOT locked_FOUND)
    message(FATAL_ERROR "${PLATFORM}: packaging/debian-packages.lock.json does not lock ${PACKAGE}: "
                        "${debian_update_lock_command} --add ${PACKAGE}")
endif()
if(NOT owner STREQUAL PACKAGE OR NOT used STREQUAL locked_VERSION)
    message(FATAL_ERROR "${PLATFORM}: the programs embed the C library of ${owner} ${used} (${library}), "
                        "but the release locks ${PACKAGE} ${locked_VERSION}")
endif()
message(STATUS "${PLATFORM}: linked with ${library} of ${owner} ${used}, the version the release locks")
