# Holds that the reader of the table of platforms stops at a table that is wrong,
# with a message naming the platform and the field, instead of building on half
# a fact: each case breaks one thing in a copy of the table, in a copy of cmake/
# in SCRATCH, and runs the reader on it.
#   cmake -DSCRATCH=folder -P check_platform_table.cmake
cmake_minimum_required(VERSION 3.25)
set(source_table ${CMAKE_CURRENT_LIST_DIR}/../cmake/platforms.json)
file(REMOVE_RECURSE ${SCRATCH})
file(COPY ${CMAKE_CURRENT_LIST_DIR}/../cmake DESTINATION ${SCRATCH})
file(READ ${source_table} table)
set(problems "")

# Runs the reader on the table TEXT; EXPECTED is what its message must say, or
# "" where it must read the table.
function(read_table expected text)
    file(WRITE ${SCRATCH}/cmake/platforms.json "${text}")
    execute_process(COMMAND ${CMAKE_COMMAND} -P ${SCRATCH}/cmake/platforms.cmake
                    OUTPUT_QUIET ERROR_VARIABLE message RESULT_VARIABLE status)
    # CMake wraps a message's lines.
    string(REGEX REPLACE "[ \n]+" " " message "${message}")
    if(expected STREQUAL "" AND NOT status EQUAL 0)
        list(APPEND problems "the table as it is was refused: ${message}")
    elseif(NOT expected STREQUAL "" AND status EQUAL 0)
        list(APPEND problems "read although it should say: ${expected}")
    elseif(NOT expected STREQUAL "")
        string(FIND "${message}" "cmake/platforms.json${expected}" found)
        if(found EQUAL -1)
            list(APPEND problems "said \"${message}\" instead of: ${expected}")
        endif()
    endif()
    set(problems "${problems}" PARENT_SCOPE)
endfunction()

# Runs the reader on the table changed by string(JSON) with CHANGE..., which must
# stop it with a message that says EXPECTED after the table's name.
function(check_broken_table expected)
    string(JSON broken ${ARGN})
    read_table("${expected}" "${broken}")
    set(problems "${problems}" PARENT_SCOPE)
endfunction()

read_table("" "${table}")
check_broken_table(", platform linux-armel: cannot read the field \"run\": member 'run' not found"
                   REMOVE "${table}" platforms 2 run)
check_broken_table(", platform linux-i386: the field \"unpacked\" is a string, not true or false."
                   SET "${table}" platforms 3 unpacked "\"no\"")
check_broken_table(", platform linux-arm64: the field \"run\" is a string, not an array of strings."
                   SET "${table}" platforms 1 run "\"qemu-aarch64-static\"")
check_broken_table(", platform linux-arm64: item 1 of the field \"debian\" is a number, not a string."
                   SET "${table}" platforms 1 debian "[\"arm64\", 3]")
check_broken_table(", platform windows: item 0 of the field \"recorded\" is empty or holds a semicolon"
                   SET "${table}" platforms 5 recorded "[\"a;b\"]")
check_broken_table(", platform windows: the field \"toolchain\" is empty: give it a string."
                   SET "${table}" platforms 5 toolchain "\"\"")
check_broken_table(", platform linux-x86_64: the field \"recorded\" is empty: give it an array of strings."
                   SET "${table}" platforms 0 recorded "[]")
check_broken_table(", platform number 1: cannot read the field \"name\""
                   REMOVE "${table}" platforms 0 name)
check_broken_table(": two platforms are named linux-arm64"
                   SET "${table}" platforms 4 name "\"linux-arm64\"")
check_broken_table(": platform number 2 is a JSON ARRAY, not an object of its fields."
                   SET "${table}" platforms 1 "[]")
check_broken_table(" has no platform"
                   SET "${table}" platforms "[]")
string(SUBSTRING "${table}" 0 100 cut_short)
read_table(" is not an object with the field \"platforms\": failed parsing json string" "${cut_short}")

if(problems)
    list(JOIN problems "\n  " problems)
    message(FATAL_ERROR "The reader of cmake/platforms.json:\n  ${problems}")
endif()
