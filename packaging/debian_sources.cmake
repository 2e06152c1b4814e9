# Makes OUTPUT, the release's archive of the Debian source packages SOURCES
# (NAME=VERSION each): every .dsc with the files it names, below one folder
# named like the archive, packed as the other archives are.
#
# What it fetches it keeps in CACHE_DIR, and a source whose files there match
# its .dsc's Checksums-Sha256 is taken from there: so only the first build needs
# the network. It fetches by `apt-get source --download-only` through an apt
# configuration of its own: a deb-src entry for each deb entry of this machine's
# apt sources, and its own index lists and cache. The machine's apt
# configuration stays as it is, and apt checks the archives' signatures as ever.
#
#   cmake -DSOURCES=glibc=2.36-9+deb12u15;glibc=2.36-8 -DOUTPUT=.../NAME.tar|.tar.gz -DCACHE_DIR=...
#         [-DSOURCE_DIR=...] -P debian_sources.cmake
# (SOURCE_DIR, the git checkout whose last commit gives SOURCE_DATE_EPOCH where it is not set.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/reproducible_tar.cmake)

# The files a source's .dsc in CACHE_DIR names, with itself first, as the list
# `files`; empty unless every one of them is there with the checksum it names.
function(cached_files source)
    string(REGEX REPLACE "^(.*)=([0-9]+:)?(.*)$" "\\1_\\3.dsc" dsc ${source})
    set(files "")
    if(EXISTS ${CACHE_DIR}/${dsc})
        set(files ${dsc})
        file(STRINGS ${CACHE_DIR}/${dsc} lines)
        set(in_checksums FALSE)
        foreach(line ${lines})
            if(line MATCHES "^Checksums-Sha256:")
                set(in_checksums TRUE)
            elseif(in_checksums AND line MATCHES "^ ([0-9a-f]+) [0-9]+ (.+)$")
                set(file ${CMAKE_MATCH_2})
                set(checksum "")
                if(EXISTS ${CACHE_DIR}/${file})
                    file(SHA256 ${CACHE_DIR}/${file} checksum)
                endif()
                if(NOT checksum STREQUAL CMAKE_MATCH_1)
                    set(files "")
                    break()
                endif()
                list(APPEND files ${file})
            else()
                set(in_checksums FALSE)
            endif()
        endforeach()
        list(LENGTH files count)
        if(count LESS 2)
            set(files "")
        endif()
    endif()
    set(files ${files} PARENT_SCOPE)
endfunction()

# The deb-src entries of the machine's deb entries, in apt's two formats: the
# one-line lists with each "deb" line's type changed, the deb822 files with
# each stanza's types made deb-src (a stanza not enabled stays so).
function(write_source_entries lists_file parts_dir)
    execute_process(COMMAND apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d
                    OUTPUT_VARIABLE settings COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "list='([^']*)'" _ "${settings}")
    set(machine_list ${CMAKE_MATCH_1})
    string(REGEX MATCH "parts='([^']*)'" _ "${settings}")
    set(machine_parts ${CMAKE_MATCH_1})
    file(GLOB one_line_files ${machine_parts}*.list)
    if(EXISTS ${machine_list})
        list(PREPEND one_line_files ${machine_list})
    endif()
    set(entries "")
    foreach(list_file ${one_line_files})
        file(STRINGS ${list_file} lines REGEX "^[ \t]*deb[ \t]")
        foreach(line ${lines})
            string(REGEX REPLACE "^[ \t]*deb" "deb-src" line "${line}")
            string(APPEND entries "${line}\n")
        endforeach()
    endforeach()
    file(WRITE ${lists_file} "${entries}")
    file(GLOB deb822_files ${machine_parts}*.sources)
    foreach(sources_file ${deb822_files})
        file(READ ${sources_file} stanzas)
        string(REGEX REPLACE "(^|\n)Types:[^\n]*" "\\1Types: deb-src" stanzas "${stanzas}")
        get_filename_component(name ${sources_file} NAME)
        file(WRITE ${parts_dir}/${name} "${stanzas}")
    endforeach()
endfunction()

# Stops with the message given, leaving no work folder behind.
function(fail)
    file(REMOVE_RECURSE ${work})
    message(FATAL_ERROR ${ARGV})
endfunction()

