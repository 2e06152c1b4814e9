# Reads the table of platforms, cmake/platforms.json, once: its fields are
# described in cmake/platforms.schema.json. It sets PLATFORMS, their names in the
# table's order, and for each field but the name platform_<name>_<FIELD>
# (TITLE for title; a list for an array, TRUE or FALSE for a flag). A field
# missing, of the wrong kind or of a value the build knows nothing of stops
# configure, naming the platform and the field: a packager's build has no
# Python to check the table by its schema.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/json_field.cmake)
# read_platform_table(file): sets PLATFORMS and each platform's fields from the table in file.
function(read_platform_table file)
    # Each field but the name, with the JSON type of its value; those a platform
    # leaves empty where it has no such thing; and the values the build acts on
    # of those that take only some.
    set(fields title:STRING toolchain:STRING system:STRING processor:STRING run:ARRAY build_tools:ARRAY
               run_tools:ARRAY c_library:STRING unpacked:BOOLEAN recorded:ARRAY archive:STRING
               archive_format:STRING suffix:STRING debian:ARRAY rpm:STRING extra_outputs:ARRAY)
    set(may_be_empty c_library suffix debian rpm extra_outputs)
    set(known_system Linux Windows WASI)
    set(known_archive_format tar.gz zip)
    set(known_extra_outputs npm web msi winget scoop)
    file(READ ${file} table)
    # A configure that read the table is stale when it changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(RELATIVE_PATH where ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ${file})
    string(JSON type ERROR_VARIABLE error TYPE "${table}" platforms)
    if(error)
        message(FATAL_ERROR "${where} is not an object with the field \"platforms\": ${error}")
    elseif(NOT type STREQUAL "ARRAY")
        message(FATAL_ERROR "${where}: \"platforms\" is a JSON ${type}, not an array of the platforms' entries.")
    endif()
    string(JSON count LENGTH "${table}" platforms)
    if(count EQUAL 0)
        message(FATAL_ERROR "${where} has no platform: give \"platforms\" an entry for each.")
    endif()
    set(names "")
    foreach(index RANGE 1 ${count})
        math(EXPR position "${index} - 1")
        string(JSON type TYPE "${table}" platforms ${position})
        if(NOT type STREQUAL "OBJECT")
            message(FATAL_ERROR "${where}: platform number ${index} is a JSON ${type}, not an object of its fields.")
        endif()
        string(JSON entry GET "${table}" platforms ${position})
        json_field(name "${entry}" "${where}, platform number ${index}" name STRING)
        list(FIND names "${name}" earlier)
        if(earlier GREATER_EQUAL 0)
            message(FATAL_ERROR "${where}: two platforms are named ${name}: give each a name of its own.")
        endif()
        list(APPEND names ${name})
        foreach(field_and_type ${fields})
            string(REPLACE ":" ";" field_and_type ${field_and_type})
            list(GET field_and_type 0 field)
            list(GET field_and_type 1 type)
            set(empty_allowed "")
            if(field IN_LIST may_be_empty)
                set(empty_allowed MAY_BE_EMPTY)
            endif()
            json_field(value "${entry}" "${where}, platform ${name}" ${field} ${type} ${empty_allowed})
            if(DEFINED known_${field})
                foreach(item ${value})
                    if(NOT item IN_LIST known_${field})
                        list(JOIN known_${field} ", " known)
                        message(FATAL_ERROR "${where}, platform ${name}: the field \"${field}\" holds \"${item}\", "
                                            "which is none of ${known}.")
                    endif()
                endforeach()
            endif()
            string(TOUPPER ${field} variable)
            set(platform_${name}_${variable} "${value}" PARENT_SCOPE)
        endforeach()
    endforeach()
    set(PLATFORMS ${names} PARENT_SCOPE)
endfunction()
if(NOT DEFINED PLATFORMS)
    read_platform_table(${CMAKE_CURRENT_LIST_DIR}/platforms.json)
endif()
