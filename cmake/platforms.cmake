# Reads the table of platforms, cmake/platforms.json, which has one entry for
# each platform the programs are built for: everything that builds, tests or
# packages the programs of a platform takes its facts from here. It sets PLATFORMS,
# their names in the table's order, and for each field but the name
# platform_<name>_<FIELD> (TITLE for title; a list for an array, TRUE or FALSE for a flag):
#   name        also the name of its configure, build and workflow presets
#   title       how the documents name it
#   toolchain   its toolchain file in cmake/, whose CMAKE_SYSTEM_NAME and
#               CMAKE_SYSTEM_PROCESSOR are the platform's system and processor:
#               a tree builds for the platform of both, and the platform of this
#               machine's (the host's) is the native one, every other is cross-built
#   run         how tests run its programs on another machine than its own: the
#               runner and its options; qemu's static build, which runs in an empty
#               root as the programs do. An option that names a file of the source
#               tree (wasm/run.js, Node's launcher of WASI programs) is given as its path there
#   build_tools the Debian packages that bring its compiler on another machine;
#               on its own, Debian's g++
#   run_tools   the Debian packages that bring its runner
#   c_library   the Debian package of the current C library its programs are
#               linked with, of its Debian architecture, installed through multiarch,
#               or wasi-libc, which is of every architecture;
#               "" where the compiler brings its own (mingw-w64's)
#   unpacked    true where multiarch cannot hold c_library: at an older version than
#               Debian 12's other architectures have, or from another Debian release,
#               as the lock says. It and the packages of recorded that are named with
#               an architecture, "all" too (the kernel headers), are not installed but
#               fetched and unpacked into the build tree when it is cross-built
#               (cmake/debian_c_library.cmake)
#   recorded    the Debian packages besides c_library whose files go into its
#               programs (compiler, binutils, C++ libraries, kernel headers), whose
#               versions the release's record of its build environment names; as
#               on another machine, where they are Debian's cross packages: on its
#               own they are Debian's, whose names lack the cross packages' suffix
#               (g++-12 for g++-12-aarch64-linux-gnu, libgcc-12-dev for libgcc-12-dev-arm64-cross)
#   archive     the platform as the name of its archive says it
#   debian      the Debian architectures whose .deb holds its programs; [] for none
#   rpm         the architecture of its .rpm; "" for none
#   note        if there is one, why the entry is as it is; for its readers only
# A field missing or of the wrong kind stops configure, naming the platform and the field.
#
# Run as a script, it prints the Debian packages of every platform's tools on this machine,
# and on a second line those that builds unpack instead of installing them:
#   cmake -P cmake/platforms.cmake
include(${CMAKE_CURRENT_LIST_DIR}/json_field.cmake)
# read_platform_table(file): sets PLATFORMS and each platform's fields from the table in file.
function(read_platform_table file)
    # Each field but the name, with the JSON type of its value; and those a platform
    # leaves empty where it has no such thing.
    set(fields title:STRING toolchain:STRING run:ARRAY build_tools:ARRAY run_tools:ARRAY c_library:STRING
               unpacked:BOOLEAN recorded:ARRAY archive:STRING debian:ARRAY rpm:STRING)
    set(may_be_empty c_library debian rpm)
    file(READ ${file} table)
    # A configure that read the table is stale when it changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(RELATIVE_PATH where ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ${file})
    string(JSON type ERROR_VARIABLE error TYPE "${table}" platforms)
    if(error)
        message(FATAL_ERROR "${where} is not an object with the field \"platforms\": ${error}")
    elseif(NOT type STREQUAL "ARRAY")
        message(FATAL_ERROR "${where}: \"platforms\" is a JSON ${type}, not an array of the platforms' entries.")
    endif()
    string(JSON count LENGTH "${table}" platforms)
    if(count EQUAL 0)
        message(FATAL_ERROR "${where} has no platform: give \"platforms\" an entry for each.")
    endif()
    set(names "")
    foreach(index RANGE 1 ${count})
        math(EXPR position "${index} - 1")
        string(JSON type TYPE "${table}" platforms ${position})
        if(NOT type STREQUAL "OBJECT")
            message(FATAL_ERROR "${where}: platform number ${index} is a JSON ${type}, not an object of its fields.")
        endif()
        string(JSON entry GET "${table}" platforms ${position})
        json_field(name "${entry}" "${where}, platform number ${index}" name STRING)
        list(FIND names "${name}" earlier)
        if(earlier GREATER_EQUAL 0)
            message(FATAL_ERROR "${where}: two platforms are named ${name}: give each a name of its own.")
        endif()
        list(APPEND names ${name})
        foreach(field_and_type ${fields})
            string(REPLACE ":" ";" field_and_type ${field_and_type})
            list(GET field_and_type 0 field)
            list(GET field_and_type 1 type)
            list(FIND may_be_empty ${field} optional)
            set(empty_allowed "")
            if(optional GREATER_EQUAL 0)
                set(empty_allowed MAY_BE_EMPTY)
            endif()
            json_field(value "${entry}" "${where}, platform ${name}" ${field} ${type} ${empty_allowed})
            string(TOUPPER ${field} variable)
            set(platform_${name}_${variable} "${value}" PARENT_SCOPE)
        endforeach()
    endforeach()
    set(PLATFORMS ${names} PARENT_SCOPE)
