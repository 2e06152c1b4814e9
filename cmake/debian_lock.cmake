# The lock: packaging/debian-packages.lock.json names every Debian package
# whose files go into the programs or the release, as dpkg names it, with its
# exact version and the Debian release it comes from ("debian", a codename).
# The release is built with exactly those; the release program brings the lock
# up to date (make_release.py update-lock) and checks it against what Debian
# offers (make_release.py check-lock).
#
# locked_debian_package(package prefix): sets <prefix>_FOUND, whether the lock
# names the package, and its <prefix>_VERSION and <prefix>_DEBIAN ("" where it
# does not, which asks the machine's own release).
# check_debian_lock(packages unpacked mode): holds the packages (as
# cmake/platforms.cmake names them) to the lock; unpacked are those of them a
# tree installs into its own root, at the locked version, which need only be
# locked (whether Debian still serves it is check-lock's). mode FATAL_ERROR stops
# configure, naming each package that differs and the command that fixes it;
# WARNING says so and goes on, and passes over packages that are not installed
# or not locked (those of a platform the release does not make yet).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/json_field.cmake)
set(DEBIAN_LOCK_FILE ${CMAKE_CURRENT_LIST_DIR}/../packaging/debian-packages.lock.json)
cmake_path(NORMAL_PATH DEBIAN_LOCK_FILE)
set(debian_update_lock_command "/usr/bin/python3 packaging/make_release.py update-lock")

# read_debian_lock(): sets DEBIAN_LOCKED, the packages in the lock, and for
# each debian_lock_<C identifier of its name>_VERSION and _DEBIAN, once.
macro(read_debian_lock)
    if(NOT DEFINED DEBIAN_LOCKED)
        file(READ ${DEBIAN_LOCK_FILE} debian_lock_json)
        if(NOT CMAKE_SCRIPT_MODE_FILE)
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DEBIAN_LOCK_FILE})
        endif()
        set(DEBIAN_LOCKED "")
        string(JSON debian_lock_type ERROR_VARIABLE debian_lock_error TYPE "${debian_lock_json}" packages)
        if(NOT debian_lock_type STREQUAL "ARRAY")
            message(FATAL_ERROR "packaging/debian-packages.lock.json needs an array \"packages\" of "
                                "{\"package\", \"version\", \"debian\"}: ${debian_lock_error}")
        endif()
        string(JSON debian_lock_count LENGTH "${debian_lock_json}" packages)
        math(EXPR debian_lock_last "${debian_lock_count} - 1")
        foreach(debian_lock_index RANGE ${debian_lock_last})
            string(JSON debian_lock_entry GET "${debian_lock_json}" packages ${debian_lock_index})
            set(debian_lock_where "packaging/debian-packages.lock.json, entry ${debian_lock_index}")
            json_field(debian_lock_name "${debian_lock_entry}" "${debian_lock_where}" package STRING)
            string(MAKE_C_IDENTIFIER "${debian_lock_name}" debian_lock_id)
            json_field(debian_lock_${debian_lock_id}_VERSION "${debian_lock_entry}" "${debian_lock_where}" version STRING)
            json_field(debian_lock_${debian_lock_id}_DEBIAN "${debian_lock_entry}" "${debian_lock_where}" debian STRING)
            list(APPEND DEBIAN_LOCKED "${debian_lock_name}")
        endforeach()
    endif()
endmacro()

function(locked_debian_package package prefix)
    read_debian_lock()
    string(MAKE_C_IDENTIFIER "${package}" id)
    list(FIND DEBIAN_LOCKED "${package}" at)
    if(at LESS 0)
        set(${prefix}_FOUND FALSE PARENT_SCOPE)
        set(${prefix}_VERSION "" PARENT_SCOPE)
        set(${prefix}_DEBIAN "" PARENT_SCOPE)
        return()
    endif()
    set(${prefix}_FOUND TRUE PARENT_SCOPE)
    set(${prefix}_VERSION ${debian_lock_${id}_VERSION} PARENT_SCOPE)
    set(${prefix}_DEBIAN ${debian_lock_${id}_DEBIAN} PARENT_SCOPE)
endfunction()

function(check_debian_lock packages unpacked mode)
    read_debian_lock()
    set(problems "")
    set(installs "")
    set(taken "")
    foreach(package ${packages})
        list(FIND unpacked ${package} is_unpacked)
        if(is_unpacked GREATER_EQUAL 0)
            set(name ${package})
            set(installed "")
        else()
            dpkg_package_facts("" ${package} facts)
            if(NOT facts_FOUND AND mode STREQUAL "WARNING")
                continue()
            endif()
            set(name ${package})
            set(installed "not installed")
            if(facts_FOUND)
                set(name ${facts_PACKAGE})
                set(installed ${facts_VERSION})
            endif()
        endif()
        list(APPEND taken ${name})
        locked_debian_package(${name} locked)
        if(NOT locked_FOUND AND mode STREQUAL "WARNING")
            continue()
        elseif(NOT locked_FOUND)
            string(APPEND problems "\n  ${name}: not locked; lock it: ${debian_update_lock_command} --add ${name}")
        elseif(is_unpacked LESS 0 AND NOT installed STREQUAL locked_VERSION)
            string(APPEND problems "\n  ${name}: locked ${locked_VERSION}, installed ${installed}")
            list(APPEND installs ${name}=${locked_VERSION})
        endif()
    endforeach()
    if(mode STREQUAL "FATAL_ERROR")
        foreach(name ${DEBIAN_LOCKED})
            list(FIND taken ${name} at)
            if(at LESS 0)
                string(APPEND problems "\n  ${name}: locked, but nothing takes it; take its entry out of the lock")
            endif()
        endforeach()
    endif()
    if(NOT problems)
        return()
    endif()
    set(fix "")
    if(installs)
        list(JOIN installs " " installs)
        set(fix "\nInstall the locked versions: apt-get install --allow-downgrades ${installs}")
    endif()
    if(mode STREQUAL "FATAL_ERROR")
        set(consequence "A release is built with exactly the Debian packages packaging/debian-packages.lock.json names")
    else()
        string(CONCAT consequence "These programs are not built as a release is, with the Debian packages of "
                                  "packaging/debian-packages.lock.json")
    endif()
    message(${mode} "${consequence}, and here they differ:${problems}${fix}")
endfunction()
