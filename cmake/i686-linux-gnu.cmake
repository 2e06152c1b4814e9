# Cross build for 32-bit x86 Linux (i386) with Debian's i686 cross compiler,
# whose code is for the i686 without SSE: so the programs run on every 32-bit
# x86 PC from the Pentium Pro and Pentium II on.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain_platform.cmake)
toolchain_platform(${CMAKE_CURRENT_LIST_FILE})
set(CROSS_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross_toolchain.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian_c_library.cmake)
