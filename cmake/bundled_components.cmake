# The other people's code inside one platform's programs. Run as a script, it
# finds it from the programs' link maps and writes it to OUTPUT: one line per
# Debian package whose files went into them (crt objects, and archives any
# member of which was taken; installed, or unpacked into the tree by
# cmake/debian_c_library.cmake), with the fields of bundled_component_fields,
# tab-separated:
#   NAME              the library, with the files the link took from that package
#   UPSTREAM          the Debian source of the library's code, and
#   UPSTREAM_VERSION  its exact version
#   LICENSE           the library's SPDX license expression
#   PACKAGE           the Debian package as dpkg names it (arch-qualified where it is multiarch),
#   PACKAGE_VERSION   its version, and
#   SOURCE            its own ${source:Package} and
#   SOURCE_VERSION    ${source:Version}
#   COPYRIGHT         its copyright file
# A package's library, with its name and license, is the entry of
# packaging/libraries.json whose "packages" match it (read_libraries). The
# notices, the Debian package's Built-Using, the RPM package's Provides:
# bundled(), the bill of materials and the archive of Debian sources are all
# made from this file, which read_bundled_components() reads. Every program
# must hold the same libraries; linked_files() is what reads their link maps.
#
#   cmake -DBUILD_DIR=... -DMAPS=a.map;b.map -DOUTPUT=.../bundled_components.tsv -P bundled_components.cmake
cmake_minimum_required(VERSION 3.25)
set(bundled_component_fields NAME UPSTREAM UPSTREAM_VERSION LICENSE PACKAGE PACKAGE_VERSION SOURCE SOURCE_VERSION
    COPYRIGHT)

