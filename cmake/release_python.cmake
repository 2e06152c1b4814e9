# Finds the Python that runs the release program, packaging/make_release.py, and
# its tests: Debian's own, which has Debian's python3-debian and python3-apt
# (another python3 earlier on PATH may not). Sets RELEASE_PYTHON to it, or to ""
# where it, python3-debian or python3-apt is missing.
find_program(RELEASE_PYTHON_PROGRAM python3 PATHS /usr/bin NO_DEFAULT_PATH
             DOC "Debian's Python 3, with python3-debian and python3-apt, which runs packaging/make_release.py")
set(RELEASE_PYTHON "")
if(RELEASE_PYTHON_PROGRAM)
    execute_process(COMMAND ${RELEASE_PYTHON_PROGRAM} -c "import apt_pkg, debian.deb822"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
        set(RELEASE_PYTHON ${RELEASE_PYTHON_PROGRAM})
    endif()
endif()
