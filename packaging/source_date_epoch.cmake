# Sets SOURCE_DATE_EPOCH, the time every time a package stores is, to the time
# of the last commit in SOURCE_DIR, unless it is set already.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR commit_time STREQUAL "")
        message(FATAL_ERROR "${SOURCE_DIR} is no git checkout: set SOURCE_DATE_EPOCH to the time of the release, "
                            "in seconds since 1970")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
endif()
