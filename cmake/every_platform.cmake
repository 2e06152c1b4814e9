# The packages preset: builds the release of every platform in the table in a
# tree of its own in PLATFORM_TREES_DIR, those of the test preset, so that what
# the tests built is packed, not compiled again; each makes its packages in PACKAGES_DIR,
# which is emptied first so that it holds those packages and nothing else; then
# the release program adds the release's sources, its record of its build
# environment, its bill of materials and its checksums.
include(${PROJECT_SOURCE_DIR}/cmake/platform_builds.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/release_python.cmake)

# What the release needs besides the compilers: Debian's Python runs the release
# program, mandoc renders the Windows manual pages, zip packs them, rpmbuild
# makes the RPM packages.
set(tools mandoc zip rpmbuild)
set(tool_packages mandoc zip rpm)
set(missing_packages "")
if(NOT RELEASE_PYTHON)
    list(APPEND missing_packages python3 python3-debian)
endif()
foreach(tool tool_package IN ZIP_LISTS tools tool_packages)
    find_program(${tool}_path ${tool} NO_CACHE)
    if(NOT ${tool}_path)
        list(APPEND missing_packages ${tool_package})
    endif()
endforeach()
set(release_platforms ${PLATFORMS})
set(wasm_platforms "")
foreach(platform ${release_platforms})
    find_platform_tools(${platform})
    if(NOT platform_${platform}_COMPILER OR NOT platform_${platform}_C_LIBRARY_FOUND)
        list(APPEND missing_packages ${platform_${platform}_TOOLS})
    endif()
    if(platform_${platform}_SYSTEM STREQUAL "WASI")
        list(APPEND wasm_platforms ${platform})
    endif()
endforeach()
# The WebAssembly programs' npm package is made by npm pack, whose bytes are
# those of the npm and Node that run it: the Debian packages of both are recorded.
set(npm_packages "")
if(wasm_platforms)
    find_program(NPM npm)
    find_program(NODE node)
    if(NOT NPM OR NOT NODE)
        list(APPEND missing_packages nodejs npm)
    else()
        include(${PROJECT_SOURCE_DIR}/cmake/debian_packages.cmake)
        file(REAL_PATH ${NPM} npm_file)
        file(REAL_PATH ${NODE} node_file)
        debian_file_owners("" "${npm_file};${node_file}" owners)
        foreach(owner ${owners})
            string(REGEX REPLACE "[|].*$" "" owner "${owner}")
            list(APPEND npm_packages ${owner})
        endforeach()
        list(REMOVE_DUPLICATES npm_packages)
    endif()
endif()
if(missing_packages)
    list(JOIN missing_packages " " missing_packages)
    message(FATAL_ERROR "Making the packages needs Debian's ${missing_packages}.")
endif()

# The Debian packages that write the package files besides each platform's own:
# cmake installs, dpkg-deb packs with liblzma, tar and gzip pack the archives,
# git checks out the source archive's files, and the tools above, npm's too.
# The release records them all, and is built with exactly the versions the lock
# names: before anything is compiled, this machine's must be those, and Debian
# must still serve each and offer none newer. gpg, which signs a release where a
# key is given, is locked too, and recorded where it signs. Node and npm are
# recorded, not locked: whichever Node a machine has runs npm pack.
set(locked_packages cmake dpkg liblzma5 tar gzip git gpg ${tool_packages})
set(unpacked_packages "")
foreach(platform ${release_platforms})
    list(APPEND locked_packages ${platform_${platform}_DEBIAN_PACKAGES})
    list(APPEND unpacked_packages ${platform_${platform}_UNPACKED_PACKAGES})
endforeach()
set(recorded_packages ${locked_packages} ${npm_packages})
list(REMOVE_ITEM recorded_packages gpg)
include(${PROJECT_SOURCE_DIR}/cmake/debian_lock.cmake)
check_debian_lock("${locked_packages}" "${unpacked_packages}" FATAL_ERROR)
execute_process(COMMAND ${RELEASE_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/make_release.py check-lock
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The release is not made with Debian packages that are out of date.")
endif()

add_custom_target(empty_packages_dir
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${PACKAGES_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PACKAGES_DIR}
    VERBATIM)
set(platform_builds "")
foreach(platform ${release_platforms})
    add_platform_build(${platform} CACHE_ARGS -DPACKAGES_DIR=${PACKAGES_DIR} TARGETS packages
                       DEPENDS empty_packages_dir)
    list(APPEND platform_builds ${platform}_programs)
    describe_platform(${platform} description)
    message(STATUS "${description}")
endforeach()

# Once every platform's packages are made, the release program's finish: the
# release's own source archive of this commit, then the archive of Debian
# sources, the record of the build environment, the bill of materials and the
# checksums of all; signed, with the signed repositories in REPOSITORY_DIR,
# where the environment names a key (packaging/release/signing.py says how).
# The Debian sources fetched once are kept in the user's cache, outside any
# tree, so that a rebuild, a fresh clone too, needs no network.
include(${PROJECT_SOURCE_DIR}/cmake/debian_packages.cmake)
set(DEBIAN_SOURCES_CACHE ${DEBIAN_CACHE_DIR}/debian-sources CACHE PATH
    "Where the Debian source packages of the release's LGPL libraries are kept once fetched")
set(REPOSITORY_DIR ${CMAKE_BINARY_DIR}/repository CACHE PATH
    "Where a signed release's apt and RPM repositories are made, ready to be published")
add_custom_target(release_manifest ALL
    COMMAND ${RELEASE_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/make_release.py finish
            --packages ${PACKAGES_DIR} --trees ${PLATFORM_TREES_DIR} --platforms ${release_platforms}
            --recorded-packages ${recorded_packages} --debian-sources-cache ${DEBIAN_SOURCES_CACHE}
            --repository ${REPOSITORY_DIR}
    VERBATIM)
add_dependencies(release_manifest ${platform_builds})
