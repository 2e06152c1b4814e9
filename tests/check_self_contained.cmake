# Fails unless PROGRAM is self-contained: an ELF program must have no program
# interpreter and need no shared library; a Windows program may need only
# Windows' own KERNEL32.dll and msvcrt.dll, and ADVAPI32.dll, whose random
# numbers seed the stack protector's canary. OBJDUMP lists what it needs.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "(INTERP|NEEDED|DLL Name:) +[^\n]*" needed "${headers}")
list(FILTER needed EXCLUDE REGEX "DLL Name: (KERNEL32|msvcrt|ADVAPI32)\\.dll")
if(needed)
    message(FATAL_ERROR "${PROGRAM} is not self-contained: ${needed}")
endif()
message(STATUS "${PROGRAM} needs nothing but the OS")
