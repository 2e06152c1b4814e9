# Build for x86-64 Linux with Debian's x86-64 compiler: the native one on an
# x86-64 machine, the cross compiler of g++-x86-64-linux-gnu on any other.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain_platform.cmake)
toolchain_platform(${CMAKE_CURRENT_LIST_FILE})
set(CROSS_TRIPLET x86_64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross_toolchain.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian_c_library.cmake)
