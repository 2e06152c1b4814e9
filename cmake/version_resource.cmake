# Each program's one-line description, and a Windows program's version resource.
#   add_version_resource(PROGRAM)
# gives the program target its one-line description, the NAME line of its
# manual page with a capital first letter, as the property FILE_DESCRIPTION;
# a Windows program also carries it, with the project's version and names, in
# its version resource, and the project's icon (icon.cmake).
if(WIN32)
    enable_language(RC)
endif()

function(add_version_resource program)
    set(manual_page ${PROJECT_SOURCE_DIR}/man/${program}.1.in)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manual_page})
    file(READ ${manual_page} page)
    if(NOT page MATCHES "\n\\.SH NAME\n${program} \\\\- ([^\n]+)\n")
        message(FATAL_ERROR "${manual_page} names no description under NAME")
    endif()
    string(SUBSTRING "${CMAKE_MATCH_1}" 0 1 first_letter)
    string(SUBSTRING "${CMAKE_MATCH_1}" 1 -1 rest)
    string(TOUPPER ${first_letter} first_letter)
    set(description "${first_letter}${rest}")
    set_property(TARGET ${program} PROPERTY FILE_DESCRIPTION "${description}")

    if(WIN32)
        set(file_version ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
        set(resource ${CMAKE_CURRENT_BINARY_DIR}/${program}_version.rc)
        configure_file(${PROJECT_SOURCE_DIR}/cmake/version_resource.rc.in ${resource} @ONLY)
        target_sources(${program} PRIVATE ${resource})
        set_source_files_properties(${resource} PROPERTIES OBJECT_DEPENDS ${ICON_ICO})
        add_dependencies(${program} icon)
    endif()
endfunction()
