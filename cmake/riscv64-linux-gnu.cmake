# Cross build for 64-bit RISC-V Linux (riscv64) with Debian's riscv64 cross compiler.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CROSS_TRIPLET riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross_toolchain.cmake)
