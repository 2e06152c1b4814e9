# Checks a release tree's notices against its programs' link maps: the files
# from outside the tree that the link took (crt objects, and archives a member
# of which it took) are exactly those that bundled_components.tsv names, and
# the notice file names each of its libraries with version, license and Debian
# package, holds each library's copyright file and what packaging/copyright
# says of the programs' own code, and, exactly where a library is under the
# LGPL, what its section 6 grants and the license's text.
#
#   cmake -DTREE=... -DMAPS=a.map;b.map -DSOURCE_DIR=... -P check_notices.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/notices.cmake)

set(failures "")
# expect_found(text part message): part must be in text.
macro(expect_found text part message)
    string(FIND "${text}" "${part}" at)
    if(at EQUAL -1)
        list(APPEND failures "${message}")
    endif()
endmacro()

# The names of the files the link maps took from outside the tree.
set(linked "")
foreach(map ${MAPS})
    linked_files(${TREE} ${map} files)
    foreach(file ${files})
        cmake_path(GET file FILENAME name)
        list(APPEND linked ${name})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES linked)
list(SORT linked)

read_bundled_components(${TREE}/bundled_components.tsv component)
file(READ ${TREE}/${NOTICES_FILE} notices)
set(named "")
set(lgpl FALSE)
math(EXPR last "${component_COUNT} - 1")
foreach(i RANGE ${last})
    string(REGEX MATCH "\\((.*)\\)$" files "${component_${i}_NAME}")
    string(REPLACE ", " ";" files "${CMAKE_MATCH_1}")
    list(APPEND named ${files})
    string(CONCAT entry "- ${component_${i}_NAME}\n"
           "  version ${component_${i}_UPSTREAM_VERSION} of Debian's ${component_${i}_UPSTREAM}, "
           "license ${component_${i}_LICENSE},\n"
           "  from the Debian package ${component_${i}_PACKAGE} ${component_${i}_PACKAGE_VERSION}\n")
    expect_found("${notices}" "${entry}" "the notices do not name ${component_${i}_NAME} as the tree's components do")
    debian_package_facts(${TREE} ${component_${i}_PACKAGE} package)
    file(READ ${package_COPYRIGHT} copyright)
    expect_found("${notices}" "${copyright}" "the notices do not hold ${package_COPYRIGHT}")
    if(component_${i}_LICENSE MATCHES "LGPL-2\\.1")
        set(lgpl TRUE)
    endif()
endforeach()
list(SORT named)
list(JOIN named ", " named_text)
list(JOIN linked ", " linked_text)
if(NOT named_text STREQUAL linked_text)
    list(APPEND failures "the link maps took ${linked_text}, but the components name ${named_text}")
endif()

# The libraries are listed before what the notices say of the programs' own code.
string(FIND "${notices}" "\nThe programs' own code:" own_code_at)
string(SUBSTRING "${notices}" 0 ${own_code_at} library_list)
string(REGEX MATCHALL "\n- " entries "${library_list}")
list(LENGTH entries entry_count)
if(NOT entry_count EQUAL component_COUNT)
    list(APPEND failures "the notices name ${entry_count} libraries, the components ${component_COUNT}")
endif()

file(READ ${SOURCE_DIR}/packaging/copyright own_copyright)
expect_found("${notices}" "${own_copyright}"
             "the notices do not say what packaging/copyright says of the programs' own code")

file(READ /usr/share/common-licenses/LGPL-2.1 lgpl_text)
string(FIND "${notices}" "${lgpl_text}" lgpl_text_at)
string(FIND "${notices}" "anyone may modify the programs for their own use and reverse engineer them for\n\
debugging such modifications" grant_at)
if(lgpl AND (lgpl_text_at EQUAL -1 OR grant_at EQUAL -1))
    list(APPEND failures "the programs hold an LGPL library, and the notices lack the license's text or what it grants")
elseif(NOT lgpl AND NOT (lgpl_text_at EQUAL -1 AND grant_at EQUAL -1))
    list(APPEND failures "the programs hold no LGPL library, and the notices give the LGPL's text or grant")
endif()

if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "${TREE}/${NOTICES_FILE}:\n  ${failures}")
endif()
