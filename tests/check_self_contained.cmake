# Fails unless PROGRAM is self-contained: an ELF program must have no program
# interpreter and need no shared library; a Windows program may need only
# Windows' own KERNEL32.dll and msvcrt.dll, and ADVAPI32.dll, whose random
# numbers seed the stack protector's canary, and must keep ASLR, high-entropy
# ASLR and DEP; a WebAssembly program may import only WASI's preview 1 calls.
# OBJDUMP lists what it needs and how it is to be loaded (wabt's wasm-objdump
# for WebAssembly).
if(PROGRAM MATCHES "[.]wasm$")
    set(arguments -x -j Import)
else()
    set(arguments -p)
endif()
execute_process(COMMAND ${OBJDUMP} ${arguments} ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "(INTERP|NEEDED|DLL Name:|<-) +[^\n]*" needed "${headers}")
list(FILTER needed EXCLUDE REGEX "DLL Name: (KERNEL32|msvcrt|ADVAPI32)\\.dll|<- wasi_snapshot_preview1[.]")
if(PROGRAM MATCHES "[.]wasm$" AND NOT headers MATCHES "<- wasi_snapshot_preview1[.]fd_write")
    message(FATAL_ERROR "${OBJDUMP} shows no import of ${PROGRAM}, which must write through WASI")
endif()
if(needed)
    message(FATAL_ERROR "${PROGRAM} is not self-contained: ${needed}")
endif()
# HIGH_ENTROPY_VA (0x20), DYNAMIC_BASE (0x40) and NX_COMPAT (0x100).
if(headers MATCHES "DllCharacteristics[ \t]+([0-9a-fA-F]+)")
    math(EXPR kept "0x${CMAKE_MATCH_1} & 0x160" OUTPUT_FORMAT HEXADECIMAL)
    if(NOT kept STREQUAL "0x160")
        message(FATAL_ERROR "${PROGRAM} lacks ASLR, high-entropy ASLR or DEP: DllCharacteristics ${CMAKE_MATCH_1}")
    endif()
endif()
message(STATUS "${PROGRAM} needs nothing but the OS")