endfunction()
read_platform_table(${CMAKE_CURRENT_LIST_DIR}/platforms.json)

# Each platform's system and processor, as its toolchain file names them:
# platform_<name>_SYSTEM and platform_<name>_PROCESSOR.
function(read_platform_system name)
    file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${platform_${name}_TOOLCHAIN} lines REGEX "^set\\(CMAKE_SYSTEM_")
    foreach(field NAME PROCESSOR)
        string(REGEX MATCH "set\\(CMAKE_SYSTEM_${field} ([^)]+)\\)" line "${lines}")
        if(NOT CMAKE_MATCH_1)
            message(FATAL_ERROR "cmake/${platform_${name}_TOOLCHAIN} sets no CMAKE_SYSTEM_${field}")
        endif()
        set(value_${field} ${CMAKE_MATCH_1})
    endforeach()
    set(platform_${name}_SYSTEM ${value_NAME} PARENT_SCOPE)
    set(platform_${name}_PROCESSOR ${value_PROCESSOR} PARENT_SCOPE)
endfunction()
foreach(name ${PLATFORMS})
    read_platform_system(${name})
endforeach()

# choose_platforms(HOST_SYSTEM HOST_PROCESSOR): what a machine of that system and
# processor builds, sets in the caller's scope
#   NATIVE_PLATFORM              the platform of the machine's own system and processor, if the table has it
#   platform_<name>_NATIVE       whether it is that platform, which runs without a runner
#   platform_<name>_TOOLS        the Debian packages to install for its compiler, C library and, if cross-built, runner
#   platform_<name>_DEBIAN_PACKAGES the Debian packages whose files go into its programs
#   platform_<name>_UNPACKED_PACKAGES those of them its build unpacks instead, if any
function(choose_platforms host_system host_processor)
    set(native "")
    foreach(name ${PLATFORMS})
        set(is_native OFF)
        set(tools ${platform_${name}_BUILD_TOOLS} ${platform_${name}_C_LIBRARY} ${platform_${name}_RUN_TOOLS})
        set(recorded ${platform_${name}_RECORDED})
        set(unpacked "")
        if(platform_${name}_UNPACKED)
            set(unpacked ${recorded})
            list(FILTER unpacked INCLUDE REGEX ":")
            list(PREPEND unpacked ${platform_${name}_C_LIBRARY})
            list(REMOVE_ITEM tools ${platform_${name}_C_LIBRARY})
        endif()
        if("${platform_${name}_SYSTEM} ${platform_${name}_PROCESSOR}" STREQUAL "${host_system} ${host_processor}")
            set(is_native ON)
            set(native ${name})
            set(tools g++ ${platform_${name}_C_LIBRARY})
            set(unpacked "")
            list(TRANSFORM recorded REPLACE "^((gcc|g\\+\\+)-[0-9]+)-.+$" "\\1")
            list(TRANSFORM recorded REPLACE "^(.+)-[^-]+-cross$" "\\1")
        endif()
        set(platform_${name}_NATIVE ${is_native} PARENT_SCOPE)
        set(platform_${name}_TOOLS ${tools} PARENT_SCOPE)
        set(platform_${name}_DEBIAN_PACKAGES ${recorded} ${platform_${name}_C_LIBRARY} PARENT_SCOPE)
        set(platform_${name}_UNPACKED_PACKAGES "${unpacked}" PARENT_SCOPE)
    endforeach()
    set(NATIVE_PLATFORM ${native} PARENT_SCOPE)
endfunction()

# platform_packages(name out): the packages the platform's build makes, one kind and name each.
function(platform_packages name out)
    set(packages "archive ${platform_${name}_ARCHIVE}")
    list(TRANSFORM platform_${name}_DEBIAN PREPEND ".deb " OUTPUT_VARIABLE debian)
    list(TRANSFORM platform_${name}_RPM PREPEND ".rpm " OUTPUT_VARIABLE rpm)
    set(${out} ${packages} ${debian} ${rpm} PARENT_SCOPE)
endfunction()

