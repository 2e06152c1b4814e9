# Included by each toolchain file, which then calls toolchain_platform(its own
# path): sets the CMAKE_SYSTEM_NAME and CMAKE_SYSTEM_PROCESSOR of the platform
# whose entry in the table of platforms names that file, so that the table
# alone says them.
include(${CMAKE_CURRENT_LIST_DIR}/platform_table.cmake)
macro(toolchain_platform toolchain_path)
    get_filename_component(toolchain_file "${toolchain_path}" NAME)
    set(toolchain_found OFF)
    foreach(toolchain_platform ${PLATFORMS})
        if(platform_${toolchain_platform}_TOOLCHAIN STREQUAL toolchain_file)
            set(CMAKE_SYSTEM_NAME ${platform_${toolchain_platform}_SYSTEM})
            set(CMAKE_SYSTEM_PROCESSOR ${platform_${toolchain_platform}_PROCESSOR})
            set(toolchain_found ON)
        endif()
    endforeach()
    if(NOT toolchain_found)
        message(FATAL_ERROR "No platform of cmake/platforms.json has the toolchain file ${toolchain_file}.")
    endif()
endmacro()
