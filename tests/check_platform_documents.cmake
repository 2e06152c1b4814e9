# Holds the documents to the table of platforms, cmake/platforms.json, so that
# none of them can name the platforms otherwise than the table does (the README's
# install table and HACKING.md's line of apt's architectures are made from it,
# by cmake/platform_files.cmake):
# - every archive, Debian, RPM or npm package or web release a document names is
#   one a platform makes, whatever version it is named with (documentation_tests
#   hold that to the release);
# - the README names the oldest Node the npm package says it was tested on;
# - the newest changelog entry, which every package carries, names each
#   platform by its title, and no document names a Linux platform by any other.
#   cmake -DSOURCE_DIR=... -DPACKAGE=kantweg-senkweg -DRELEASE_PYTHON=/usr/bin/python3 -P check_platform_documents.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/platforms.cmake)
set(problems "")

# The text with every run of white space one space: a title may wrap.
function(one_line text out)
    string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(titles "")
set(archives "")
set(debian_architectures "")
set(rpm_architectures "")
# The npm package, kantweg-senkweg-VERSION.tgz, and the web release, kantweg-senkweg-VERSION-web.zip,
# where a platform makes them.
set(npm_packages "")
set(web_releases "")
foreach(name ${PLATFORMS})
    list(APPEND titles "${platform_${name}_TITLE}")
    list(APPEND archives ${platform_${name}_ARCHIVE}.${platform_${name}_ARCHIVE_FORMAT})
    list(APPEND debian_architectures ${platform_${name}_DEBIAN})
    list(APPEND rpm_architectures ${platform_${name}_RPM})
    if("npm" IN_LIST platform_${name}_EXTRA_OUTPUTS)
        set(npm_packages tgz)
    endif()
    if("web" IN_LIST platform_${name}_EXTRA_OUTPUTS)
        set(web_releases web.zip)
    endif()
endforeach()

# The titles, longest first, so that none is taken for a part of a longer one.
set(by_length "")
foreach(title ${titles})
    string(LENGTH "${title}" length)
    math(EXPR length "1000 + ${length}")
    list(APPEND by_length "${length}${title}")
endforeach()
list(SORT by_length ORDER DESCENDING)
list(TRANSFORM by_length REPLACE "^[0-9][0-9][0-9][0-9]" "")

# The newest changelog entry, as the release program reads it by python3-debian.
# The older ones tell of their own releases, and stay as they were written.
execute_process(COMMAND ${RELEASE_PYTHON} ${SOURCE_DIR}/packaging/make_release.py changelog-entry
                OUTPUT_VARIABLE newest_entry RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The newest entry of packaging/changelog cannot be read, as the line above says.")
endif()
one_line("${newest_entry}" newest_entry_line)
foreach(title ${titles})
    string(FIND "${newest_entry_line}" "${title}" at)
    if(at LESS 0)
        string(APPEND problems "\n  packaging/changelog's newest entry does not name the platform \"${title}\"")
    endif()
endforeach()

# The documents: the Markdown files at the top and in docs/, and the newest changelog entry.
file(GLOB documents RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.md ${SOURCE_DIR}/docs/*.md)
# Checks each name of a package file the pattern finds in the document: its
# ending (the pattern's group ending_group) must be one of those given.
function(check_named document text pattern kind ending_group)
    string(REGEX MATCHALL "${pattern}" named "${text}")
    foreach(name ${named})
        string(REGEX MATCH "^${pattern}$" _ "${name}")
        if(NOT "${CMAKE_MATCH_${ending_group}}" IN_LIST ARGN)
            string(APPEND problems "\n  ${document} names ${name}, ${kind} of no platform")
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
    check_named(${document} "${text}" "${PACKAGE}-(VERSION|[0-9][0-9.]*(-[0-9]+)?)-([a-z][^ `/]*\\.(tar\\.gz|zip))"
                "an archive" 3 ${archives} ${web_releases})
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
    file(READ ${SOURCE_DIR}/README.md readme)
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

if(problems)
    message(FATAL_ERROR "The documents do not agree with cmake/platforms.json:${problems}")
endif()
list(LENGTH documents document_count)
math(EXPR document_count "${document_count} + 1")
list(LENGTH PLATFORMS count)
message(STATUS "${document_count} documents name the ${count} platforms as cmake/platforms.json does")
