# Cross build for 64-bit Windows with Debian's mingw-w64. The win32 thread
# model needs no winpthread DLL.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain_platform.cmake)
toolchain_platform(${CMAKE_CURRENT_LIST_FILE})
set(CROSS_TRIPLET x86_64-w64-mingw32)
set(CROSS_COMPILER_SUFFIX -win32)
set(CMAKE_RC_COMPILER ${CROSS_TRIPLET}-windres)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross_toolchain.cmake)
