# Where the release finds the source of a library that Debian built: Debian
# ships the complete source of its toolchain's libraries, the upstream tarball
# with Debian's patches and build rules, as a package of their own named after
# the source with "-source" (glibc-source holds glibc's), at the version of each
# build that its archive still carries. apt's signed index names each such
# package's checksum.
cmake_minimum_required(VERSION 3.25)

# debian_source_package(SOURCE VERSION PACKAGE_VARIABLE CHECKSUM_VARIABLE FILE_VARIABLE):
# the package holding SOURCE at exactly VERSION, and the SHA-256 and file name
# apt's index gives it; the checksum is "" when the index has no such version.
function(debian_source_package source version package_variable checksum_variable file_variable)
    set(package ${source}-source)
    execute_process(COMMAND apt-cache show ${package}=${version}
                    OUTPUT_VARIABLE record ERROR_QUIET RESULT_VARIABLE status)
    set(checksum "")
    if(status EQUAL 0 AND record MATCHES "\nSHA256: ([0-9a-f]+)")
        set(checksum ${CMAKE_MATCH_1})
    endif()
    # apt names a downloaded package NAME_VERSION_ARCH.deb, with an epoch's colon as %3a.
    string(REPLACE ":" "%3a" file_version ${version})
    set(${package_variable} ${package} PARENT_SCOPE)
    set(${checksum_variable} ${checksum} PARENT_SCOPE)
    set(${file_variable} ${package}_${file_version}_all.deb PARENT_SCOPE)
endfunction()
