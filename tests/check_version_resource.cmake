# Fails unless the Windows program PROGRAM carries the version resource of
# PROGRAM_NAME at VERSION, with PRODUCT and DESCRIPTION, and the project's
# icon: WINDRES reads its resources back as a resource script, which must
# hold each field and the icon's group.
execute_process(COMMAND ${WINDRES} -J coff -O rc -i ${PROGRAM}
                OUTPUT_VARIABLE script ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${WINDRES} cannot read the resources of ${PROGRAM}: ${errors}")
endif()

string(REPLACE "." ", " version_numbers ${VERSION})
set(fields
    "FILEVERSION ${version_numbers}, 0"
    "PRODUCTVERSION ${version_numbers}, 0"
    "VALUE \"FileDescription\", \"${DESCRIPTION}\""
    "VALUE \"FileVersion\", \"${VERSION}\""
    "VALUE \"InternalName\", \"${PROGRAM_NAME}\""
    "VALUE \"OriginalFilename\", \"${PROGRAM_NAME}.exe\""
    "VALUE \"ProductName\", \"${PRODUCT}\""
    "VALUE \"ProductVersion\", \"${VERSION}\""
    "1 14 /* RT_GROUP_ICON */"
)
set(missing "")
foreach(field ${fields})
    string(FIND "${script}" "${field}\n" position)
    if(position EQUAL -1)
        string(APPEND missing "\n  ${field}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "The version resource of ${PROGRAM} lacks${missing}\nIts resources:\n${script}")
endif()
message(STATUS "${PROGRAM} carries its version resource")
