# Has Debian's GCC for CROSS_TRIPLET build against Debian's own current C
# library of that architecture, libc6-dev:ARCH in /usr/lib/<multiarch> and
# /usr/include/<multiarch> (installed through multiarch), instead of the cross
# compiler's frozen one in /usr/<triplet>, which it searches before anything
# else, even before a --sysroot. A native compiler uses Debian's already, and
# is left as it is. The C++ and support libraries stay the compiler's own.
# Sets C_LIBRARY_DIR, the folder of the C library the programs are linked with.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-multiarch OUTPUT_VARIABLE multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
    # No compiler: cmake/platforms.cmake reads this file for the platform's facts, and names what to install.
    return()
endif()
set(C_LIBRARY_DIR /usr/lib/${multiarch})
if(NOT EXISTS ${C_LIBRARY_DIR}/libc.a AND CMAKE_TOOLCHAIN_FILE)
    message(FATAL_ERROR "${C_LIBRARY_DIR}/libc.a is missing: the programs for ${multiarch} are linked with the "
                        "libc6-dev of that architecture that cmake/platforms.cmake names")
endif()
set(cross_libc /usr/${CROSS_TRIPLET})
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.a OUTPUT_VARIABLE libc
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(libc ${libc} ABSOLUTE)
if(NOT libc MATCHES "^${cross_libc}/")
    return()
endif()

# The headers: the compiler's own list of folders, in its order, without the
# cross compiler's C library, which comes before Debian's there.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -x c++ -E -v /dev/null OUTPUT_QUIET ERROR_VARIABLE search
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "#include <\\.\\.\\.> search starts here:\n *(.*)\nEnd of search list" search "${search}")
string(REGEX REPLACE "\n *" ";" search "${CMAKE_MATCH_1}")
set(CMAKE_CXX_FLAGS_INIT "-nostdinc")
foreach(folder ${search})
    get_filename_component(folder ${folder} ABSOLUTE)
    if(NOT folder STREQUAL "${cross_libc}/include")
        string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${folder}")
    endif()
endforeach()
# The libraries: the start files and libc.a from Debian's folder, ahead of the cross compiler's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${C_LIBRARY_DIR}/ -L${C_LIBRARY_DIR}")
