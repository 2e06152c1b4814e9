# Cross build for 64-bit RISC-V Linux (riscv64) with Debian's riscv64 cross compiler.
# Debian 12 has no C library for riscv64 but the cross compiler's own, which it keeps.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CROSS_TRIPLET riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross_toolchain.cmake)
