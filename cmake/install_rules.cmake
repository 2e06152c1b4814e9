# What a release installs, and the packages made of it. `cmake --install`
# puts the programs in bin/, their manual pages in share/man/ and the documents
# (the README and, for a release build, the notices) in share/doc/kantweg-senkweg/
# (for Windows, the pages as HTML in doc/ and the documents at the top), and
# the target `packages` makes of the same install rules, in PACKAGES_DIR, this
# platform's archive and, for Linux, its Debian and RPM packages.
set(CMAKE_INSTALL_DOCDIR share/doc/${PACKAGE_NAME} CACHE PATH "Where the documents are installed")
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/release_python.cmake)

install(TARGETS kantweg senkweg COMPONENT programs)
# The documents a user reads. An archive unpacks into a folder of its own,
# where they stand at the top, beside bin/: the component archive_documents,
# which only the archive's install asks for.
set(documents README.md)
# The other people's code in a release's programs, found from their link maps
# by the Debian packages that own its files, and the notices made of it, which
# go wherever the README goes: the release program's, which needs Debian's Python.
set(notices ${CMAKE_BINARY_DIR}/THIRD-PARTY-NOTICES.txt)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND RELEASE_PYTHON)
    file(GLOB release_program ${PROJECT_SOURCE_DIR}/packaging/release/*.py)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bundled_components.tsv ${notices}
        COMMAND ${RELEASE_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/make_release.py notices --tree ${CMAKE_BINARY_DIR}
                --maps $<TARGET_FILE:kantweg>.map $<TARGET_FILE:senkweg>.map
        DEPENDS kantweg senkweg ${release_program} packaging/libraries.json packaging/THIRD-PARTY-NOTICES.txt.in
                packaging/copyright packaging/debian-packages.lock.json
        VERBATIM)
    add_custom_target(notices ALL DEPENDS ${notices})
    list(APPEND documents ${notices})
elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
    message(NOTICE "The programs go without their notices, and no package is made: finding what of others' code "
                   "they hold needs Debian's python3, python3-debian and python3-apt.")
endif()
if(WIN32)
    set(documents_dir .)
else()
    set(documents_dir ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${documents} DESTINATION ${documents_dir} COMPONENT documents)
install(FILES ${documents} DESTINATION . COMPONENT archive_documents EXCLUDE_FROM_ALL)

# The pages, made from their templates in man/ with the project's version and
# dated by the newest entry of packaging/changelog, in man/ of the build tree.
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)
read_newest_changelog_entry(${PROJECT_SOURCE_DIR} ${PACKAGE_NAME} ${PROJECT_VERSION})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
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

if(NOT TARGET notices)
    return()
endif()

# This tree's platform in the table of platforms: the one of the system and
# processor it builds for, natively or by its toolchain file. Its entry names its packages.
set(platform "")
foreach(name ${PLATFORMS})
    if(platform_${name}_SYSTEM STREQUAL CMAKE_SYSTEM_NAME AND platform_${name}_PROCESSOR STREQUAL CMAKE_SYSTEM_PROCESSOR)
        set(platform ${name})
    endif()
endforeach()
if(NOT platform)
    message(NOTICE "No package is made: cmake/platforms.json has no platform of ${CMAKE_SYSTEM_NAME} on "
                   "${CMAKE_SYSTEM_PROCESSOR}.")
    return()
endif()
if(NOT RELEASE_PYTHON)
    message(NOTICE "No package is made: that needs Debian's python3, python3-debian and python3-apt.")
    return()
endif()
# The WebAssembly programs go in a zip, as the Windows programs do, in an npm
# package, which npm packs, and, in their web page, in a zip of their own.
set(wasm_packages "")
if(WASI)
    find_program(NPM npm)
    if(NOT NPM)
        message(NOTICE "No package is made: the WebAssembly programs' npm package needs npm.")
        return()
    endif()
    set(wasm_packages --npm-package ${NPM} --web-page ${CMAKE_BINARY_DIR}/web/index.html)
endif()
set(PACKAGES_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where the target packages puts the packages it makes")
add_custom_target(packages
    COMMAND ${RELEASE_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/make_release.py pack
            --tree ${CMAKE_BINARY_DIR} --platform ${platform} --output ${PACKAGES_DIR}
            --archive-format $<IF:$<OR:$<BOOL:${WIN32}>,$<BOOL:${WASI}>>,zip,tar.gz> --cmake ${CMAKE_COMMAND}
            ${wasm_packages}
    VERBATIM)
add_dependencies(packages kantweg senkweg notices)
foreach(target manual_pages web_page)
    if(TARGET ${target})
        add_dependencies(packages ${target})
    endif()
endforeach()
