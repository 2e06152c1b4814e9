# The packages preset: builds the release of every platform in the table in a
# tree of its own in PLATFORM_TREES_DIR, those of the test preset, so that what
# the tests built is packed, not compiled again; each makes its packages in PACKAGES_DIR,
# which is emptied first so that it holds those packages and nothing else; then
# the release program adds the release's sources, its record of its build
# environment, its bill of materials and its checksums.
include(${PROJECT_SOURCE_DIR}/cmake/platform_builds.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/release_python.cmake)

# What the release needs: Debian's Python runs the release program, which knows
# every other tool's Debian package and says in one line which this machine
# lacks, with the apt step that installs them.
if(NOT RELEASE_PYTHON)
    message(FATAL_ERROR "Making the packages needs Debian's python3, python3-debian and python3-apt, which run "
                        "the release program: apt-get install python3-debian python3-apt")
endif()
set(release_platforms ${PLATFORMS})
set(make_release ${RELEASE_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/make_release.py)
execute_process(COMMAND ${make_release} missing-tools --release --platforms ${release_platforms}
                OUTPUT_VARIABLE missing OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(missing)
    message(FATAL_ERROR "Making the packages needs ${missing}.")
endif()
# An npm package is made by npm pack, whose bytes are those of the npm and
# Node that run it: the Debian packages of both are recorded.
set(recorded_files "")
foreach(platform ${release_platforms})
    if("npm" IN_LIST platform_${platform}_EXTRA_OUTPUTS)
        find_program(NPM npm REQUIRED)
        find_program(NODE node REQUIRED)
        set(recorded_files --recorded-files ${NPM} ${NODE})
    endif()
endforeach()

# The release is built with exactly the versions of the Debian packages the
# lock names, those whose files write its files included: before anything is
# compiled, this machine's must be those, and Debian must still serve each and
# offer none newer (the release program says which packages those are).
execute_process(COMMAND ${make_release} check-lock --platforms ${release_platforms} RESULT_VARIABLE status)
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
    COMMAND ${make_release} finish
            --packages ${PACKAGES_DIR} --trees ${PLATFORM_TREES_DIR} --platforms ${release_platforms}
            ${recorded_files} --repository ${REPOSITORY_DIR}
    VERBATIM)
add_dependencies(release_manifest ${platform_builds})
