# The notice file that goes into every package, THIRD-PARTY-NOTICES.txt: it
# names each library whose code the programs hold, as bundled_components.tsv
# says, with its version and license; says what the licenses of the LGPL
# libraries grant and where their source is; says that the programs' own code
# has no license yet, as packaging/copyright says; and then gives each
# library's copyright and license as its Debian package states them, read from
# the installed packages at build time. Run as a script, it writes them:
#
#   cmake -DCOMPONENTS=.../bundled_components.tsv -DOUTPUT=... -DPACKAGE=... -DVERSION=... -DSOURCE_DIR=...
#         -P notices.cmake
include(${CMAKE_CURRENT_LIST_DIR}/bundled_components.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
set(NOTICES_FILE THIRD-PARTY-NOTICES.txt)

# write_notices(components_file output): writes the notices of the programs
# whose bundled_components.tsv is components_file; PACKAGE and VERSION name the
# release, SOURCE_DIR is the top of the tree.
function(write_notices components_file output)
    read_bundled_components(${components_file} component)
    set(release ${PACKAGE}-${VERSION})
    string(CONCAT text
        "${PACKAGE} ${VERSION}: the code of others in its programs\n\n"
        "The programs of this package, kantweg and senkweg, are linked statically: besides\n"
        "their own code they hold code of these libraries, each named with the files the\n"
        "link took from it, its exact Debian version, its license (as an SPDX expression)\n"
        "and the Debian package it came from:\n\n")
    set(lgpl_libraries "")
    set(copyright_files "")
    math(EXPR last "${component_COUNT} - 1")
    foreach(i RANGE ${last})
        string(CONCAT text "${text}"
            "- ${component_${i}_NAME}\n"
            "  version ${component_${i}_UPSTREAM_VERSION} of Debian's ${component_${i}_UPSTREAM}, "
            "license ${component_${i}_LICENSE},\n"
            "  from the Debian package ${component_${i}_PACKAGE} ${component_${i}_PACKAGE_VERSION}\n")
        if(component_${i}_LICENSE MATCHES "LGPL-2\\.1")
            string(REGEX REPLACE " \\(.*$" "" library "${component_${i}_NAME}")
            list(APPEND lgpl_libraries "${library} ${component_${i}_UPSTREAM} ${component_${i}_UPSTREAM_VERSION}")
        endif()
        list(APPEND copyright_files ${component_${i}_COPYRIGHT})
    endforeach()
    list(REMOVE_DUPLICATES lgpl_libraries)

    foreach(library ${lgpl_libraries})
        string(REGEX MATCH "^(.*) ([^ ]+) ([^ ]+)$" _ "${library}")
        set(library_name "${CMAKE_MATCH_1}")
        set(upstream ${CMAKE_MATCH_2})
        set(upstream_version ${CMAKE_MATCH_3})
        debian_source_package(${upstream} ${upstream_version} source)
        string(CONCAT text "${text}\n"
            "The programs are linked with the library\n\n  ${library_name} ${upstream_version}\n\n"
            "which is covered by the GNU Lesser General Public License, version 2.1 or (at\n"
            "your option) any later version; its text follows below. As its section 6 asks,\n"
            "anyone may modify the programs for their own use and reverse engineer them for\n"
            "debugging such modifications. The programs' own source, from which the commands\n"
            "of its README build them and link them again, with a modified library too, is\n"
            "published beside this package in the release, in ${release}.tar.gz.\n")
        if(source_FOUND)
            string(CONCAT text "${text}"
                "The library's corresponding source is published there too: Debian's package of\n"
                "its complete source at exactly the version the programs hold,\n\n  ${source_FILE}\n\n"
                "in ${release}-debian-sources.tar.\n")
        else()
            string(CONCAT text "${text}"
                "Debian's archive no longer publishes its package of the library's source at\n"
                "this version, so the release cannot carry it. Instead, for at least three\n"
                "years from this release, the maintainers named below will give anyone who\n"
                "asks the library's complete corresponding source, Debian's source package\n"
                "${upstream} ${upstream_version}, for no more than the cost of sending it.\n"
                "Debian's snapshot archive, which keeps every version it published, has it too.\n")
        endif()
    endforeach()
    file(READ ${SOURCE_DIR}/packaging/copyright own_copyright)
    string(APPEND text "\nThe programs' own code:\n\n${own_copyright}")

    # Each library's copyright file once, though several of its packages name the
    # same file; one the build unpacked named by its place in its package.
    get_filename_component(tree ${components_file} DIRECTORY)
    unpacked_packages_dir(${tree} unpacked)
    set(seen "")
    foreach(file ${copyright_files})
        file(REAL_PATH ${file} real_file)
        if(real_file IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${real_file})
        file(READ ${file} copyright)
        string(REGEX REPLACE "^${unpacked}/root/" "/" shown ${file})
        string(CONCAT text "${text}\n\n======== Copyright and license, from ${shown}\n\n${copyright}")
    endforeach()
    if(lgpl_libraries)
        file(READ /usr/share/common-licenses/LGPL-2.1 lgpl)
        string(CONCAT text "${text}\n\n======== The GNU Lesser General Public License, version 2.1\n\n${lgpl}")
    endif()
    file(WRITE ${output} "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    write_notices(${COMPONENTS} ${OUTPUT})
endif()
