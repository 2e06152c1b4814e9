# The build of another platform's programs inside this tree, by that platform's preset.
include(ExternalProject)

# Where the platforms' trees are: below this tree, unless a preset shares them
# with another tree, as the packages preset packs the test preset's builds.
set(PLATFORM_TREES_DIR ${CMAKE_BINARY_DIR} CACHE PATH "The folder of the other platforms' trees, one per platform")

# add_platform_build(NAME [CACHE_ARGS -Dname=value...] [TARGETS target...] [ExternalProject options...])
# Builds the programs, or the given targets, by the preset NAME in the tree NAME/
# of PLATFORM_TREES_DIR, whenever this tree is built, as the target NAME_programs: so
# that one build makes, tests or packages them for other platforms too.
function(add_platform_build name)
    cmake_parse_arguments(PARSE_ARGV 1 build "" "" "CACHE_ARGS;TARGETS")
    if(NOT build_TARGETS)
        set(build_TARGETS all)
    endif()
    ExternalProject_Add(${name}_programs
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${PLATFORM_TREES_DIR}/${name}
        CONFIGURE_COMMAND ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> --preset ${name} ${build_CACHE_ARGS}
        BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${build_TARGETS}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        ${build_UNPARSED_ARGUMENTS}
    )
endfunction()
