# The npm modules of the page's tests, as package-lock.json pins them, in
# web/tests/node_modules: the fixture `web_test_modules`. npm ci runs only
# where they are not those of package.json and package-lock.json as they
# stand, which a file beside them records once it has installed them.
#   cmake -DNPM=npm -P web/tests/install_modules.cmake
set(dir ${CMAKE_CURRENT_LIST_DIR})
set(record ${dir}/node_modules/.installed-for)
file(SHA256 ${dir}/package.json package)
file(SHA256 ${dir}/package-lock.json lock)
set(wanted "package.json ${package}\npackage-lock.json ${lock}\n")
if(EXISTS ${record})
    file(READ ${record} installed)
    if(installed STREQUAL wanted)
        message("web/tests/node_modules holds the modules package-lock.json pins.")
        return()
    endif()
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${dir} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "npm ci in web/tests failed (status ${status}): it needs npm's registry, or its cache.")
endif()
file(WRITE ${record} "${wanted}")
