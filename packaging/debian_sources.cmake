# Makes OUTPUT, the release's archive of the sources of the libraries that its
# licenses ask to go along with the programs: for each SOURCES entry
# (NAME=VERSION), Debian's package of that source at exactly that version, below
# one folder named like the archive, packed as the other archives are.
#
# What it fetches it keeps in CACHE_DIR, and a package there whose checksum is
# the one apt's index names is taken from there: so only the first build needs
# the network. The machine's apt configuration stays as it is, and apt checks
# what it fetches against the signed index as ever.
#
#   cmake -DSOURCES=glibc=2.36-9+deb12u15;... -DOUTPUT=.../NAME.tar -DCACHE_DIR=... [-DSOURCE_DIR=...]
#         -P debian_sources.cmake
# (SOURCE_DIR, the git checkout whose last commit gives SOURCE_DATE_EPOCH where it is not set.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/reproducible_tar.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/debian_source_packages.cmake)

# Stops with the message given, leaving no work folder behind.
function(fail)
    file(REMOVE_RECURSE ${work})
    message(FATAL_ERROR ${ARGV})
endfunction()

# Whether the file has the checksum given.
function(has_checksum path checksum result_variable)
    set(actual "")
    if(EXISTS ${path})
        file(SHA256 ${path} actual)
    endif()
    if(actual STREQUAL checksum)
        set(${result_variable} TRUE PARENT_SCOPE)
    else()
        set(${result_variable} FALSE PARENT_SCOPE)
    endif()
endfunction()

foreach(variable SOURCES OUTPUT CACHE_DIR)
    if(NOT ${variable})
        message(FATAL_ERROR "debian_sources.cmake needs -D${variable}=...")
    endif()
endforeach()
list(REMOVE_DUPLICATES SOURCES)
list(SORT SOURCES)
file(MAKE_DIRECTORY ${CACHE_DIR})
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(name ${OUTPUT} NAME)
string(REGEX REPLACE "\\.tar(\\.gz)?$" "" name ${name})
file(MAKE_DIRECTORY ${work}/${name} ${work}/download)
# apt fetches as its own user where it can, which must be able to write the folder.
execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND id -u _apt OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE no_apt_user)
if(user STREQUAL "0" AND no_apt_user EQUAL 0)
    execute_process(COMMAND chown _apt ${work}/download COMMAND_ERROR_IS_FATAL ANY)
endif()

foreach(source ${SOURCES})
    if(NOT source MATCHES "^([a-z0-9][a-z0-9+.-]+)=([0-9A-Za-z.+~:-]+)$")
        fail("A Debian source is NAME=VERSION, as glibc=2.36-8; not ${source}")
    endif()
    debian_source_package(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} package checksum file_name)
    if(NOT checksum)
        fail("apt's index holds no ${package} at version ${CMAKE_MATCH_2}, the source of a library inside the "
             "programs, which the release must carry: run apt-get update, where Debian's archive can be reached.")
    endif()
    has_checksum(${CACHE_DIR}/${file_name} ${checksum} cached)
    if(NOT cached)
        message(STATUS "Fetching ${package} ${CMAKE_MATCH_2}")
        execute_process(COMMAND apt-get -q download ${package}=${CMAKE_MATCH_2}
                        WORKING_DIRECTORY ${work}/download
                        OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE status)
        has_checksum(${work}/download/${file_name} ${checksum} fetched)
        if(NOT status EQUAL 0 OR NOT fetched)
            fail("${log}${package} ${CMAKE_MATCH_2} could not be fetched. The release must hold it, as the license "
                 "of a library built into the programs asks: fetch it once where Debian's archive can be reached, "
                 "or put ${file_name} into ${CACHE_DIR}, where every later build finds it without the network.")
        endif()
        file(COPY_FILE ${work}/download/${file_name} ${CACHE_DIR}/${file_name})
    endif()
    file(COPY_FILE ${CACHE_DIR}/${file_name} ${work}/${name}/${file_name})
endforeach()
pack_folder(${work} ${name} ${OUTPUT})
file(REMOVE_RECURSE ${work})
