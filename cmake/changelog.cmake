# Reads the date of the newest entry of packaging/changelog, which dates the
# manual pages (the release program reads the rest of it).
#
# read_newest_changelog_entry(SOURCE_DIR PACKAGE VERSION) fails unless that entry is
# of VERSION, the programs' own, with a package release (1.0.0-1, 1.0.0-2: the
# release program checks how it counts), and sets in the caller's scope
#   changelog_iso_date   its day as a manual page is dated, "2026-12-16"
function(read_newest_changelog_entry source_dir package version)
    file(STRINGS ${source_dir}/packaging/changelog changelog)
    list(GET changelog 0 latest_entry)
    string(REPLACE "." "\\." version_pattern ${version})
    if(NOT latest_entry MATCHES "^${package} \\(${version_pattern}-[0-9]+\\) ")
        message(FATAL_ERROR "packaging/changelog must begin with an entry for version ${version}-N, "
                            "the programs' version with the package release N")
    endif()
    set(date "")
    foreach(line ${changelog})
        if(line MATCHES "^ -- .*  (.*)$")
            set(date ${CMAKE_MATCH_1})
            break()
        endif()
    endforeach()
    if(NOT date MATCHES "^[A-Za-z]+, ([0-9]+) ([A-Za-z]+) ([0-9]+) ")
        message(FATAL_ERROR "packaging/changelog's newest entry has no date as Debian writes it: '${date}'")
    endif()
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month_index)
    if(month_index LESS 0)
        message(FATAL_ERROR "packaging/changelog's newest entry is dated in no month: '${date}'")
    endif()
    math(EXPR month "${month_index} + 1")
    foreach(number day month)
        string(LENGTH ${${number}} digits)
        if(digits EQUAL 1)
            string(PREPEND ${number} 0)
        endif()
    endforeach()
    set(changelog_iso_date ${year}-${month}-${day} PARENT_SCOPE)
endfunction()