# describe_platform(name out): how this machine builds the platform, and the packages it makes of it.
function(describe_platform name out)
    set(how "cross-built, run by ${platform_${name}_RUN}")
    if(platform_${name}_NATIVE)
        set(how native)
    endif()
    platform_packages(${name} packages)
    list(JOIN how " " how)
    list(JOIN packages ", " packages)
    set(${out} "${name}: ${how}; makes ${packages}" PARENT_SCOPE)
endfunction()

cmake_host_system_information(RESULT host_processor QUERY OS_PLATFORM)
choose_platforms(${CMAKE_HOST_SYSTEM_NAME} ${host_processor})

# find_platform_tools(name): for a platform that is cross-built here, finds its
# compiler, C library, objdump, runner and resource compiler, and sets in the caller's scope
#   platform_<name>_SUFFIX     the suffix of its programs' file names
#   platform_<name>_OBJDUMP    what lists the libraries or imports its programs need (PROGRAM_OBJDUMP
#                              of its toolchain file)
#   platform_<name>_RUNNER     its runner with the runner's options
#   platform_<name>_RC         its resource compiler, which also reads a program's resources back, if it has one
#   platform_<name>_COMPILER   its compiler, if found
#   platform_<name>_COMPILER_TARGET the target its compiler is given (CMAKE_CXX_COMPILER_TARGET), if any
#   platform_<name>_C_LIBRARY_FOUND whether the C library it is linked with is installed
#   platform_<name>_MISSING    the Debian packages it needs when a tool or its C library is missing, else ""
function(find_platform_tools name)
    # The toolchain file only sets variables, which stay in this function.
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${platform_${name}_TOOLCHAIN})
    # Not cached, so that a change of the table or of what is installed shows at the next configure.
    find_program(compiler ${CMAKE_CXX_COMPILER} NO_CACHE)
    find_program(objdump ${PROGRAM_OBJDUMP} NO_CACHE)
    set(runner "")
    foreach(option ${platform_${name}_RUN})
        set(in_tree ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../${option})
        if(runner AND EXISTS ${in_tree})
            cmake_path(NORMAL_PATH in_tree OUTPUT_VARIABLE option)
        endif()
        list(APPEND runner ${option})
    endforeach()
    list(POP_FRONT runner runner_program)
    find_program(runner_path ${runner_program} PATHS /usr/lib/wine NO_CACHE)
    if(CMAKE_RC_COMPILER)
        find_program(resource_compiler ${CMAKE_RC_COMPILER} NO_CACHE)
    endif()
    set(missing "")
    set(c_library_found ON)
    if(platform_${name}_UNPACKED_PACKAGES)
        # Its build fetches them by the release program: apt's index of each
        # one's architecture, in the Debian release the lock takes it from, must know it.
        include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/release_python.cmake)
        set(status 1)
        if(RELEASE_PYTHON)
            execute_process(COMMAND ${RELEASE_PYTHON} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/make_release.py
                                    fetchable ${platform_${name}_UNPACKED_PACKAGES}
                            RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
        endif()
        if(NOT status EQUAL 0)
            set(c_library_found OFF)
        endif()
    elseif(platform_${name}_C_LIBRARY AND NOT EXISTS "${C_LIBRARY_DIR}/libc.a")
        set(c_library_found OFF)
    endif()
    if(NOT compiler OR NOT c_library_found OR NOT objdump OR NOT runner_path
       OR (CMAKE_RC_COMPILER AND NOT resource_compiler))
        set(missing ${platform_${name}_TOOLS})
        if(NOT c_library_found)
            list(APPEND missing ${platform_${name}_UNPACKED_PACKAGES})
        endif()
        list(JOIN missing " " missing)
    endif()
    set(suffix "")
    if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
        set(suffix .exe)
    elseif(CMAKE_SYSTEM_NAME STREQUAL "WASI")
        set(suffix .wasm)
    endif()
    set(platform_${name}_SUFFIX "${suffix}" PARENT_SCOPE)
    set(platform_${name}_COMPILER ${compiler} PARENT_SCOPE)
    set(platform_${name}_COMPILER_TARGET "${CMAKE_CXX_COMPILER_TARGET}" PARENT_SCOPE)
    set(platform_${name}_C_LIBRARY_FOUND ${c_library_found} PARENT_SCOPE)
    set(platform_${name}_OBJDUMP ${objdump} PARENT_SCOPE)
    set(platform_${name}_RUNNER ${runner_path} ${runner} PARENT_SCOPE)
    set(platform_${name}_RC "${resource_compiler}" PARENT_SCOPE)
    set(platform_${name}_MISSING "${missing}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    foreach(kind TOOLS UNPACKED_PACKAGES)
        set(packages "")
        foreach(name ${PLATFORMS})
            list(APPEND packages ${platform_${name}_${kind}})
        endforeach()
        list(REMOVE_DUPLICATES packages)
        list(JOIN packages " " packages)
        execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${packages})
    endforeach()
endif()
