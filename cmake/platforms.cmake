# The platforms the programs are built for, one entry each. Everything that
# builds, tests or packages the programs of a platform takes its facts from here:
#   name        also the name of its configure, build and workflow presets
#   SYSTEM      the system its programs run on, and
#   PROCESSOR   their processor, as CMAKE_SYSTEM_NAME and CMAKE_SYSTEM_PROCESSOR
#               name them: a tree builds for the platform of both
#   TOOLCHAIN   its toolchain file in cmake/, which sets both; none for the
#               one that this machine builds natively
#   RUN         how tests run its programs: native, or the runner and its options;
#               qemu's static build, which runs in an empty root as the programs do
#   BUILD_TOOLS the Debian packages that bring its compiler
#   RUN_TOOLS   the Debian packages that bring its runner, where it needs one
#   RECORDED    the Debian packages whose files go into its programs (compiler,
#               binutils, C and C++ libraries and their headers), whose versions
#               the release's record of its build environment names
#   ARCHIVE     the platform as the name of its archive says it
#   DEBIAN      the Debian architectures whose .deb holds its programs
#   RPM         the architecture of its .rpm
#
# Run as a script, it prints the Debian packages of every platform's tools:
#   cmake -P cmake/platforms.cmake
set(PLATFORMS "")
macro(platform name)
    cmake_parse_arguments(platform_${name} "" "SYSTEM;PROCESSOR;TOOLCHAIN;ARCHIVE;RPM"
                          "RUN;BUILD_TOOLS;RUN_TOOLS;RECORDED;DEBIAN" ${ARGN})
    list(APPEND PLATFORMS ${name})
endmacro()

platform(linux-x86_64 SYSTEM Linux PROCESSOR x86_64 RUN native BUILD_TOOLS g++
         RECORDED g++-12 gcc-12 binutils-x86-64-linux-gnu libbinutils libstdc++-12-dev libgcc-12-dev libc6-dev
                  linux-libc-dev
         ARCHIVE linux-x86_64 DEBIAN amd64 RPM x86_64)
platform(linux-arm64 SYSTEM Linux PROCESSOR aarch64 TOOLCHAIN aarch64-linux-gnu.cmake RUN qemu-aarch64-static
         BUILD_TOOLS g++-aarch64-linux-gnu RUN_TOOLS qemu-user-static
         RECORDED g++-12-aarch64-linux-gnu gcc-12-aarch64-linux-gnu binutils-aarch64-linux-gnu
                  libstdc++-12-dev-arm64-cross libgcc-12-dev-arm64-cross libc6-dev-arm64-cross
                  linux-libc-dev-arm64-cross
         ARCHIVE linux-arm64 DEBIAN arm64 RPM aarch64)
# ARMv5TE soft-float code, which runs on the ARMv6 of the first Raspberry Pi and
# Pi Zero and on every later 32-bit ARM; so the tests run it on that CPU. Its
# Debian packages are for armhf, the architecture of Raspberry Pi OS and of
# Debian on 32-bit ARM, and for armel.
platform(linux-armel SYSTEM Linux PROCESSOR arm TOOLCHAIN arm-linux-gnueabi.cmake RUN qemu-arm-static -cpu arm1176
         BUILD_TOOLS g++-arm-linux-gnueabi RUN_TOOLS qemu-user-static
         RECORDED g++-12-arm-linux-gnueabi gcc-12-arm-linux-gnueabi binutils-arm-linux-gnueabi
                  libstdc++-12-dev-armel-cross libgcc-12-dev-armel-cross libc6-dev-armel-cross
                  linux-libc-dev-armel-cross
         ARCHIVE linux-arm-32bit-armv6-and-later DEBIAN armhf armel)
platform(linux-riscv64 SYSTEM Linux PROCESSOR riscv64 TOOLCHAIN riscv64-linux-gnu.cmake RUN qemu-riscv64-static
         BUILD_TOOLS g++-riscv64-linux-gnu RUN_TOOLS qemu-user-static
         RECORDED g++-12-riscv64-linux-gnu gcc-12-riscv64-linux-gnu binutils-riscv64-linux-gnu
                  libstdc++-12-dev-riscv64-cross libgcc-12-dev-riscv64-cross libc6-dev-riscv64-cross
                  linux-libc-dev-riscv64-cross
         ARCHIVE linux-riscv64 DEBIAN riscv64)
platform(windows SYSTEM Windows PROCESSOR x86_64 TOOLCHAIN mingw-w64-x86_64.cmake RUN wine64
         BUILD_TOOLS g++-mingw-w64-x86-64 RUN_TOOLS wine64
         RECORDED g++-mingw-w64-x86-64-win32 gcc-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
                  mingw-w64-x86-64-dev mingw-w64-common
         ARCHIVE win64)

# find_platform_tools(name): for a platform built by a toolchain file, finds its
# compiler, objdump, runner and resource compiler, and sets in the caller's scope
#   platform_<name>_SUFFIX     the suffix of its programs' file names
#   platform_<name>_OBJDUMP    its objdump
#   platform_<name>_RUNNER     its runner with the runner's options
#   platform_<name>_RC         its resource compiler, which also reads a program's resources back, if it has one
#   platform_<name>_COMPILER   its compiler, if found
#   platform_<name>_MISSING    the Debian packages it needs when a tool is missing, else ""
function(find_platform_tools name)
    # The toolchain file only sets variables, which stay in this function.
    include(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${platform_${name}_TOOLCHAIN})
    if(NOT "${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}" STREQUAL
           "${platform_${name}_SYSTEM} ${platform_${name}_PROCESSOR}")
        message(FATAL_ERROR "cmake/${platform_${name}_TOOLCHAIN} builds for ${CMAKE_SYSTEM_NAME} on "
                            "${CMAKE_SYSTEM_PROCESSOR}, but its platform ${name} is ${platform_${name}_SYSTEM} on "
                            "${platform_${name}_PROCESSOR}")
    endif()
    # Not cached, so that a change of the table or of what is installed shows at the next configure.
    find_program(compiler ${CMAKE_CXX_COMPILER} NO_CACHE)
    find_program(objdump ${CROSS_TRIPLET}-objdump NO_CACHE)
    set(runner ${platform_${name}_RUN})
    list(POP_FRONT runner runner_program)
    find_program(runner_path ${runner_program} PATHS /usr/lib/wine NO_CACHE)
    if(CMAKE_RC_COMPILER)
        find_program(resource_compiler ${CMAKE_RC_COMPILER} NO_CACHE)
    endif()
    set(missing "")
    if(NOT compiler OR NOT objdump OR NOT runner_path OR (CMAKE_RC_COMPILER AND NOT resource_compiler))
        set(missing ${platform_${name}_BUILD_TOOLS} ${platform_${name}_RUN_TOOLS})
        list(JOIN missing " " missing)
    endif()
    set(suffix "")
    if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
        set(suffix .exe)
    endif()
    set(platform_${name}_SUFFIX "${suffix}" PARENT_SCOPE)
    set(platform_${name}_COMPILER ${compiler} PARENT_SCOPE)
    set(platform_${name}_OBJDUMP ${objdump} PARENT_SCOPE)
    set(platform_${name}_RUNNER ${runner_path} ${runner} PARENT_SCOPE)
    set(platform_${name}_RC "${resource_compiler}" PARENT_SCOPE)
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