foreach(variable SOURCES OUTPUT CACHE_DIR)
    if(NOT ${variable})
        message(FATAL_ERROR "debian_sources.cmake needs -D${variable}=...")
    endif()
endforeach()
list(REMOVE_DUPLICATES SOURCES)
foreach(source ${SOURCES})
    if(NOT source MATCHES "^[a-z0-9][a-z0-9+.-]+=[0-9A-Za-z.+~:-]+$")
        message(FATAL_ERROR "A Debian source is NAME=VERSION, as glibc=2.36-8; not ${source}")
    endif()
endforeach()
file(MAKE_DIRECTORY ${CACHE_DIR})
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE work OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

set(missing "")
foreach(source ${SOURCES})
    cached_files(${source})
    if(NOT files)
        list(APPEND missing ${source})
    endif()
endforeach()

if(missing)
    list(JOIN missing " " missing_text)
    message(STATUS "Fetching the Debian sources ${missing_text}")
    set(apt ${work}/apt)
    # apt fetches as its own user where it can, which must reach the folders it writes to.
    set(folders ${work} ${apt} ${apt}/sources.list.d ${apt}/lists ${apt}/lists/partial ${apt}/cache
                ${apt}/cache/archives ${apt}/cache/archives/partial ${apt}/state ${work}/download)
    file(MAKE_DIRECTORY ${folders})
    file(CHMOD ${folders} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE)
    execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND id -u _apt OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE no_apt_user)
    if(user STREQUAL "0" AND no_apt_user EQUAL 0)
        execute_process(COMMAND chown _apt ${work}/download COMMAND_ERROR_IS_FATAL ANY)
    endif()
    write_source_entries(${apt}/sources.list ${apt}/sources.list.d)
    file(WRITE ${apt}/apt.conf
         "Dir::Etc::SourceList \"${apt}/sources.list\";\n"
         "Dir::Etc::SourceParts \"${apt}/sources.list.d\";\n"
         "Dir::State \"${apt}/state\";\n"
         "Dir::State::Lists \"${apt}/lists\";\n"
         "Dir::Cache \"${apt}/cache\";\n"
         "APT::Get::Only-Source \"true\";\n")
    set(ENV{APT_CONFIG} ${apt}/apt.conf)
    # apt fetches no file that it finds with the right checksum, as an upstream source shared by two versions.
    file(GLOB kept ${CACHE_DIR}/*)
    foreach(file ${kept})
        get_filename_component(file_name ${file} NAME)
        file(CREATE_LINK ${file} ${work}/download/${file_name} COPY_ON_ERROR)
    endforeach()
    execute_process(COMMAND apt-get -q update OUTPUT_VARIABLE log ERROR_VARIABLE log)
    execute_process(COMMAND apt-get -q source --download-only ${missing}
                    WORKING_DIRECTORY ${work}/download
                    OUTPUT_VARIABLE fetch_log ERROR_VARIABLE fetch_log RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        # The errors and warnings of the index update and of the fetch say why.
        string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" reasons "${log}${fetch_log}")
        string(REGEX REPLACE "(^|;)\n" "\\1" reasons "${reasons}")
        list(JOIN reasons "\n" reasons)
        fail("${reasons}\nThe Debian sources ${missing_text} could not be fetched. The release must "
             "hold them, as the licenses of the libraries built into the programs ask: fetch them once where "
             "Debian's archive, as this machine's apt sources name it, can be reached, or put each one's .dsc "
             "and the files it names into ${CACHE_DIR}, where every later build finds them without the network.")
    endif()
    file(GLOB fetched ${work}/download/*)
    file(COPY ${fetched} DESTINATION ${CACHE_DIR})
endif()

get_filename_component(name ${OUTPUT} NAME)
string(REGEX REPLACE "\\.tar(\\.gz)?$" "" name ${name})
file(MAKE_DIRECTORY ${work}/${name})
foreach(source ${SOURCES})
    cached_files(${source})
    if(NOT files)
        fail("The files of the Debian source ${source} that were fetched into ${CACHE_DIR} do not match "
             "its .dsc's checksums.")
    endif()
    foreach(file ${files})
        file(COPY_FILE ${CACHE_DIR}/${file} ${work}/${name}/${file})
    endforeach()
endforeach()
pack_folder(${work} ${name} ${OUTPUT})
file(REMOVE_RECURSE ${work})
