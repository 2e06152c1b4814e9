# The one way the release packs a folder into a tar archive: the same files give
# the same bytes, whoever packs them, wherever and whenever.
cmake_minimum_required(VERSION 3.25)

# pack_folder(DIRECTORY ENTRY OUTPUT): packs ENTRY, a folder in DIRECTORY, into
# OUTPUT, a plain .tar or, by its name, a .tar.gz: entries sorted by name, every
# time SOURCE_DATE_EPOCH, owners 0, modes by the owner's read and execute bits,
# and no time or name in the gzip header.
function(pack_folder directory entry output)
    set(tar tar --sort=name --mtime=@$ENV{SOURCE_DATE_EPOCH} --owner=0 --group=0 --numeric-owner
            --mode=u=rwX,go=rX --format=gnu -C ${directory} -cf - ${entry})
    get_filename_component(output_dir ${output} DIRECTORY)
    file(MAKE_DIRECTORY ${output_dir})
    if(output MATCHES "\\.gz$")
        execute_process(COMMAND ${tar} COMMAND gzip -9n OUTPUT_FILE ${output} COMMAND_ERROR_IS_FATAL ANY)
    else()
        execute_process(COMMAND ${tar} OUTPUT_FILE ${output} COMMAND_ERROR_IS_FATAL ANY)
    endif()
endfunction()
