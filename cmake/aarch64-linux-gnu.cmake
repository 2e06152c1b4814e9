# Build for 64-bit ARM Linux (arm64) with Debian's aarch64 compiler: the native
# one on a 64-bit ARM machine, the cross compiler of g++-aarch64-linux-gnu on any other.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain_platform.cmake)
toolchain_platform(${CMAKE_CURRENT_LIST_FILE})
set(CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross_toolchain.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian_c_library.cmake)
