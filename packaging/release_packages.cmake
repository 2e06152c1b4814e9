# The packages preset: builds the release for every platform in a tree of its
# own below this one, where each makes its packages in PACKAGES_DIR, which is
# emptied first so that it holds those packages and nothing else.
set(tools aarch64-linux-gnu-g++ x86_64-w64-mingw32-g++-win32 mandoc zip)
set(debian_packages g++-aarch64-linux-gnu g++-mingw-w64-x86-64 mandoc zip)
set(missing_packages "")
foreach(tool debian_package IN ZIP_LISTS tools debian_packages)
    find_program(${tool}_path ${tool} NO_CACHE)
    if(NOT ${tool}_path)
        string(APPEND missing_packages " ${debian_package}")
    endif()
endforeach()
if(missing_packages)
    message(FATAL_ERROR "Making the packages needs Debian's${missing_packages}.")
endif()

include(${PROJECT_SOURCE_DIR}/cmake/platform_builds.cmake)
add_custom_target(empty_packages_dir
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${PACKAGES_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGES_DIR}
    VERBATIM)
set(platforms linux-x86_64 linux-arm64 windows)
set(presets release linux-arm64 windows)
foreach(platform preset IN ZIP_LISTS platforms presets)
    add_platform_build(${platform} ${preset} CACHE_ARGS -DPACKAGES_DIR=${PACKAGES_DIR} TARGETS packages
                       DEPENDS empty_packages_dir)
endforeach()
