# The quality gates on the project's own sources: clang-format, clang-tidy (by
# the compile commands of BUILD_DIR and of the other platforms' trees built in
# it) and cppcheck on the C++; Debian's mypy, with every function typed, and
# pyflakes3 on the release program's Python; shellcheck on the shell CI runs.
# Each must find nothing. GATES names those to run, all unless given: each is
# a test of its own too (lint_GATE, tests/checks/).
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... [-DGATES=clang-tidy;mypy] -P lint.cmake
cmake_minimum_required(VERSION 3.25)
set(all_gates clang-format clang-tidy cppcheck mypy pyflakes3 shellcheck)
if(NOT GATES)
    set(GATES ${all_gates})
endif()
foreach(gate ${GATES})
    if(NOT gate IN_LIST all_gates)
        message(FATAL_ERROR "No gate ${gate}: the gates are ${all_gates}.")
    endif()
    # clang-tidy runs through run-clang-tidy, which takes the files in parallel.
    string(REPLACE clang-tidy run-clang-tidy tool ${gate})
    find_program(${tool}_path ${tool} NO_CACHE)
    if(NOT ${tool}_path)
        message(FATAL_ERROR "The gates need ${tool}: Debian's clang-format, clang-tidy, cppcheck, mypy, "
                            "python3-typeshed, pyflakes3 and shellcheck.")
    endif()
endforeach()

function(tracked_files variable)
    execute_process(COMMAND git ls-files ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" files "${files}")
    set(${variable} ${files} PARENT_SCOPE)
endfunction()

# Runs a gate of those GATES names; what it printed is shown only when it fails.
function(run_gate name)
    string(REGEX REPLACE " .*" "" gate "${name}")
    if(NOT gate IN_LIST GATES)
        return()
    endif()
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result
                    OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${log}${name} found something.")
    endif()
    message(STATUS "${name} found nothing")
endfunction()

tracked_files(sources *.cpp *.h *.c)
tracked_files(cpp_sources *.cpp)
run_gate(clang-format ${clang-format_path} --dry-run --Werror ${sources})
run_gate(clang-tidy ${run-clang-tidy_path} -quiet -p ${BUILD_DIR} ${cpp_sources})

# The C++ sources a compile database names.
function(compiled_sources variable database)
    file(READ ${database} commands)
    string(REGEX MATCHALL "\"file\": \"[^\"]*\\.cpp\"" files "${commands}")
    list(TRANSFORM files REPLACE "^\"file\": \"(.*)\"$" "\\1")
    set(${variable} ${files} PARENT_SCOPE)
endfunction()

# What only another platform's tree inside this one compiles, such as the
# Windows stream layer, by that tree's compile commands, read by clang as its
# compiler reads them: for its target, with its C++ library's headers.
set(platform_databases "")
if(clang-tidy IN_LIST GATES)
    compiled_sources(native_sources ${BUILD_DIR}/compile_commands.json)
    file(GLOB platform_databases ${BUILD_DIR}/*/compile_commands.json)
endif()
foreach(database ${platform_databases})
    compiled_sources(platform_sources ${database})
    list(REMOVE_ITEM platform_sources ${native_sources})
    if(NOT platform_sources)
        continue()
    endif()
    file(READ ${database} commands)
    string(REGEX MATCH "\"command\": \"([^ ]+) " compiler "${commands}")
    execute_process(COMMAND ${CMAKE_MATCH_1} -dumpmachine OUTPUT_VARIABLE target OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_MATCH_1} -print-file-name=include OUTPUT_VARIABLE headers
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(tree ${database} DIRECTORY)
    run_gate("clang-tidy for ${target}" ${run-clang-tidy_path} -quiet -p ${tree} -extra-arg=--target=${target}
             -extra-arg=-isystem${headers}/c++ -extra-arg=-isystem${headers}/c++/${target} ${platform_sources})
endforeach()
run_gate(cppcheck ${cppcheck_path} --quiet --library=googletest --enable=warning,style,performance,portability
         --std=c++20 --language=c++ --error-exitcode=1 --inline-suppr --suppress=missingIncludeSystem
         --suppress=unusedStructMember:tests/* -I runtime -I kantweg -I senkweg -I tests
         runtime kantweg senkweg tests bench)

# mypy by Debian's Python, which has python3-debian and python3-apt; python3-typeshed
# brings the stubs of the standard library's others.
tracked_files(python_sources *.py)
run_gate(mypy ${mypy_path} --python-executable /usr/bin/python3 --disallow-untyped-defs --strict-equality
         --warn-unused-ignores --cache-dir ${BUILD_DIR}/mypy_cache ${python_sources})
run_gate(pyflakes3 ${pyflakes3_path} ${python_sources})
tracked_files(shell_scripts .ci/* tests/release/*.sh)
run_gate(shellcheck ${shellcheck_path} ${shell_scripts})
