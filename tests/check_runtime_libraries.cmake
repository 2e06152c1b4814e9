# Fails when PROGRAM needs a C++ or GCC runtime library at run time, which the
# release programs carry inside instead. OBJDUMP lists what it needs.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REGEX MATCHALL "(NEEDED|DLL Name:) +[^\n]+" needed "${headers}")
list(FILTER needed INCLUDE REGEX "libstdc\\+\\+|libgcc|libwinpthread")
if(needed)
    message(FATAL_ERROR "${PROGRAM} needs ${needed}")
endif()
message(STATUS "${PROGRAM} needs no C++ or GCC runtime library")
