# Holds BUILDING.md's table of what a packager's build installs to the list
# that the packager's build check holds such an install to
# (tests/release/check-packager-build.sh): the same files below the prefix,
# each with the same mode.
#   cmake -DSOURCE_DIR=... -P check_installed_files_document.cmake
cmake_minimum_required(VERSION 3.25)

# Each installed file as "PATH MODE", the path below the prefix, the mode in octal.
file(STRINGS ${SOURCE_DIR}/tests/release/check-packager-build.sh checked_lines REGEX "^-[-rwx]+ \\./usr/")
set(permissions r w x)
set(values 4 2 1)
set(checked "")
foreach(line ${checked_lines})
    string(REGEX MATCH "^-([-rwx]+) \\./usr/([^\"]+)" _ "${line}")
    set(path ${CMAKE_MATCH_2})
    string(REGEX MATCHALL "..." triplets "${CMAKE_MATCH_1}")
    set(mode "")
    foreach(triplet ${triplets})
        set(digit 0)
        foreach(permission value IN ZIP_LISTS permissions values)
            string(FIND "${triplet}" ${permission} at)
            if(at GREATER_EQUAL 0)
                math(EXPR digit "${digit} + ${value}")
            endif()
        endforeach()
        string(APPEND mode ${digit})
    endforeach()
    list(APPEND checked "${path} ${mode}")
endforeach()
if(NOT checked)
    message(FATAL_ERROR "tests/release/check-packager-build.sh lists no installed file below ./usr/")
endif()

file(READ ${SOURCE_DIR}/BUILDING.md building)
string(REGEX MATCHALL "\n\\| `[^`]+` \\| [0-7]+ \\|" rows "${building}")
set(documented "")
foreach(row ${rows})
    string(REGEX MATCH "`([^`]+)` \\| ([0-7]+)" _ "${row}")
    list(APPEND documented "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
endforeach()

list(SORT checked)
list(SORT documented)
if(NOT documented STREQUAL checked)
    list(JOIN checked "\n  " checked)
    list(JOIN documented "\n  " documented)
    message(FATAL_ERROR "BUILDING.md's table of installed files lists\n  ${documented}\n"
                        "where tests/release/check-packager-build.sh checks an install for\n  ${checked}")
endif()
list(LENGTH checked count)
message(STATUS "BUILDING.md lists the ${count} files a packager's build installs, with their modes")
