# What a release installs, and the packages made of it. `cmake --install`
# puts the programs in bin/ and their manual pages in share/man/ (for Windows,
# as HTML in doc/), and the target `packages` makes of the same install rules,
# in PACKAGES_DIR, this platform's archive and, for Linux, its Debian package.
include(GNUInstallDirs)

install(TARGETS kantweg senkweg COMPONENT programs)
install(FILES README.md DESTINATION . COMPONENT readme)

# The pages, made from their templates in man/ with the project's version, in
# man/ of the build tree.
set(manual_pages kantweg.1 senkweg.1 de/kantweg.1 de/senkweg.1)
foreach(page ${manual_pages})
    configure_file(man/${page}.in man/${page} @ONLY)
endforeach()
if(WIN32)
    # Windows has no man, so the pages go along as HTML, where mandoc is at hand to render them.
    find_program(MANDOC mandoc)
    if(MANDOC)
        foreach(page ${manual_pages})
            string(REGEX REPLACE "\\.1$" ".html" html doc/${page})
            get_filename_component(html_dir ${html} DIRECTORY)
            add_custom_command(OUTPUT ${html}
                COMMAND ${CMAKE_COMMAND} -E make_directory ${html_dir}
                COMMAND ${MANDOC} -Thtml -Oman=%N.html ${CMAKE_BINARY_DIR}/man/${page} > ${html}
                DEPENDS ${CMAKE_BINARY_DIR}/man/${page}
                VERBATIM)
            list(APPEND html_pages ${html})
            install(FILES ${CMAKE_BINARY_DIR}/${html} DESTINATION ${html_dir} COMPONENT manuals)
        endforeach()
        add_custom_target(manual_pages ALL DEPENDS ${html_pages})
    else()
        message(NOTICE "The Windows programs come without their manual pages: rendering them needs Debian's mandoc.")
    endif()
else()
    foreach(page ${manual_pages})
        # kantweg.1 goes to share/man/man1, de/kantweg.1 to share/man/de/man1.
        string(REGEX REPLACE "[^/]+$" "" language_dir ${page})
        install(FILES ${CMAKE_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language_dir}man1
                COMPONENT manuals)
    endforeach()
endif()

# The platform as package names show it: the archive's, and Debian's architecture.
if(WIN32)
    set(platform_name win64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(platform_name linux-arm64)
    set(debian_architecture arm64)
else()
    set(platform_name linux-x86_64)
    set(debian_architecture amd64)
endif()
find_program(DPKG_DEB dpkg-deb)
if(debian_architecture AND NOT DPKG_DEB)
    message(NOTICE "No Debian package is made: that needs dpkg-deb.")
    set(debian_architecture "")
endif()

set(PACKAGES_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where the target packages puts the packages it makes")
add_custom_target(packages
    COMMAND ${CMAKE_COMMAND}
            -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT_DIR=${PACKAGES_DIR}
            -DVERSION=${PROJECT_VERSION} -DARCHIVE=kantweg-senkweg-${PROJECT_VERSION}-${platform_name}
            -DARCHIVE_FORMAT=$<IF:$<BOOL:${WIN32}>,zip,tar.gz> -DDEBIAN_ARCHITECTURE=${debian_architecture}
            -P ${PROJECT_SOURCE_DIR}/packaging/make_packages.cmake
    VERBATIM)
add_dependencies(packages kantweg senkweg)
if(TARGET manual_pages)
    add_dependencies(packages manual_pages)
endif()
