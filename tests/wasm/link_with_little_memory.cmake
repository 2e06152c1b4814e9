# The linker launcher of the WebAssembly programs with little memory
# (tests/wasm/CMakeLists.txt): runs the link command given after "--" once,
# reads from its link map where the program's data ends, and links again with
# a stack that fills the memory but for HEAP_ROOM bytes of heap, and with no
# more memory to grow into, so that the program runs out of memory early.
#   cmake -DHEAP_ROOM=BYTES -P link_with_little_memory.cmake -- LINK COMMAND...
set(link "")
set(map "")
set(after_separator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE ${last})
    set(argument "${CMAKE_ARGV${index}}")
    if(after_separator)
        list(APPEND link "${argument}")
        if(argument MATCHES "^-Map=(.+)$")
            set(map "${CMAKE_MATCH_1}")
        endif()
    elseif(argument STREQUAL "--")
        set(after_separator ON)
    endif()
endforeach()
if(NOT map)
    message(FATAL_ERROR "The link command has no -Map=FILE: ${link}")
endif()

function(run_link)
    execute_process(COMMAND ${link} ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "The link failed: ${link} ${ARGN}")
    endif()
endfunction()

run_link()
# The data, at the start of memory, ends where its last section does; the
# stack follows it, and the heap the stack.
file(STRINGS "${map}" sections REGEX "^ +[0-9a-f]+ +[0-9a-f]+ +[0-9a-f]+ \\.[a-z]+$")
set(data_end 0)
foreach(section ${sections})
    string(REGEX MATCH "^ +([0-9a-f]+) +[0-9a-f]+ +([0-9a-f]+)" _ "${section}")
    math(EXPR end "0x${CMAKE_MATCH_1} + 0x${CMAKE_MATCH_2}")
    if(end GREATER data_end)
        set(data_end ${end})
    endif()
endforeach()
set(page 65536)
set(least_stack 16384)
math(EXPR stack_start "(${data_end} + 15) / 16 * 16")
math(EXPR memory "(${stack_start} + ${least_stack} + ${HEAP_ROOM} + ${page} - 1) / ${page} * ${page}")
math(EXPR stack "(${memory} - ${HEAP_ROOM} - ${stack_start}) / 16 * 16")
run_link(-Wl,-z,stack-size=${stack} -Wl,--initial-memory=${memory} -Wl,--max-memory=${memory})
