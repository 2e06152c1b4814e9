# The packages preset: builds the release for every platform in a tree of its
# own below this one, where each makes its packages in PACKAGES_DIR, which is
# emptied first so that it holds those packages and nothing else, and then
# the release's record of its build environment and its checksums.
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
# The Debian packages whose files go into each platform's programs: its
# compiler, binutils, C and C++ libraries and the headers they include.
set(linux-x86_64_toolchain g++-12 gcc-12 binutils-x86-64-linux-gnu libbinutils libstdc++-12-dev libgcc-12-dev
                           libc6-dev linux-libc-dev)
set(linux-arm64_toolchain g++-12-aarch64-linux-gnu gcc-12-aarch64-linux-gnu binutils-aarch64-linux-gnu
                          libstdc++-12-dev-arm64-cross libgcc-12-dev-arm64-cross libc6-dev-arm64-cross
                          linux-libc-dev-arm64-cross)
set(windows_toolchain g++-mingw-w64-x86-64-win32 gcc-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
                      mingw-w64-x86-64-dev mingw-w64-common)
# And those that write the package files: cmake installs, dpkg-deb packs with liblzma, mandoc renders HTML.
set(recorded_packages cmake dpkg liblzma5 tar gzip zip mandoc)

foreach(platform preset IN ZIP_LISTS platforms presets)
    add_platform_build(${platform} ${preset} CACHE_ARGS -DPACKAGES_DIR=${PACKAGES_DIR} TARGETS packages
                       DEPENDS empty_packages_dir)
    list(APPEND recorded_packages ${${platform}_toolchain})
endforeach()

# Once every platform's packages are made: the record of the build environment, and the checksums of all.
list(JOIN recorded_packages "," recorded_packages)
add_custom_target(release_manifest ALL
    COMMAND ${CMAKE_COMMAND} -DPACKAGES_DIR=${PACKAGES_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DPACKAGE=${PACKAGE_NAME}
            -DVERSION=${PROJECT_VERSION} -DDEBIAN_PACKAGES=${recorded_packages}
            -P ${PROJECT_SOURCE_DIR}/packaging/release_manifest.cmake
    VERBATIM)
foreach(platform ${platforms})
    add_dependencies(release_manifest ${platform}_programs)
endforeach()
