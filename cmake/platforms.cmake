# The platforms the programs are built for, one entry each. Everything that
# builds, tests or packages the programs of a platform takes its facts from here:
#   name        also the name of its configure, build and workflow presets
#   TOOLCHAIN   its toolchain file in cmake/; none for the programs this machine builds itself
#   RUN         how tests run its programs: native, or the runner and its options;
#               qemu's static build, which runs in an empty root as the programs do
#   BUILD_TOOLS the Debian packages that bring its compiler
#   RUN_TOOLS   the Debian packages that bring its runner, where it needs one
#   ARCHIVE     the platform as the name of its archive says it
#   DEBIAN      the Debian architectures whose .deb holds its programs
#   RPM         the architecture of its .rpm
#
# Run as a script, it prints the Debian packages of every platform's tools:
#   cmake -P cmake/platforms.cmake
set(PLATFORMS "")
macro(platform name)
    cmake_parse_arguments(platform_${name} "" "TOOLCHAIN;ARCHIVE;RPM" "RUN;BUILD_TOOLS;RUN_TOOLS;DEBIAN" ${ARGN})
    list(APPEND PLATFORMS ${name})
endmacro()

platform(linux-x86_64 RUN native BUILD_TOOLS g++
         ARCHIVE linux-x86_64 DEBIAN amd64 RPM x86_64)
platform(linux-arm64 TOOLCHAIN aarch64-linux-gnu.cmake RUN qemu-aarch64-static
         BUILD_TOOLS g++-aarch64-linux-gnu RUN_TOOLS qemu-user-static
         ARCHIVE linux-arm64 DEBIAN arm64 RPM aarch64)
# ARMv5TE soft-float code, which runs on the ARMv6 of the first Raspberry Pi and
# Pi Zero and on every later 32-bit ARM; so the tests run it on that CPU. Its
# Debian packages are for armhf, the architecture of Raspberry Pi OS and of
# Debian on 32-bit ARM, and for armel.
platform(linux-armel TOOLCHAIN arm-linux-gnueabi.cmake RUN qemu-arm-static -cpu arm1176
         BUILD_TOOLS g++-arm-linux-gnueabi RUN_TOOLS qemu-user-static
         ARCHIVE linux-arm-32bit-armv6-and-later DEBIAN armhf armel)
platform(linux-riscv64 TOOLCHAIN riscv64-linux-gnu.cmake RUN qemu-riscv64-static
         BUILD_TOOLS g++-riscv64-linux-gnu RUN_TOOLS qemu-user-static
         ARCHIVE linux-riscv64 DEBIAN riscv64)
platform(windows TOOLCHAIN mingw-w64-x86_64.cmake RUN wine64
         BUILD_TOOLS g++-mingw-w64-x86-64 RUN_TOOLS wine64
         ARCHIVE win64)

# find_platform_tools(name): for a platform built by a toolchain file, finds its
# compiler, objdump and runner, and sets in the caller's scope
#   platform_<name>_SYSTEM     the system it builds for (Linux, Windows)
#   platform_<name>_SUFFIX     the suffix of its programs' file names
#   platform_<name>_OBJDUMP    its objdump
#   platform_<name>_RUNNER     its runner with the runner's options
#   platform_<name>_COMPILER   its compiler, if found
#   platform_<name>_MISSING    the Debian packages it needs when a tool is missing, else ""
function(find_platform_tools name)
    # The toolchain file only sets variables, which stay in this function.
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${platform_${name}_TOOLCHAIN})
    # Not cached, so that a change of the table or of what is installed shows at the next configure.
    find_program(compiler ${CMAKE_CXX_COMPILER} NO_CACHE)
    find_program(objdump ${CROSS_TRIPLET}-objdump NO_CACHE)
    set(runner ${platform_${name}_RUN})
    list(POP_FRONT runner runner_program)
    find_program(runner_path ${runner_program} PATHS /usr/lib/wine NO_CACHE)
    set(missing "")
    if(NOT compiler OR NOT objdump OR NOT runner_path)
        set(missing ${platform_${name}_BUILD_TOOLS} ${platform_${name}_RUN_TOOLS})
        list(JOIN missing " " missing)
    endif()
    set(suffix "")
    if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
        set(suffix .exe)
    endif()
    set(platform_${name}_SYSTEM ${CMAKE_SYSTEM_NAME} PARENT_SCOPE)
    set(platform_${name}_SUFFIX "${suffix}" PARENT_SCOPE)
    set(platform_${name}_COMPILER ${compiler} PARENT_SCOPE)
    set(platform_${name}_OBJDUMP ${objdump} PARENT_SCOPE)
    set(platform_${name}_RUNNER ${runner_path} ${runner} PARENT_SCOPE)
    set(platform_${name}_MISSING "${missing}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    set(tools "")
    foreach(name ${PLATFORMS})
        list(APPEND tools ${platform_${name}_BUILD_TOOLS} ${platform_${name}_RUN_TOOLS})
    endforeach()
    list(REMOVE_DUPLICATES tools)
    list(JOIN tools " " tools)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${tools})
endif()
