# Included by each toolchain file: sets the CMAKE_SYSTEM_NAME and
# CMAKE_SYSTEM_PROCESSOR of the platform whose entry in the table of platforms
# names that file, so that the table alone says them.
include(${CMAKE_CURRENT_LIST_DIR}/platform_table.cmake)
cmake_path(GET CMAKE_PARENT_LIST_FILE FILENAME toolchain_file)
foreach(toolchain_platform ${PLATFORMS})
    if(platform_${toolchain_platform}_TOOLCHAIN STREQUAL toolchain_file)
        set(CMAKE_SYSTEM_NAME ${platform_${toolchain_platform}_SYSTEM})
        set(CMAKE_SYSTEM_PROCESSOR ${platform_${toolchain_platform}_PROCESSOR})
    endif()
endforeach()
if(NOT CMAKE_SYSTEM_NAME)
    message(FATAL_ERROR "No platform of cmake/platforms.json has the toolchain file ${toolchain_file}.")
endif()
