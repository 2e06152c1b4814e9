# Holds that a table of platforms that is wrong is refused, instead of built on
# with half a fact: each case breaks one thing in a copy of the table, in a copy
# of cmake/ in SCRATCH. Its judge is CMake's reader, whose message must name the
# platform and the field; or, given PYTHON, Debian's Python with python3-jsonschema,
# the schema cmake/platforms.schema.json, whose error must be at the broken value.
# Both must take the table as it is.
#   cmake -DSCRATCH=folder [-DPYTHON=/usr/bin/python3] -P check_platform_table.cmake
cmake_minimum_required(VERSION 3.25)
set(source_table ${CMAKE_CURRENT_LIST_DIR}/../cmake/platforms.json)
file(REMOVE_RECURSE ${SCRATCH})
file(COPY ${CMAKE_CURRENT_LIST_DIR}/../cmake DESTINATION ${SCRATCH})
file(READ ${source_table} table)
set(problems "")

# Judges the table TEXT; EXPECTED is what the judge's message must say, or ""
# where it must take the table: for the reader, what follows the table's name;
# for the schema, the JSON path of the value it refuses, or "-" where it takes
# what only the reader can tell.
function(judge expected text)
    file(WRITE ${SCRATCH}/cmake/platforms.json "${text}")
    if(PYTHON)
        if(expected STREQUAL "-")
            set(expected "")
        endif()
        execute_process(COMMAND ${PYTHON} -m jsonschema "--error-format={error.json_path}: {error.message}\n"
                                -i ${SCRATCH}/cmake/platforms.json ${SCRATCH}/cmake/platforms.schema.json
                        OUTPUT_VARIABLE message ERROR_VARIABLE message RESULT_VARIABLE status)
        set(found_expected "${expected}")
    else()
        execute_process(COMMAND ${CMAKE_COMMAND} -P ${SCRATCH}/cmake/platforms.cmake
                        OUTPUT_QUIET ERROR_VARIABLE message RESULT_VARIABLE status)
        set(found_expected "cmake/platforms.json${expected}")
    endif()
    # CMake wraps a message's lines.
    string(REGEX REPLACE "[ \n]+" " " message "${message}")
    if(expected STREQUAL "" AND NOT status EQUAL 0)
        list(APPEND problems "the table was refused: ${message}")
    elseif(NOT expected STREQUAL "" AND status EQUAL 0)
        list(APPEND problems "taken although it should say: ${expected}")
    elseif(NOT expected STREQUAL "")
        string(FIND "${message}" "${found_expected}" found)
        if(found EQUAL -1)
            list(APPEND problems "said \"${message}\" instead of: ${expected}")
        endif()
    endif()
    set(problems "${problems}" PARENT_SCOPE)
endfunction()

# Judges the table changed by string(JSON) with CHANGE...: READER_SAYS is what the
# reader must say after the table's name, AT the schema's path of the error.
function(check_broken_table reader_says at)
    string(JSON broken ${ARGN})
    if(PYTHON)
        judge("${at}" "${broken}")
    else()
        judge("${reader_says}" "${broken}")
    endif()
    set(problems "${problems}" PARENT_SCOPE)
endfunction()

judge("" "${table}")
check_broken_table(", platform linux-armel: cannot read the field \"run\": member 'run' not found"
                   "$.platforms[2]: 'run' is a required property" REMOVE "${table}" platforms 2 run)
check_broken_table(", platform linux-i386: the field \"unpacked\" is a string, not true or false."
                   "$.platforms[3].unpacked" SET "${table}" platforms 3 unpacked "\"no\"")
check_broken_table(", platform linux-arm64: the field \"run\" is a string, not an array of strings."
                   "$.platforms[1].run" SET "${table}" platforms 1 run "\"qemu-aarch64-static\"")
check_broken_table(", platform linux-arm64: item 1 of the field \"debian\" is a number, not a string."
                   "$.platforms[1].debian[1]" SET "${table}" platforms 1 debian "[\"arm64\", 3]")
check_broken_table(", platform windows: item 0 of the field \"recorded\" is empty or holds a semicolon"
                   "$.platforms[5].recorded[0]" SET "${table}" platforms 5 recorded "[\"a;b\"]")
check_broken_table(", platform windows: the field \"toolchain\" is empty: give it a string."
                   "$.platforms[5].toolchain" SET "${table}" platforms 5 toolchain "\"\"")
check_broken_table(", platform linux-x86_64: the field \"recorded\" is empty: give it an array of strings."
                   "$.platforms[0].recorded" SET "${table}" platforms 0 recorded "[]")
check_broken_table(", platform linux-x86_64: the field \"archive_format\" holds \"rar\", which is none of tar.gz, zip."
                   "$.platforms[0].archive_format" SET "${table}" platforms 0 archive_format "\"rar\"")
check_broken_table(", platform wasm32-wasi: the field \"extra_outputs\" holds \"pdf\", which is none of npm, web, msi, winget, scoop."
                   "$.platforms[6].extra_outputs[1]" SET "${table}" platforms 6 extra_outputs "[\"npm\", \"pdf\"]")
check_broken_table(", platform windows: the field \"system\" holds \"DOS\", which is none of Linux, Windows, WASI."
                   "$.platforms[5].system" SET "${table}" platforms 5 system "\"DOS\"")
check_broken_table(", platform linux-riscv64: cannot read the field \"suffix\""
                   "$.platforms[4]: 'suffix' is a required property" REMOVE "${table}" platforms 4 suffix)
check_broken_table(", platform number 1: cannot read the field \"name\""
                   "$.platforms[0]: 'name' is a required property" REMOVE "${table}" platforms 0 name)
# Names are unique, which a JSON Schema cannot say of one field of its items.
check_broken_table(": two platforms are named linux-arm64"
                   "-" SET "${table}" platforms 4 name "\"linux-arm64\"")
check_broken_table(": platform number 2 is a JSON ARRAY, not an object of its fields."
                   "$.platforms[1]" SET "${table}" platforms 1 "[]")
check_broken_table(" has no platform"
                   "$.platforms" SET "${table}" platforms "[]")
string(SUBSTRING "${table}" 0 100 cut_short)
if(PYTHON)
    judge("Failed to parse" "${cut_short}")
else()
    judge(" is not an object with the field \"platforms\": failed parsing json string" "${cut_short}")
endif()

if(problems)
    list(JOIN problems "\n  " problems)
    if(PYTHON)
        message(FATAL_ERROR "The schema of cmake/platforms.json:\n  ${problems}")
    endif()
    message(FATAL_ERROR "The reader of cmake/platforms.json:\n  ${problems}")
endif()
