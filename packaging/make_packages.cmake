# Makes the packages of one platform's release from its build tree: the archive
# (tar.gz or zip) of all the release installs, below one folder named like the
# archive, and, given a Debian architecture, the Debian package. The same commit
# gives the same bytes: every time stored is the last commit's
# (SOURCE_DATE_EPOCH), and owners, modes and the order of entries are fixed.
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DOUTPUT_DIR=... -DPACKAGE=... -DVERSION=... -DARCHIVE=NAME
#         -DARCHIVE_FORMAT=tar.gz|zip [-DDEBIAN_ARCHITECTURE=amd64|arm64] -P make_packages.cmake
cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Everything in the folder readable by all and writable by its owner, the
# folders and the programs in programs_dir executable too, whatever the umask.
function(normalise_modes folder programs_dir)
    set(executable OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(CHMOD_RECURSE ${folder} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
                                 DIRECTORY_PERMISSIONS ${executable})
    file(GLOB programs ${programs_dir}/*)
    file(CHMOD ${folder} ${programs} PERMISSIONS ${executable})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
set(epoch $ENV{SOURCE_DATE_EPOCH})

set(stage ${BUILD_DIR}/package_stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${OUTPUT_DIR})

# strip also sets a Windows program's time stamp to SOURCE_DATE_EPOCH.
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage}/${ARCHIVE} --strip)
if(ARCHIVE_FORMAT STREQUAL "zip")
    # zip keeps each file's mode and time, the time as local time: so both are set first, and the time zone is UTC.
    normalise_modes(${stage}/${ARCHIVE} ${stage}/${ARCHIVE}/bin)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/${ARCHIVE}/*)
    list(SORT files)
    execute_process(COMMAND touch -d @${epoch} ${files} WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${OUTPUT_DIR}/${ARCHIVE}.zip)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -q -X -D -9 ${OUTPUT_DIR}/${ARCHIVE}.zip ${files}
                    WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
else()
    execute_process(COMMAND tar --sort=name --mtime=@${epoch} --owner=0 --group=0 --numeric-owner
                                --mode=u=rwX,go=rX --format=gnu -C ${stage} -cf - ${ARCHIVE}
                    COMMAND gzip -9n
                    OUTPUT_FILE ${OUTPUT_DIR}/${ARCHIVE}.tar.gz COMMAND_ERROR_IS_FATAL ANY)
endif()

if(NOT DEBIAN_ARCHITECTURE)
    return()
endif()

# The Debian package: the programs and manual pages in /usr, with the files Debian asks for.
file(STRINGS ${SOURCE_DIR}/packaging/changelog latest_entry LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern ${VERSION})
if(NOT latest_entry MATCHES "^${PACKAGE} \\(${version_pattern}\\) ")
    message(FATAL_ERROR "packaging/changelog must begin with an entry for version ${VERSION}")
endif()

set(root ${stage}/debian)
foreach(component programs manuals)
    run(${CMAKE_COMMAND} -E env DESTDIR=${root}
        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr --component ${component} --strip)
endforeach()
set(doc ${root}/usr/share/doc/${PACKAGE})
file(MAKE_DIRECTORY ${doc} ${root}/usr/share/lintian/overrides ${root}/DEBIAN)
file(COPY_FILE ${SOURCE_DIR}/packaging/copyright ${doc}/copyright)
file(COPY_FILE ${SOURCE_DIR}/packaging/changelog ${doc}/changelog)
file(COPY_FILE ${SOURCE_DIR}/packaging/lintian-overrides ${root}/usr/share/lintian/overrides/${PACKAGE})
file(GLOB_RECURSE manual_pages ${root}/usr/share/man/*.1)
run(gzip -9n ${manual_pages} ${doc}/changelog)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/usr/*)
list(SORT files)
set(installed_size 0)
set(md5sums "")
foreach(file ${files})
    file(SIZE ${root}/${file} size)
    math(EXPR installed_size "${installed_size} + (${size} + 1023) / 1024")
    file(MD5 ${root}/${file} md5)
    string(APPEND md5sums "${md5}  ${file}\n")
endforeach()
file(WRITE ${root}/DEBIAN/md5sums ${md5sums})
configure_file(${SOURCE_DIR}/packaging/control.in ${root}/DEBIAN/control @ONLY)
normalise_modes(${root} ${root}/usr/bin)
# dpkg-deb only brings later times back to SOURCE_DATE_EPOCH; earlier ones, of files
# copied as they are, would stay.
file(GLOB_RECURSE entries LIST_DIRECTORIES true ${root}/*)
run(touch -d @${epoch} ${root} ${entries})
run(dpkg-deb --root-owner-group -Zxz --build ${root} ${OUTPUT_DIR}/${PACKAGE}_${VERSION}_${DEBIAN_ARCHITECTURE}.deb)
