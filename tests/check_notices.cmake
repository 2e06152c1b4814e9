# Checks a release tree's notices against its programs' link maps, the table
# of libraries and dpkg: the files from outside the tree that the link took
# (crt objects, and archives a member of which it took) are exactly those that
# bundled_components.tsv names; each of its libraries is the table's entry for
# the package, at dpkg's version; the notice file names each with version,
# license and Debian package, holds each library's copyright file and what
# packaging/copyright says of the programs' own code, and, exactly where a
# library is under the LGPL, what its section 6 grants, where its source is and
# the license's text. What the notices say of a library is their template's
# part for it, filled in with the tree's facts.
#
#   cmake -DTREE=... -DMAPS=a.map;b.map -DSOURCE_DIR=... -DPACKAGE=... -DVERSION=... -P check_notices.cmake
# (PACKAGE and VERSION, the release's.)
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

# count_part(name text out): how often text holds the template's part name,
# whatever facts it was filled in with (each on one line).
function(count_part name text out)
    notices_template_part(${name} part)
    string(REGEX REPLACE "[][\\.*+?^$()|]" "\\\\\\0" pattern "${part}")
    string(REGEX REPLACE "@[A-Za-z_]+@" "[^\n]*" pattern "${pattern}")
    # Each match is marked by a character the notices lack, and the marks counted.
    string(ASCII 1 mark)
    string(REGEX REPLACE "${pattern}" "${mark}" marked "${text}")
    string(REGEX REPLACE "[^${mark}]" "" marked "${marked}")
    string(LENGTH "${marked}" count)
    set(${out} ${count} PARENT_SCOPE)
endfunction()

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

read_libraries(library)
read_bundled_components(${TREE}/bundled_components.tsv component)
file(READ ${TREE}/${NOTICES_FILE} notices)
set(named "")
set(lgpl_libraries "")
math(EXPR last "${component_COUNT} - 1")
foreach(i RANGE ${last})
    set(package ${component_${i}_PACKAGE})
    set(upstream ${component_${i}_UPSTREAM})
    # The library of the table whose packages the package is of, with the files the link took from it.
    if(NOT upstream IN_LIST library_SOURCES)
        list(APPEND failures "${package} is of ${upstream}, which ${LIBRARIES_FILE} does not name")
        continue()
    endif()
    string(LENGTH "${library_${upstream}_NAME} (" length)
    string(SUBSTRING "${component_${i}_NAME}" 0 ${length} name)
    if(NOT name STREQUAL "${library_${upstream}_NAME} (" OR NOT component_${i}_NAME MATCHES "\\(([^()]+)\\)$")
        list(APPEND failures "${package} is named ${component_${i}_NAME}, not ${library_${upstream}_NAME} with "
                             "the files the link took from it")
    else()
        string(REPLACE ", " ";" files "${CMAKE_MATCH_1}")
        list(APPEND named ${files})
    endif()
    if(NOT component_${i}_LICENSE STREQUAL library_${upstream}_LICENSE)
        list(APPEND failures "${package} is under ${component_${i}_LICENSE}, but ${upstream} under "
                             "${library_${upstream}_LICENSE}")
    endif()
    if(NOT package MATCHES "${library_${upstream}_PACKAGES}")
        list(APPEND failures "${package} is none of the packages of ${upstream}")
    endif()
    # As dpkg knows the package, installed or in the tree's root.
    debian_package_facts(${TREE} ${package} facts)
    if(NOT facts_FOUND)
        list(APPEND failures "dpkg knows no ${package}")
        continue()
    endif()
    foreach(field VERSION SOURCE SOURCE_VERSION COPYRIGHT)
        set(component_field ${field})
        if(field STREQUAL "VERSION")
            set(component_field PACKAGE_VERSION)
        endif()
        if(NOT component_${i}_${component_field} STREQUAL facts_${field})
            list(APPEND failures "${package} has the ${component_field} ${component_${i}_${component_field}}, "
                                 "but dpkg says ${facts_${field}}")
        endif()
    endforeach()

    component_notices_part(library component_${i} entry)
    expect_found("${notices}" "${entry}" "the notices do not name ${component_${i}_NAME} as the tree's components do")
    file(READ ${facts_COPYRIGHT} copyright)
    expect_found("${notices}" "${copyright}" "the notices do not hold ${facts_COPYRIGHT}")
    is_lgpl_component(component_${i} lgpl)
    if(lgpl)
        lgpl_library_notices_part(component_${i} ${PACKAGE}-${VERSION} grant)
        expect_found("${notices}" "${grant}" "the notices lack what the LGPL grants for ${component_${i}_NAME} "
                                             "and where its source is")
        list(APPEND lgpl_libraries ${upstream}=${component_${i}_UPSTREAM_VERSION})
    endif()
endforeach()
list(SORT named)
list(JOIN named ", " named_text)
list(JOIN linked ", " linked_text)
if(NOT named_text STREQUAL linked_text)
    list(APPEND failures "the link maps took ${linked_text}, but the components name ${named_text}")
endif()

# No library but the components', and the LGPL's grant and text exactly where one is inside.
list(REMOVE_DUPLICATES lgpl_libraries)
list(LENGTH lgpl_libraries lgpl_count)
count_part(library "${notices}" entry_count)
if(NOT entry_count EQUAL component_COUNT)
    list(APPEND failures "the notices name ${entry_count} libraries, the components ${component_COUNT}")
endif()
count_part(lgpl_library "${notices}" grant_count)
if(NOT grant_count EQUAL lgpl_count)
    list(APPEND failures "the notices say what the LGPL grants ${grant_count} times, for ${lgpl_count} LGPL libraries")
endif()
file(READ ${NOTICES_LGPL_TEXT} lgpl_text)
string(FIND "${notices}" "${lgpl_text}" lgpl_text_at)
count_part(lgpl_heading "${notices}" lgpl_heading_count)
if(lgpl_libraries AND (lgpl_text_at EQUAL -1 OR NOT lgpl_heading_count EQUAL 1))
    list(APPEND failures "the programs hold an LGPL library, and the notices lack the license's text")
elseif(NOT lgpl_libraries AND NOT (lgpl_text_at EQUAL -1 AND lgpl_heading_count EQUAL 0))
    list(APPEND failures "the programs hold no LGPL library, and the notices give the LGPL's text")
endif()

file(READ ${SOURCE_DIR}/packaging/copyright own_copyright)
expect_found("${notices}" "${own_copyright}"
             "the notices do not say what packaging/copyright says of the programs' own code")

if(failures)
    list(JOIN failures "\n  " failures)
    message(FATAL_ERROR "${TREE}/${NOTICES_FILE}:\n  ${failures}")
endif()
