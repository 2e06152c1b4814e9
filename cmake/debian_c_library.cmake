# Has Debian's GCC for CROSS_TRIPLET build against Debian's own current C
# library of that architecture instead of the cross compiler's frozen one in
# /usr/<triplet>, which it searches before anything else, even before a
# --sysroot. That library is libc6-dev:ARCH in /usr/lib/<multiarch> and
# /usr/include/<multiarch>, installed through multiarch; or, for a platform
# whose entry in cmake/platforms.json says unpacked, the same folders below
# the build tree's own root, into which this file has dpkg install it with its
# kernel headers, each at the version packaging/debian-packages.lock.json
# locks, from .debs fetched once and kept in DEBIAN_PACKAGES_CACHE
# (cmake/debian_packages.cmake keeps that root).
# A native compiler uses Debian's already, and is left as it is. The C++ and
# support libraries stay the compiler's own.
# Sets C_LIBRARY_DIR, the folder of the C library the programs are linked with.
set(toolchain_file ${CMAKE_PARENT_LIST_FILE})
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-multiarch OUTPUT_VARIABLE multiarch
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
    # No compiler: cmake/platforms.cmake reads this file for the platform's facts, and names what to install.
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debian_lock.cmake)

# The packages this platform unpacks, as its entry in the table names them
# (the toolchain file has read the table, but not chosen what it unpacks).
if(NOT DEFINED NATIVE_PLATFORM)
    include(${CMAKE_CURRENT_LIST_DIR}/platforms.cmake)
endif()
get_filename_component(toolchain ${toolchain_file} NAME)
set(unpacked "")
foreach(name ${PLATFORMS})
    if(platform_${name}_TOOLCHAIN STREQUAL toolchain)
        set(unpacked ${platform_${name}_UNPACKED_PACKAGES})
    endif()
endforeach()

# Fetches each at its locked version, checks it against apt's signed index of
# its Debian release and has dpkg install them into this tree's root, unless its
# database has them at those versions already; and hands the root on to the
# tree's checks of the compiler.
function(unpack_c_library packages)
    set(DEBIAN_PACKAGES_CACHE ${DEBIAN_CACHE_DIR}/debian-packages CACHE PATH
        "Where the Debian packages a build installs into its own tree are kept once fetched")
    unpacked_packages_root(${CMAKE_BINARY_DIR} root)
    set(current TRUE)
    foreach(package ${packages})
        locked_debian_package(${package} locked_${package})
        if(NOT locked_${package}_FOUND)
            message(FATAL_ERROR "packaging/debian-packages.lock.json does not lock ${package}, which the programs for "
                                "${multiarch} are linked with: ${debian_update_lock_command} --add ${package}")
        endif()
        dpkg_package_facts(${root} ${package} unpacked)
        if(NOT unpacked_FOUND OR NOT unpacked_VERSION STREQUAL locked_${package}_VERSION)
            set(current FALSE)
        endif()
    endforeach()
    if(current)
        return()
    endif()
    set(debs "")
    foreach(package ${packages})
        set(wanted ${package}=${locked_${package}_VERSION})
        set(release ${locked_${package}_DEBIAN})
        apt_index_record(${wanted} offered ${release})
        if(NOT offered_FOUND)
            string(REGEX REPLACE "^[^:]*:?" "" architecture ${package})
            message(FATAL_ERROR "apt's index of Debian ${release} has no ${wanted}, which the lock names for the "
                                "programs for ${multiarch}: Debian no longer serves it, or apt has no index of its "
                                "architecture (dpkg --add-architecture ${architecture} && apt-get update). Bring "
                                "the lock up to date: ${debian_update_lock_command}")
        endif()
        fetch_debian_package(${wanted} ${offered_CHECKSUM} ${offered_FILE} ${DEBIAN_PACKAGES_CACHE}
                             "The programs for ${multiarch} are linked with it" deb ${release})
        list(APPEND debs ${deb})
    endforeach()
    install_into_tree(${CMAKE_BINARY_DIR} "${debs}")
    foreach(package ${packages})
        message(STATUS "Installed ${package} ${locked_${package}_VERSION} into ${root}")
    endforeach()
endfunction()

set(root "")
if(unpacked)
    if(NOT CMAKE_IN_TRY_COMPILE)
        if(NOT CMAKE_TOOLCHAIN_FILE STREQUAL toolchain_file)
            # Read for the platform's facts by another tree, which does not build its programs.
            return()
        endif()
        unpack_c_library("${unpacked}")
        unpacked_packages_root(${CMAKE_BINARY_DIR} C_LIBRARY_ROOT)
    endif()
    set(root ${C_LIBRARY_ROOT})
    list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES C_LIBRARY_ROOT)
endif()
set(C_LIBRARY_DIR ${root}/usr/lib/${multiarch})
if(NOT EXISTS ${C_LIBRARY_DIR}/libc.a AND CMAKE_TOOLCHAIN_FILE)
    message(FATAL_ERROR "${C_LIBRARY_DIR}/libc.a is missing: the programs for ${multiarch} are linked with the "
                        "libc6-dev of that architecture that cmake/platforms.json names")
endif()
set(cross_libc /usr/${CROSS_TRIPLET})
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libc.a OUTPUT_VARIABLE libc
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(libc ${libc} ABSOLUTE)
if(NOT libc MATCHES "^${cross_libc}/")
    return()
endif()

# The headers: the compiler's own list of folders, in its order, with the
# C library's in the place of the cross compiler's, which comes before
# Debian's there, and without the machine's own where the library is unpacked.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -x c++ -E -v /dev/null OUTPUT_QUIET ERROR_VARIABLE search
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "#include <\\.\\.\\.> search starts here:\n *(.*)\nEnd of search list" search "${search}")
string(REGEX REPLACE "\n *" ";" search "${CMAKE_MATCH_1}")
set(c_library_headers ${root}/usr/include/${multiarch} ${root}/usr/include)
set(folders "")
foreach(folder ${search})
    get_filename_component(folder ${folder} ABSOLUTE)
    if(folder STREQUAL "${cross_libc}/include")
        list(APPEND folders ${c_library_headers})
    elseif(NOT folder MATCHES "^/usr/include(/${multiarch})?$")
        list(APPEND folders ${folder})
    endif()
endforeach()
list(TRANSFORM folders PREPEND " -isystem ")
list(JOIN folders "" folders)
set(CMAKE_CXX_FLAGS_INIT "-nostdinc${folders}")
# The libraries: the start files and libc.a from Debian's folder, ahead of the cross compiler's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-B${C_LIBRARY_DIR}/ -L${C_LIBRARY_DIR}")
if(unpacked)
    # Unpacked without the shared C library (libc6), which static programs do
    # without: so every link, the compiler's checks' too, is static.
    string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -static")
endif()
