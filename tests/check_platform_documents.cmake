# Holds the documents to the table of platforms, cmake/platforms.json, so that
# none of them can name the platforms otherwise than the table does:
# - the README's install table has a row for each platform, in the table's
#   order: its title, and the file names its archive, Debian and RPM
#   architectures give;
# - every archive, Debian, RPM or npm package a document names is one a platform
#   makes, or the web release;
# - the README names the oldest Node the npm package says it was tested on;
# - the newest changelog entry, which every package carries, names each
#   platform by its title, and no document names a Linux platform by any other;
# - HACKING.md's line that adds apt's architectures adds those of every Debian
#   package of the table named with its architecture, but of those taken from
#   a Debian release the tree asks through its own apt configuration.
#   cmake -DSOURCE_DIR=... -DPACKAGE=kantweg-senkweg -DVERSION=1.0.0 -P check_platform_documents.cmake
cmake_minimum_required(VERSION 3.25)
# The table's reader, for each platform's system: a Windows or WebAssembly archive is a zip.
include(${SOURCE_DIR}/cmake/platforms.cmake)
file(READ ${SOURCE_DIR}/cmake/platforms.json table)
set(problems "")
# The locked packages the release program asks of a Debian release through the tree's own apt configuration.
include(${SOURCE_DIR}/cmake/release_python.cmake)
execute_process(COMMAND ${RELEASE_PYTHON} ${SOURCE_DIR}/packaging/make_release.py locked --other-releases
                OUTPUT_VARIABLE other_releases_packages OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "=[^\n]*(\n|$)" ";" other_releases_packages "${other_releases_packages}")

# The strings of the table's array at the keys given.
function(table_strings out)
    string(JSON length LENGTH "${table}" ${ARGN})
    set(values "")
    if(length GREATER 0)
        math(EXPR last "${length} - 1")
        foreach(i RANGE ${last})
            string(JSON value GET "${table}" ${ARGN} ${i})
            list(APPEND values "${value}")
        endforeach()
    endif()
    set(${out} "${values}" PARENT_SCOPE)
endfunction()

# The text with every run of white space one space: a title may wrap.
function(one_line text out)
    string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(JSON count LENGTH "${table}" platforms)
if(NOT count GREATER 0)
    message(FATAL_ERROR "cmake/platforms.json lists no platform")
endif()
math(EXPR last "${count} - 1")
set(titles "")
set(install_table "")
set(archives "")
set(debian_architectures "")
set(rpm_architectures "")
set(apt_architectures "")
# The npm package, kantweg-senkweg-VERSION.tgz, which the WebAssembly programs make.
set(npm_packages "")
foreach(i RANGE ${last})
    foreach(key name title archive rpm c_library)
        string(JSON ${key} GET "${table}" platforms ${i} ${key})
    endforeach()
    table_strings(debian platforms ${i} debian)
    table_strings(recorded platforms ${i} recorded)
    list(APPEND titles "${title}")
    set(format tar.gz)
    if(platform_${name}_SYSTEM MATCHES "^(Windows|WASI)$")
        set(format zip)
    endif()
    if(platform_${name}_SYSTEM STREQUAL "WASI")
        set(npm_packages tgz)
    endif()
    list(APPEND archives ${archive}.${format})
    list(APPEND debian_architectures ${debian})
    list(APPEND rpm_architectures ${rpm})
    list(TRANSFORM debian REPLACE "^(.+)$" "`${PACKAGE}_VERSION_\\1.deb`")
    list(JOIN debian ", " debian_cell)
    set(rpm_cell "")
    if(rpm)
        set(rpm_cell "`${PACKAGE}-VERSION.${rpm}.rpm`")
    endif()
    set(row "| ${title} | `${PACKAGE}-VERSION-${archive}.${format}` |")
    foreach(cell "${debian_cell}" "${rpm_cell}")
        if(cell)
            string(APPEND row " ${cell} |")
        else()
            string(APPEND row " |")
        endif()
    endforeach()
    string(APPEND install_table "${row}\n")
    foreach(package ${c_library} ${recorded})
        if(package MATCHES ":(.+)$" AND NOT package IN_LIST other_releases_packages)
            list(APPEND apt_architectures ${CMAKE_MATCH_1})
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES apt_architectures)

# The README's install table.
file(READ ${SOURCE_DIR}/README.md readme)
set(header "| Platform | Archive | Debian package | RPM package |\n|---|---|---|---|\n")
string(FIND "${readme}" "${header}" at)
if(at LESS 0)
    string(APPEND problems "\n  README.md has no install table that begins\n${header}")
else()
    string(LENGTH "${header}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${readme}" ${at} -1 rest)
    string(REGEX MATCH "^(\\|[^\n]*\n)*" rows "${rest}")
    if(NOT rows STREQUAL install_table)
        # Indented, so that the message shows the rows as they are.
        string(REGEX REPLACE "([^\n]*)\n" "      \\1\n" shown_rows "${rows}")
        string(REGEX REPLACE "([^\n]*)\n" "      \\1\n" made_rows "${install_table}")
        string(APPEND problems "\n  README.md's install table has the rows\n${shown_rows}"
                               "  where the table makes\n${made_rows}")
    endif()
