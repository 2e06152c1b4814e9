# Cross build for 64-bit RISC-V Linux (riscv64) with Debian's riscv64 cross
# compiler, linked with Debian 13's own libc6-dev:riscv64, unpacked into the
# tree, as cmake/platforms.json says: Debian 12 has no riscv64 C library but
# the cross compiler's, which it never updates.
include(${CMAKE_CURRENT_LIST_DIR}/toolchain_platform.cmake)
toolchain_platform(${CMAKE_CURRENT_LIST_FILE})
set(CROSS_TRIPLET riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross_toolchain.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian_c_library.cmake)
# GNU ld 2.40 crashes on that libc.a; LLVM 19's lld links it. GCC runs the
# ld.lld of its -B folders first, and LLVM 19's folder holds no other tool of GCC's.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -B/usr/lib/llvm-19/bin/ -fuse-ld=lld")
