# The hardening Debian's dpkg-buildflags gives the compiled code of its
# packages, for every target that links project_options, as far as the target
# supports it. The stack protector's canary and _FORTIFY_SOURCE's checked
# functions come from the C library on Linux, and on Windows from GCC's libssp,
# linked in statically. _FORTIFY_SOURCE sees buffer sizes only in optimised
# code, and the C library warns of it elsewhere. WASI's C library has neither;
# its WebAssembly keeps code apart from memory and checks every call's target,
# and has no pages to guard against a stack clash.
if(WASI)
    return()
endif()
target_compile_options(project_options INTERFACE -fstack-protector-strong)
if(WIN32)
    # Given at the link too, the flag has GCC link libssp.
    target_link_options(project_options INTERFACE -fstack-protector-strong)
endif()
target_compile_definitions(project_options INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=3>)

# Windows probes each page of a large stack frame itself, and mingw-w64's GCC
# stops with an internal error on -fstack-clash-protection; nor does Windows
# check branch targets.
if(NOT WIN32)
    target_compile_options(project_options INTERFACE -fstack-clash-protection)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL x86_64)
        target_compile_options(project_options INTERFACE -fcf-protection)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
        target_compile_options(project_options INTERFACE -mbranch-protection=standard)
    endif()
endif()