endif()

# The titles, longest first, so that none is taken for a part of a longer one.
set(by_length "")
foreach(title ${titles})
    string(LENGTH "${title}" length)
    math(EXPR length "1000 + ${length}")
    list(APPEND by_length "${length}${title}")
endforeach()
list(SORT by_length ORDER DESCENDING)
list(TRANSFORM by_length REPLACE "^[0-9][0-9][0-9][0-9]" "")

# The newest changelog entry: its lines up to its maintainer line. The older
# ones tell of their own releases, and stay as they were written.
file(READ ${SOURCE_DIR}/packaging/changelog changelog)
string(FIND "${changelog}" "\n -- " end)
string(SUBSTRING "${changelog}" 0 ${end} newest_entry)
one_line("${newest_entry}" newest_entry_line)
foreach(title ${titles})
    string(FIND "${newest_entry_line}" "${title}" at)
    if(at LESS 0)
        string(APPEND problems "\n  packaging/changelog's newest entry does not name the platform \"${title}\"")
    endif()
endforeach()

# The documents: the Markdown files at the top and in docs/, and the newest changelog entry.
file(GLOB documents RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.md ${SOURCE_DIR}/docs/*.md)
# A package's version as the documents write it: VERSION, or the programs'
# version with a package release, 1.0.0-2.
string(REPLACE "." "\\." version_pattern "${VERSION}-[0-9]+")
# Checks each name of a package file the pattern finds in the document: its
# version part (the pattern's first group) must be the release's and the rest
# (its group ending_group) one of the known endings.
function(check_named document text pattern kind ending_group)
    string(REGEX MATCHALL "${pattern}" named "${text}")
    foreach(name ${named})
        string(REGEX MATCH "^${pattern}$" _ "${name}")
        set(ending "${CMAKE_MATCH_${ending_group}}")
        if(NOT CMAKE_MATCH_1 MATCHES "^(VERSION|${version_pattern})$" OR NOT ending IN_LIST ARGN)
            string(APPEND problems "\n  ${document} names ${name}, ${kind} of no platform of this release")
        endif()
    endforeach()
    set(problems "${problems}" PARENT_SCOPE)
endfunction()
foreach(document ${documents} packaging/changelog)
    if(document STREQUAL "packaging/changelog")
        set(text "${newest_entry}")
    else()
        file(READ ${SOURCE_DIR}/${document} text)
    endif()
    check_named(${document} "${text}" "${PACKAGE}_([^_ `/]+)_([^ `/]+)\\.deb" "a Debian package" 2
                ${debian_architectures})
    check_named(${document} "${text}" "${PACKAGE}-([^ `/]+)\\.([^ `/.]+)\\.rpm" "an RPM package" 2
                ${rpm_architectures})
    # The web release, kantweg-senkweg-VERSION-web.zip, is the browser page of the WebAssembly programs.
    check_named(${document} "${text}" "${PACKAGE}-(VERSION|[0-9][0-9.]*(-[0-9]+)?)-([a-z][^ `/]*\\.(tar\\.gz|zip))"
                "an archive" 3 ${archives} web.zip)
    check_named(${document} "${text}" "${PACKAGE}-([^ `/]+)\\.(tgz)" "an npm package" 2 ${npm_packages})
    one_line("${text}" text)
    foreach(title ${by_length})
        string(REPLACE "${title}" "" text "${text}")
    endforeach()
    string(REGEX MATCHALL "Linux on [^ ,;:.)|`]+" others "${text}")
    foreach(other ${others})
        string(APPEND problems "\n  ${document} names a platform \"${other} ...\" by no title of the table")
    endforeach()
endforeach()

# The oldest Node the npm package was tested on, as its engines field says, is the one the README names.
if(npm_packages)
    file(READ ${SOURCE_DIR}/packaging/npm-package.json npm_facts)
    string(JSON oldest_node GET "${npm_facts}" engines node)
    string(REGEX REPLACE "^>=" "" oldest_node "${oldest_node}")
    one_line("${readme}" readme_line)
    string(FIND "${readme_line}" "Node ${oldest_node} or later" at)
    if(at LESS 0)
        string(APPEND problems "\n  README.md does not say \"Node ${oldest_node} or later\", as the npm package's "
                               "engines in packaging/npm-package.json do")
    endif()
endif()

# HACKING.md's line that makes apt know each architecture the platforms take Debian packages of.
file(READ ${SOURCE_DIR}/HACKING.md hacking)
list(JOIN apt_architectures " " wanted)
set(line "for architecture in ${wanted}; do sudo dpkg --add-architecture")
string(REGEX MATCH "for architecture in [a-z0-9 ]+; do sudo dpkg --add-architecture" shown "${hacking}")
if(NOT shown STREQUAL line)
    string(APPEND problems "\n  HACKING.md shows \"${shown}\" where the table's packages need \"${line}\"")
endif()

if(problems)
    message(FATAL_ERROR "The documents do not agree with cmake/platforms.json:${problems}")
endif()
list(LENGTH documents document_count)
math(EXPR document_count "${document_count} + 1")
message(STATUS "${document_count} documents name the ${count} platforms as cmake/platforms.json does")
