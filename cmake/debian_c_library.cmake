# Has Debian's GCC for CROSS_TRIPLET build against Debian's own current C
# library of that architecture instead of the cross compiler's frozen one in
# /usr/<triplet>, which it searches before anything else, even before a
# --sysroot. That library is libc6-dev:ARCH in /usr/lib/<multiarch> and
# /usr/include/<multiarch>, installed through multiarch; or, for a platform
# whose entry in cmake/platforms.json says unpacked, the same folders below
# the build tree's own root, into which the release program has dpkg install
# it with its kernel headers, each at the version the lock names.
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

# The platform of this toolchain file, and whether its entry in the table says
# its build unpacks the C library (the release program knows which packages).
if(NOT DEFINED NATIVE_PLATFORM)
    include(${CMAKE_CURRENT_LIST_DIR}/platforms.cmake)
endif()
get_filename_component(toolchain ${toolchain_file} NAME)
set(unpacked OFF)
foreach(name ${PLATFORMS})
    if(platform_${name}_TOOLCHAIN STREQUAL toolchain)
        set(platform ${name})
        set(unpacked ${platform_${name}_UNPACKED})
    endif()
endforeach()

set(root "")
if(unpacked)
    if(NOT CMAKE_IN_TRY_COMPILE)
        if(NOT CMAKE_TOOLCHAIN_FILE STREQUAL toolchain_file)
            # Read for the platform's facts by another tree, which does not build its programs.
            return()
        endif()
        include(${CMAKE_CURRENT_LIST_DIR}/release_python.cmake)
        if(NOT RELEASE_PYTHON)
            message(FATAL_ERROR "The programs for ${multiarch} are linked with Debian packages the release program "
                                "unpacks into the tree, which needs Debian's python3, python3-debian and python3-apt")
        endif()
        # The release program keeps the tree's root as it is where it holds them at their locked versions,
        # and prints the root.
        execute_process(COMMAND ${RELEASE_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/../packaging/make_release.py unpack
                                --tree ${CMAKE_BINARY_DIR} --why "the programs for ${multiarch} are linked with it"
                                --platform ${platform}
                        OUTPUT_VARIABLE C_LIBRARY_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "The C library for ${multiarch} could not be unpacked into ${CMAKE_BINARY_DIR}.")
        endif()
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
