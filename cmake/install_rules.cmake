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
    # The web page links to the notices beside it: in the build tree as in its zip.
    if(TARGET web_page)
        add_custom_command(TARGET notices POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${notices} ${CMAKE_BINARY_DIR}/web/
            VERBATIM)
    endif()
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

if(NOT TREE_PLATFORM)
    message(NOTICE "No package is made: cmake/platforms.json has no platform of ${CMAKE_SYSTEM_NAME} on "
                   "${CMAKE_SYSTEM_PROCESSOR}.")
    return()
endif()
if(NOT RELEASE_PYTHON)
    message(NOTICE "No package is made: that needs Debian's python3, python3-debian and python3-apt.")
    return()
endif()
# What the platform's release makes besides its archive and Linux packages: an npm
# package, which npm packs, and the web page (web/), in a zip of its own.
set(extra_outputs "")
if("npm" IN_LIST platform_${TREE_PLATFORM}_EXTRA_OUTPUTS)
    find_program(NPM npm)
    if(NOT NPM)
        message(NOTICE "No package is made: the ${TREE_PLATFORM} programs' npm package needs npm.")
        return()
    endif()
    list(APPEND extra_outputs --npm-package ${NPM})
endif()
if("web" IN_LIST platform_${TREE_PLATFORM}_EXTRA_OUTPUTS)
    list(APPEND extra_outputs --web-page ${CMAKE_BINARY_DIR}/web/index.html)
endif()
set(PACKAGES_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where the target packages puts the packages it makes")
add_custom_target(packages
    COMMAND ${RELEASE_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/make_release.py pack
            --tree ${CMAKE_BINARY_DIR} --platform ${TREE_PLATFORM} --output ${PACKAGES_DIR} --cmake ${CMAKE_COMMAND}
            ${extra_outputs}
    VERBATIM)
add_dependencies(packages kantweg senkweg notices)
foreach(target manual_pages web_page)
    if(TARGET ${target})
        add_dependencies(packages ${target})
    endif()
endforeach()
