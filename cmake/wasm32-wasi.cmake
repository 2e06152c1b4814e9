# Build for WebAssembly with Debian's clang 19 and wasm-ld: WASI preview 1
# commands, kantweg.wasm and senkweg.wasm, over wasi-libc and LLVM's libc++ for
# wasm32, which Node runs through wasm/run.js. Debian's wasm32 libc++abi has no
# exception support, so the code is built without exceptions, and the runtime
# ends the program where an error is raised (runtime/unhandled_error_report.h).
include(${CMAKE_CURRENT_LIST_DIR}/toolchain_platform.cmake)
toolchain_platform(${CMAKE_CURRENT_LIST_FILE})
# CMake 3.25 knows no WASI: its settings are in cmake/Platform/WASI.cmake.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_STRIP llvm-strip-19)
set(C_LIBRARY_DIR /usr/lib/wasm32-wasi)
# What lists the imports of a program, which must all be WASI's.
set(PROGRAM_OBJDUMP wasm-objdump)
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# The smallest code, since a browser loads it, without the names of its
# functions. clang runs binaryen's wasm-opt over an optimised link whenever it
# finds it, which takes off a little more: so that the programs' bytes do not
# depend on what is installed, the build needs it.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "Flags of a release build")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-s")
find_program(WASM_OPT wasm-opt)
if(NOT WASM_OPT AND CMAKE_TOOLCHAIN_FILE)
    message(FATAL_ERROR "The WebAssembly programs are built with binaryen's wasm-opt: apt-get install binaryen")
endif()
