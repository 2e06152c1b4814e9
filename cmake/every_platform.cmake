# The packages preset: builds the release of every platform in the table in a
# tree of its own in PLATFORM_TREES_DIR, those of the test preset, so that what
# the tests built is packed, not compiled again; each makes its packages in PACKAGES_DIR,
# which is emptied first so that it holds those packages and nothing else; then
# the release program adds the release's sources, its record of its build
# environment, its bill of materials and its checksums.
include(${PROJECT_SOURCE_DIR}/cmake/platform_builds.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/release_python.cmake)

# What the release needs besides the compilers: Debian's Python runs the release
# program, mandoc renders the Windows manual pages, zip packs them, wixl and
# msibuild make their MSI at the release's time by faketime, rpmbuild makes
# the RPM packages; rsvg-convert and icotool make the Windows programs' icon.
set(tools mandoc zip wixl msibuild faketime rpmbuild rsvg-convert icotool)
set(tool_packages mandoc zip wixl msitools faketime rpm librsvg2-bin icoutils)
set(missing_packages "")
if(NOT RELEASE_PYTHON)
    list(APPEND missing_packages python3 python3-debian python3-apt)
endif()
foreach(tool tool_package IN ZIP_LISTS tools tool_packages)
    find_program(${tool}_path ${tool} NO_CACHE)
    if(NOT ${tool}_path)
        list(APPEND missing_packages ${tool_package})
    endif()
endforeach()
set(release_platforms ${PLATFORMS})
set(npm_platforms "")
foreach(platform ${release_platforms})
    find_platform_tools(${platform})
    if(NOT platform_${platform}_COMPILER OR NOT platform_${platform}_C_LIBRARY_FOUND)
        list(APPEND missing_packages ${platform_${platform}_TOOLS})
    endif()
    if("npm" IN_LIST platform_${platform}_EXTRA_OUTPUTS)
        list(APPEND npm_platforms ${platform})
    endif()
endforeach()
# An npm package is made by npm pack, whose bytes are
# those of the npm and Node that run it: the Debian packages of both are recorded.
set(recorded_files "")
if(npm_platforms)
    find_program(NPM npm)
    find_program(NODE node)
    if(NOT NPM OR NOT NODE)
        list(APPEND missing_packages nodejs npm)
    endif()
    set(recorded_files --recorded-files ${NPM} ${NODE})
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
set(recorded_packages ${locked_packages})
list(REMOVE_ITEM recorded_packages gpg)
execute_process(COMMAND ${RELEASE_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/make_release.py check-lock
                        --packages ${locked_packages} --unpacked ${unpacked_packages}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The release is made with exactly the Debian packages of the lock, which Debian serves now.")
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
set(REPOSITORY_DIR ${CMAKE_BINARY_DIR}/repository CACHE PATH
    "Where a signed release's apt and RPM repositories are made, ready to be published")
add_custom_target(release_manifest ALL
    COMMAND ${RELEASE_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/make_release.py finish
            --packages ${PACKAGES_DIR} --trees ${PLATFORM_TREES_DIR} --platforms ${release_platforms}
            --recorded-packages ${recorded_packages} ${recorded_files} --repository ${REPOSITORY_DIR}
    VERBATIM)
add_dependencies(release_manifest ${platform_builds})