# read_bundled_components(file prefix): sets in the caller's scope <prefix>_COUNT
# and, for each line i from 0 on, <prefix>_<i>_<field> for every field. Fails,
# naming the file, where it names no library or a line lacks a field: every
# program holds at least its C library.
function(read_bundled_components file prefix)
    file(STRINGS ${file} lines)
    list(LENGTH bundled_component_fields field_count)
    set(index 0)
    foreach(line ${lines})
        string(REPLACE "\t" ";" values "${line}")
        list(LENGTH values value_count)
        if(NOT value_count EQUAL field_count OR "${line}" MATCHES "(^|\t)(\t|$)")
            math(EXPR number "${index} + 1")
            list(JOIN bundled_component_fields " " names)
            message(FATAL_ERROR "${file}:${number} is no component: it needs ${field_count} fields, none empty, "
                                "tab-separated (${names})")
        endif()
        foreach(field value IN ZIP_LISTS bundled_component_fields values)
            set(${prefix}_${index}_${field} "${value}" PARENT_SCOPE)
        endforeach()
        math(EXPR index "${index} + 1")
    endforeach()
    if(index EQUAL 0)
        message(FATAL_ERROR "${file} names no library, though every program holds its C library: build the tree again")
    endif()
    set(${prefix}_COUNT ${index} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
cmake_path(SET LIBRARIES_FILE NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../packaging/libraries.json)

# read_libraries(prefix): reads LIBRARIES_FILE, the libraries a program can
# hold, keyed by the Debian source of their code: sets <prefix>_SOURCES and,
# for each source, <prefix>_<source>_NAME, _LICENSE (an SPDX expression) and
# _PACKAGES, the regular expression of the Debian packages that carry its
# files. A package whose own source is another (a cross or mingw-w64 build of
# it) names the version it was built from in its Built-Using. Fails, saying
# what is wrong, where the table is empty or malformed.
function(read_libraries prefix)
    file(READ ${LIBRARIES_FILE} json)
    string(JSON count ERROR_VARIABLE error LENGTH "${json}" libraries)
    if(error)
        message(FATAL_ERROR "${LIBRARIES_FILE} is not the table of libraries, {\"libraries\": [...]}: ${error}")
    elseif(count EQUAL 0)
        message(FATAL_ERROR "${LIBRARIES_FILE} names no library: it must name every library a program can hold")
    endif()
    set(sources "")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        foreach(key source name license packages)
            string(JSON type ERROR_VARIABLE error TYPE "${json}" libraries ${i} ${key})
            set(value "")
            if(type STREQUAL "STRING")
                string(JSON value GET "${json}" libraries ${i} ${key})
            endif()
            if(value STREQUAL "")
                message(FATAL_ERROR "${LIBRARIES_FILE}: library ${i} of \"libraries\" has no \"${key}\", "
                                    "which must be a string that is not empty")
            endif()
            set(${key} "${value}")
        endforeach()
        if(source IN_LIST sources)
            message(FATAL_ERROR "${LIBRARIES_FILE} names the library of ${source} twice")
        endif()
        list(APPEND sources ${source})
        set(${prefix}_${source}_NAME "${name}" PARENT_SCOPE)
        set(${prefix}_${source}_LICENSE "${license}" PARENT_SCOPE)
        set(${prefix}_${source}_PACKAGES "${packages}" PARENT_SCOPE)
    endforeach()
    set(${prefix}_SOURCES ${sources} PARENT_SCOPE)
endfunction()

# linked_files(tree map out): the files from outside the tree, or from the
# packages unpacked in it, that went into the program whose link map is map,
# each once, by its real path. The map is GNU ld's or, by its first line,
# LLVM lld's (ELF or wasm-ld); one in which no file at all went into the
# program is none of them.
function(linked_files tree map out)
    unpacked_packages_root(${tree} unpacked)
    file(STRINGS ${map} first_line LIMIT_COUNT 1)
    if(first_line MATCHES "^ +(VMA +LMA|Addr +Off) +Size( +Align)? +Out +In +Symbol$")
        # lld names each piece of code or data it took by its input file,
        # ARCHIVE(MEMBER) or OBJECT, then ":(" and the piece's name, at the
        # indentation of the column In, after the numbers; the symbols' lines
        # are indented further.
        set(input "^ *[-0-9a-f]+( +[0-9a-f]+)+         ([^ (]+(\\([^)]*\\))?):\\(")
        set(input_group 2)
    else()
        # A crt object the linker loaded, or an archive of which it took a member.
        set(input "^(LOAD [^ ]+\\.o|[^ (]+\\.a\\()")
        set(input_group 1)
    endif()
    file(STRINGS ${map} lines REGEX "${input}")
    if(NOT lines)
        message(FATAL_ERROR "${map} names no file that went into its program: it is no link map of GNU ld or "
                            "lld, or the link failed")
    endif()
    set(files "")
    foreach(line ${lines})
        # The tree's own objects and archives are named as the link's command
        # line gives them, relative to the folder the generator links in; the
        # libraries the linker found are absolute.
        string(REGEX MATCH "${input}" _ "${line}")
        set(path ${CMAKE_MATCH_${input_group}})
        string(REGEX REPLACE "^LOAD |\\(.*$" "" path "${path}")
        if(NOT IS_ABSOLUTE ${path})
            continue()
        endif()
        file(REAL_PATH ${path} path)
        cmake_path(IS_PREFIX tree ${path} NORMALIZE in_tree)
        cmake_path(IS_PREFIX unpacked ${path} NORMALIZE is_unpacked)
        if(NOT in_tree OR is_unpacked)
            list(APPEND files ${path})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES files)
    set(${out} ${files} PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    return()
endif()

read_libraries(library)
foreach(map ${MAPS})
    linked_files(${BUILD_DIR} ${map} files)
    list(SORT files)
    if(DEFINED first_files AND NOT files STREQUAL first_files)
        message(FATAL_ERROR "${map} links other library files than ${first_map}: the programs of a platform must hold "
                            "the same libraries, since its packages name them once")
    endif()
    set(first_files ${files})
    set(first_map ${map})
endforeach()
if(NOT first_files)
    # Every program holds at least its C library: notices that named nothing would hide it.
    message(FATAL_ERROR "The link maps ${MAPS} show no file from outside the tree in the programs, which hold at "
                        "least their C library: the maps are not the programs' own, or their reader misses it")
endif()

# The Debian package of each file, and the files of each package.
debian_file_owners(${BUILD_DIR} "${first_files}" owners)
set(packages "")
foreach(owner ${owners})
    string(REGEX MATCH "^([^|]+)[|](.*)$" _ "${owner}")
    set(package ${CMAKE_MATCH_1})
    cmake_path(GET CMAKE_MATCH_2 FILENAME file_name)
    list(APPEND packages ${package})
    list(APPEND files_of_${package} ${file_name})
endforeach()
list(REMOVE_DUPLICATES packages)

set(lines "")
foreach(package ${packages})
    list(SORT files_of_${package})
    list(REMOVE_DUPLICATES files_of_${package})
    list(JOIN files_of_${package} ", " file_names)
    set(upstream "")
    foreach(source ${library_SOURCES})
        if(package MATCHES "${library_${source}_PACKAGES}")
            list(APPEND upstream ${source})
        endif()
    endforeach()
    list(LENGTH upstream matches)
    list(JOIN upstream ", " sources)
    if(matches EQUAL 0)
        message(FATAL_ERROR "The programs hold files of ${package} (${file_names}), whose library "
                            "${LIBRARIES_FILE} does not know: the \"packages\" of its entry must match the package")
    elseif(matches GREATER 1)
        message(FATAL_ERROR "The programs hold files of ${package} (${file_names}), which the \"packages\" of "
                            "several libraries of ${LIBRARIES_FILE} match (${sources}): one library's must")
    endif()
    debian_package_facts(${BUILD_DIR} ${package} facts)
    if(NOT facts_FOUND)
        message(FATAL_ERROR "dpkg names ${package} the owner of ${file_names}, but has it not installed")
    endif()
    set(version ${facts_VERSION})
    set(source_package ${facts_SOURCE})
    set(source_version ${facts_SOURCE_VERSION})
    set(built_using "${facts_BUILT_USING}")
    if(source_package STREQUAL upstream)
        set(upstream_version ${source_version})
    elseif(built_using MATCHES "(^|, )${upstream} \\(= ([^)]+)\\)")
        set(upstream_version ${CMAKE_MATCH_2})
    else()
        message(FATAL_ERROR "${package} is built from ${source_package}, and its Built-Using names no ${upstream}")
    endif()
    set(NAME "${library_${upstream}_NAME} (${file_names})")
    set(UPSTREAM ${upstream})
    set(UPSTREAM_VERSION ${upstream_version})
    set(LICENSE ${library_${upstream}_LICENSE})
    set(PACKAGE ${package})
    set(PACKAGE_VERSION ${version})
    set(SOURCE ${source_package})
    set(SOURCE_VERSION ${source_version})
    set(COPYRIGHT ${facts_COPYRIGHT})
    set(values "")
    foreach(field ${bundled_component_fields})
        list(APPEND values "${${field}}")
    endforeach()
    list(JOIN values "\t" line)
    list(APPEND lines "${line}")
endforeach()
list(SORT lines)
list(JOIN lines "\n" text)
file(WRITE ${OUTPUT} "${text}\n")
