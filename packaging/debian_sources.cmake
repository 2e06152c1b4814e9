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
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/debian_packages.cmake)

foreach(variable SOURCES OUTPUT CACHE_DIR)
    if(NOT ${variable})
        message(FATAL_ERROR "debian_sources.cmake needs -D${variable}=...")
    endif()
endforeach()
list(REMOVE_DUPLICATES SOURCES)
list(SORT SOURCES)
set(debs "")
foreach(source ${SOURCES})
    if(NOT source MATCHES "^([a-z0-9][a-z0-9+.-]+)=([0-9A-Za-z.+~:-]+)$")
        message(FATAL_ERROR "A Debian source is NAME=VERSION, as glibc=2.36-8; not ${source}")
    endif()
    debian_source_package(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} source)
    if(NOT source_FOUND)
        message(FATAL_ERROR "apt's index holds no ${source_PACKAGE}, the source of a library inside the programs, "
                            "which the release must carry: run apt-get update, where Debian's archive can be reached.")
    endif()
    fetch_debian_package(${source_PACKAGE} ${source_CHECKSUM} ${source_FILE} ${CACHE_DIR}
                         "The release must hold it, as the license of a library built into the programs asks" deb)
    list(APPEND debs ${deb})
endforeach()
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(name ${OUTPUT} NAME)
string(REGEX REPLACE "\\.tar(\\.gz)?$" "" name ${name})
file(MAKE_DIRECTORY ${work}/${name})
foreach(deb ${debs})
    get_filename_component(file_name ${deb} NAME)
    file(COPY_FILE ${deb} ${work}/${name}/${file_name})
endforeach()
pack_folder(${work} ${name} ${OUTPUT})
file(REMOVE_RECURSE ${work})
