# The notice file that goes into every package, THIRD-PARTY-NOTICES.txt: it
# names each library whose code the programs hold, as bundled_components.tsv
# says, with its version and license; says what the licenses of the LGPL
# libraries grant and where their source is; says that the programs' own code
# has no license yet, as packaging/copyright says; and then gives each
# library's copyright and license as its Debian package states them, read from
# the installed packages at build time. Its text is the template
# packaging/THIRD-PARTY-NOTICES.txt.in. Run as a script, it writes them:
#
#   cmake -DCOMPONENTS=.../bundled_components.tsv -DOUTPUT=... -DPACKAGE=... -DVERSION=... -DSOURCE_DIR=...
#         -P notices.cmake
include(${CMAKE_CURRENT_LIST_DIR}/bundled_components.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian_lock.cmake)
set(NOTICES_FILE THIRD-PARTY-NOTICES.txt)
cmake_path(SET NOTICES_TEMPLATE NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../packaging/${NOTICES_FILE}.in)
set(NOTICES_LGPL_TEXT /usr/share/common-licenses/LGPL-2.1)

# notices_template_part(name out): the text of the template's part name as it
# stands there, from the line after "#### name" to the next line that begins
# with "####", its @FACT@s not filled in.
function(notices_template_part name out)
    file(READ ${NOTICES_TEMPLATE} template)
    set(marker "\n#### ${name}\n")
    string(FIND "${template}" "${marker}" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "${NOTICES_TEMPLATE} has no part ${name}: no line \"#### ${name}\"")
    endif()
    string(LENGTH "${marker}" length)
    math(EXPR start "${start} + ${length}")
    string(SUBSTRING "${template}" ${start} -1 part)
    string(FIND "\n${part}" "\n####" end)
    if(end EQUAL -1)
        message(FATAL_ERROR "${NOTICES_TEMPLATE}: no line that begins with #### ends its part ${name}")
    endif()
    string(SUBSTRING "${part}" 0 ${end} part)
    set(${out} "${part}" PARENT_SCOPE)
endfunction()

# notices_part(name out): the template's part name with its @FACT@s filled in
# from the caller's variables of those names.
function(notices_part name out)
    notices_template_part(${name} part)
    string(CONFIGURE "${part}" part @ONLY)
    set(${out} "${part}" PARENT_SCOPE)
endfunction()

# component_notices_part(name prefix out): the template's part name filled in
# with the fields of a component read by read_bundled_components, the
# variables <prefix>_<field>.
function(component_notices_part name prefix out)
    foreach(field ${bundled_component_fields})
        set(${field} "${${prefix}_${field}}")
    endforeach()
    notices_part(${name} part)
    set(${out} "${part}" PARENT_SCOPE)
endfunction()

# lgpl_library_notices_part(prefix release out): what the notices of the
# release (PACKAGE-VERSION) say of a component under the LGPL: what its
# license grants, and where its source is.
function(lgpl_library_notices_part prefix release out)
    set(RELEASE ${release})
    string(REGEX REPLACE " \\(.*$" "" LIBRARY "${${prefix}_NAME}")
    component_notices_part(lgpl_library ${prefix} part)
    # Asked of the Debian release the library's package is locked from.
    locked_debian_package(${${prefix}_PACKAGE} locked)
    debian_source_package(${${prefix}_UPSTREAM} ${${prefix}_UPSTREAM_VERSION} source "${locked_DEBIAN}")
    set(SOURCE_FILE ${source_FILE})
    if(source_FOUND)
        component_notices_part(lgpl_source_published ${prefix} source_part)
    else()
        component_notices_part(lgpl_source_offered ${prefix} source_part)
    endif()
    set(${out} "${part}${source_part}" PARENT_SCOPE)
endfunction()

# is_lgpl_component(prefix out): whether a component is under the LGPL, version 2.1.
function(is_lgpl_component prefix out)
    set(lgpl FALSE)
    if(${prefix}_LICENSE MATCHES "LGPL-2\\.1")
        set(lgpl TRUE)
    endif()
    set(${out} ${lgpl} PARENT_SCOPE)
endfunction()

# write_notices(components_file output): writes the notices of the programs
# whose bundled_components.tsv is components_file; PACKAGE and VERSION name the
# release, SOURCE_DIR is the top of the tree.
function(write_notices components_file output)
    read_bundled_components(${components_file} component)
    if(component_COUNT EQUAL 0)
        message(FATAL_ERROR "${components_file} names no library, though the programs hold at least their C "
                            "library: notices of it would name none")
    endif()
    set(LIBRARIES "")
    set(LGPL_LIBRARIES "")
    set(lgpl_libraries "")
    set(copyright_files "")
    math(EXPR last "${component_COUNT} - 1")
    foreach(i RANGE ${last})
        component_notices_part(library component_${i} entry)
        string(APPEND LIBRARIES "${entry}")
        # Each LGPL library once, though several of its packages are inside.
        is_lgpl_component(component_${i} lgpl)
        set(library ${component_${i}_UPSTREAM}=${component_${i}_UPSTREAM_VERSION})
        if(lgpl AND NOT library IN_LIST lgpl_libraries)
            list(APPEND lgpl_libraries ${library})
            lgpl_library_notices_part(component_${i} ${PACKAGE}-${VERSION} part)
            string(APPEND LGPL_LIBRARIES "${part}")
        endif()
        list(APPEND copyright_files ${component_${i}_COPYRIGHT})
    endforeach()
    notices_part(page text)
    file(READ ${SOURCE_DIR}/packaging/copyright own_copyright)
    string(APPEND text "${own_copyright}")

    # Each library's copyright file once, though several of its packages name the
    # same file; one the build unpacked named by its place in its package.
    get_filename_component(tree ${components_file} DIRECTORY)
    unpacked_packages_root(${tree} unpacked)
    set(seen "")
    foreach(file ${copyright_files})
        file(REAL_PATH ${file} real_file)
        if(real_file IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${real_file})
        file(READ ${file} copyright)
        set(COPYRIGHT_FILE ${file})
        cmake_path(IS_PREFIX unpacked ${file} NORMALIZE is_unpacked)
        if(is_unpacked)
            cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${unpacked} OUTPUT_VARIABLE COPYRIGHT_FILE)
            set(COPYRIGHT_FILE /${COPYRIGHT_FILE})
        endif()
        notices_part(copyright_heading heading)
        string(APPEND text "${heading}${copyright}")
    endforeach()
    if(lgpl_libraries)
        file(READ ${NOTICES_LGPL_TEXT} lgpl)
        notices_part(lgpl_heading heading)
        string(APPEND text "${heading}${lgpl}")
    endif()
    file(WRITE ${output} "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    write_notices(${COMPONENTS} ${OUTPUT})
endif()
