# The hardening Debian's dpkg-buildflags gives the compiled code of its
# packages, as far as each target supports it, for every target that links
# project_options.
#
# The canary of -fstack-protector-strong and the checked functions of
# _FORTIFY_SOURCE come from the C library on Linux and from GCC's libssp on
# Windows, which the static link takes in whole. _FORTIFY_SOURCE checks only
# what optimisation can see of buffer sizes, and unoptimised it is an error.
target_compile_options(project_options INTERFACE -fstack-protector-strong)
if(WIN32)
    # Given at the link too, the flag has GCC link libssp.
    target_link_options(project_options INTERFACE -fstack-protector-strong)
endif()
target_compile_definitions(project_options INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=3>)

# Windows probes each page of a large stack frame itself, and mingw-w64's GCC
# fails on -fstack-clash-protection; nor does Windows check branch targets.
if(NOT WIN32)
    target_compile_options(project_options INTERFACE -fstack-clash-protection)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL x86_64)
        target_compile_options(project_options INTERFACE -fcf-protection)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
        target_compile_options(project_options INTERFACE -mbranch-protection=standard)
    endif()
endif()
