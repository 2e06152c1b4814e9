# What CMake needs to know of WASI, the system interface of WebAssembly, which
# CMake 3.25 does not know: programs end in .wasm, libraries are static archives.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
set(CMAKE_FIND_LIBRARY_PREFIXES lib)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(UNIX 1)
set(WASI 1)
