# Cross build for 32-bit ARM Linux with Debian's armel cross compiler, whose
# code and libraries are ARMv5TE with soft float: so the programs run on every
# 32-bit ARM from the ARMv6 of the first Raspberry Pi on. Linked with Debian's
# own libc6-dev:armel, unpacked into the tree, as cmake/platforms.json says.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain_platform.cmake)
toolchain_platform(${CMAKE_CURRENT_LIST_FILE})
set(CROSS_TRIPLET arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross_toolchain.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian_c_library.cmake)
