# What every build with one of Debian's GCC compilers named for their target
# shares, native or cross. The toolchain file that includes this sets, after
# cmake/toolchain_platform.cmake, CROSS_TRIPLET (the prefix of the
# compiler's tools) and, where the compiler's name has one, CROSS_COMPILER_SUFFIX.
set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc${CROSS_COMPILER_SUFFIX})
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++${CROSS_COMPILER_SUFFIX})
# What lists the shared libraries or DLLs a program needs.
set(PROGRAM_OBJDUMP ${CROSS_TRIPLET}-objdump)
