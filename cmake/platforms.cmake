# The platforms the programs are built for, from the table of platforms
# (cmake/platform_table.cmake reads it), and what this machine makes of each:
# which is native, which cross-built, with which tools. Which Debian packages
# each takes the release program knows (packaging/release/debian_packages.py),
# and says where the build asks.
include(${CMAKE_CURRENT_LIST_DIR}/platform_table.cmake)

# choose_platforms(HOST_SYSTEM HOST_PROCESSOR): what a machine of that system and
# processor builds, sets in the caller's scope
#   NATIVE_PLATFORM              the platform of the machine's own system and processor, if the table has it
#   platform_<name>_NATIVE       whether it is that platform, which runs without a runner
function(choose_platforms host_system host_processor)
    set(native "")
    foreach(name ${PLATFORMS})
        set(is_native OFF)
        if("${platform_${name}_SYSTEM} ${platform_${name}_PROCESSOR}" STREQUAL "${host_system} ${host_processor}")
            set(is_native ON)
            set(native ${name})
        endif()
        set(platform_${name}_NATIVE ${is_native} PARENT_SCOPE)
    endforeach()
    set(NATIVE_PLATFORM "${native}" PARENT_SCOPE)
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

# In a build tree, TREE_PLATFORM: the platform it builds for, the one of the system and
# processor its toolchain file sets, or this machine's; "" where the table has none of them.
set(TREE_PLATFORM "")
foreach(name ${PLATFORMS})
    if(NOT CMAKE_SCRIPT_MODE_FILE AND platform_${name}_SYSTEM STREQUAL CMAKE_SYSTEM_NAME
       AND platform_${name}_PROCESSOR STREQUAL CMAKE_SYSTEM_PROCESSOR)
        set(TREE_PLATFORM ${name})
    endif()
endforeach()

# find_platform_tools(name): for a platform that is cross-built here, finds its
# compiler, C library, objdump, runner and resource compiler, and sets in the caller's scope
#   platform_<name>_OBJDUMP    what lists the libraries or imports its programs need (PROGRAM_OBJDUMP
#                              of its toolchain file)
#   platform_<name>_RUNNER     its runner with the runner's options
#   platform_<name>_RC         its resource compiler, which also reads a program's resources back, if it has one
#   platform_<name>_COMPILER   its compiler, if found
#   platform_<name>_COMPILER_TARGET the target its compiler is given (CMAKE_CXX_COMPILER_TARGET), if any
#   platform_<name>_MISSING    where a tool or its C library is missing, what it needs, as the release program
#                              says it: the Debian packages with the apt step that installs them; else ""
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
    set(found ON)
    if(NOT compiler OR NOT objdump OR NOT runner_path OR (CMAKE_RC_COMPILER AND NOT resource_compiler)
       OR (platform_${name}_C_LIBRARY AND NOT platform_${name}_UNPACKED AND NOT EXISTS "${C_LIBRARY_DIR}/libc.a"))
        set(found OFF)
    endif()
    # The release program names the Debian packages missing; and where the build
    # unpacks the C library, it says whether apt's index serves it.
    set(missing "")
    if(NOT found OR platform_${name}_UNPACKED)
        include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/release_python.cmake)
        if(RELEASE_PYTHON)
            execute_process(COMMAND ${RELEASE_PYTHON} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../packaging/make_release.py
                                    missing-tools --platforms ${name}
                            OUTPUT_VARIABLE missing OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
            if(NOT status EQUAL 0)
                set(missing "its tools, whose Debian packages the release program could not name, as it says above")
            endif()
        elseif(platform_${name}_UNPACKED)
            set(missing "Debian's python3-debian and python3-apt, by which its build fetches its C library")
        endif()
        if(missing STREQUAL "" AND NOT found)
            string(CONCAT missing "its compiler, C library, objdump and runner (${CMAKE_CXX_COMPILER}, "
                                  "${C_LIBRARY_DIR}/libc.a, ${PROGRAM_OBJDUMP}, ${runner_program}), "
                                  "which this build does not find")
        endif()
    endif()
    set(platform_${name}_COMPILER ${compiler} PARENT_SCOPE)
    set(platform_${name}_COMPILER_TARGET "${CMAKE_CXX_COMPILER_TARGET}" PARENT_SCOPE)
    set(platform_${name}_OBJDUMP ${objdump} PARENT_SCOPE)
    set(platform_${name}_RUNNER ${runner_path} ${runner} PARENT_SCOPE)
    set(platform_${name}_RC "${resource_compiler}" PARENT_SCOPE)
    set(platform_${name}_MISSING "${missing}" PARENT_SCOPE)
endfunction()
