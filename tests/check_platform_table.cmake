# Holds that a table of platforms that is wrong is refused, instead of built on
# with half a fact: each case breaks one thing of a platform it names, in a copy
# of the table with one more platform among the others, in a copy of cmake/ in
# SCRATCH. Its judge is CMake's reader, whose message must name the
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

# The cases break the platforms they name wherever those stand, in the table
# grown by one platform among the others, as a new one may go anywhere: a copy
# of the second entry under a name of its own, put before it.
string(JSON count LENGTH "${table}" platforms)
string(JSON added GET "${table}" platforms 1)
string(JSON added SET "${added}" name "\"linux-added-by-the-test\"")
string(JSON grown SET "${table}" platforms "[]")
math(EXPR last "${count} - 1")
foreach(position RANGE ${last})
    string(JSON length LENGTH "${grown}" platforms)
    if(position EQUAL 1)
        string(JSON grown SET "${grown}" platforms ${length} "${added}")
        math(EXPR length "${length} + 1")
    endif()
    string(JSON entry GET "${table}" platforms ${position})
    string(JSON grown SET "${grown}" platforms ${length} "${entry}")
endforeach()
judge("" "${grown}")

# position_of(out name): where the platform NAME stands in the grown table, counted from 0.
function(position_of out name)
    string(JSON length LENGTH "${grown}" platforms)
    math(EXPR last "${length} - 1")
    foreach(position RANGE ${last})
        string(JSON found GET "${grown}" platforms ${position} name)
        if(found STREQUAL name)
            set(${out} ${position} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "cmake/platforms.json has no platform ${name}, which this check breaks")
endfunction()

# Judges the grown table with the entry of PLATFORM changed by string(JSON) OPERATION
# on the entry's FIELD [VALUE]: READER_SAYS is what the reader must say after
# "platform PLATFORM", AT what the schema must say after the entry's path.
function(check_broken_platform platform reader_says at operation)
    position_of(position ${platform})
    check_broken_table(", platform ${platform}${reader_says}" "$.platforms[${position}]${at}"
                       ${operation} "${grown}" platforms ${position} ${ARGN})
    set(problems "${problems}" PARENT_SCOPE)
endfunction()

check_broken_platform(linux-armel ": cannot read the field \"run\": member 'run' not found"
                      ": 'run' is a required property" REMOVE run)
check_broken_platform(linux-i386 ": the field \"unpacked\" is a string, not true or false."
                      .unpacked SET unpacked "\"no\"")
check_broken_platform(linux-arm64 ": the field \"run\" is a string, not an array of strings."
                      .run SET run "\"qemu-aarch64-static\"")
check_broken_platform(linux-arm64 ": item 1 of the field \"debian\" is a number, not a string."
                      .debian[1] SET debian "[\"arm64\", 3]")
check_broken_platform(windows ": item 0 of the field \"recorded\" is empty or holds a semicolon"
                      .recorded[0] SET recorded "[\"a;b\"]")
check_broken_platform(windows ": the field \"toolchain\" is empty: give it a string."
                      .toolchain SET toolchain "\"\"")
check_broken_platform(linux-x86_64 ": the field \"recorded\" is empty: give it an array of strings."
                      .recorded SET recorded "[]")
check_broken_platform(linux-x86_64 ": the field \"archive_format\" holds \"rar\", which is none of tar.gz, zip."
                      .archive_format SET archive_format "\"rar\"")
check_broken_platform(wasm32-wasi ": the field \"extra_outputs\" holds \"pdf\", which is none of npm, web, msi, winget, scoop."
                      .extra_outputs[1] SET extra_outputs "[\"npm\", \"pdf\"]")
check_broken_platform(windows ": the field \"system\" holds \"DOS\", which is none of Linux, Windows, WASI."
                      .system SET system "\"DOS\"")
check_broken_platform(linux-riscv64 ": cannot read the field \"suffix\""
                      ": 'suffix' is a required property" REMOVE suffix)
# Without its name, a platform is named by its place, counted from 1.
position_of(position linux-riscv64)
math(EXPR number "${position} + 1")
check_broken_table(", platform number ${number}: cannot read the field \"name\""
                   "$.platforms[${position}]: 'name' is a required property" REMOVE "${grown}" platforms ${position} name)
check_broken_table(": platform number ${number} is a JSON ARRAY, not an object of its fields."
                   "$.platforms[${position}]" SET "${grown}" platforms ${position} "[]")
# Names are unique, which a JSON Schema cannot say of one field of its items.
check_broken_table(": two platforms are named linux-arm64"
                   "-" SET "${grown}" platforms ${position} name "\"linux-arm64\"")
check_broken_table(" has no platform"
                   "$.platforms" SET "${grown}" platforms "[]")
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
