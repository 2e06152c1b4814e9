# Makes the release's source archive OUTPUT, NAME.tar.gz, of the commit checked
# out in SOURCE_DIR: every file of that commit, as git checks it out, below one
# folder NAME/, packed as the other archives are, so that the same commit gives
# the same bytes. Changes not committed are not in it.
#
#   cmake -DSOURCE_DIR=... -DOUTPUT=.../NAME.tar.gz -P source_archive.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/reproducible_tar.cmake)

get_filename_component(name ${OUTPUT} NAME)
string(REGEX REPLACE "\\.tar\\.gz$" "" name ${name})
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --verify --quiet HEAD^{commit}
                OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "The source archive is made of a git commit, and ${SOURCE_DIR} is no git checkout.")
endif()

# The files as a checkout with no settings of its own has them: the line ends as committed.
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE stage OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND git -C ${SOURCE_DIR} -c core.autocrlf=false -c core.eol=lf
                        archive --format=tar --prefix=${name}/ HEAD
                COMMAND tar -x -C ${stage}
                COMMAND_ERROR_IS_FATAL ANY)
pack_folder(${stage} ${name} ${OUTPUT})
file(REMOVE_RECURSE ${stage})
