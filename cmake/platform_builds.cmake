include(ExternalProject)

# Builds the programs by the given preset in the tree NAME/ below this one,
# whenever this tree is built, as the target NAME_programs: so that one build
# makes, tests or packages them for other platforms too.
function(add_platform_build name preset)
    ExternalProject_Add(${name}_programs
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${CMAKE_BINARY_DIR}/${name}
        CONFIGURE_COMMAND ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> --preset ${preset}
        BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        ${ARGN}
    )
endfunction()
