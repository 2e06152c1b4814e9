# What every cross build with one of Debian's cross compilers shares. The
# toolchain file that includes this sets CMAKE_SYSTEM_NAME, CMAKE_SYSTEM_PROCESSOR,
# CROSS_TRIPLET (the prefix of the compiler's tools) and, where the compiler's
# name has one, CROSS_COMPILER_SUFFIX.
set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc${CROSS_COMPILER_SUFFIX})
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++${CROSS_COMPILER_SUFFIX})

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
