# Makes the packages of one platform's release from its build tree: the archive
# (tar.gz or zip) of all the release installs, below one folder named like the
# archive, with the notices beside the README; a Debian package for each Debian
# architecture given, all holding the same programs; and, given an RPM
# architecture, the RPM package. The same commit gives the same bytes: every
# time stored is the last commit's (SOURCE_DATE_EPOCH), and owners, modes and
# the order of entries are fixed.
#
# The Debian package's Built-Using and the RPM package's Provides: bundled() are
# made from COMPONENTS, the tree's bundled_components.tsv, whose notices the
# build made in NOTICES.
# It lists the files it made in BUILD_DIR/release_files.txt, and the programs
# they hold with their SHA-256 in BUILD_DIR/release_programs.tsv.
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DOUTPUT_DIR=... -DPACKAGE=... -DVERSION=... -DARCHIVE=NAME
#         -DARCHIVE_FORMAT=tar.gz|zip -DCOMPONENTS=.../bundled_components.tsv -DNOTICES=.../NOTICES_FILE
#         [-DDEBIAN_ARCHITECTURES=armhf,armel] [-DRPM_ARCHITECTURE=x86_64] -P pack_release.cmake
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

# dpkg-deb and rpmbuild only bring later times back to SOURCE_DATE_EPOCH; earlier
# ones, of files copied as they are, would stay: so every entry gets it first.
function(set_times_to_epoch folder)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true ${folder}/*)
    run(touch -d @${epoch} ${folder} ${entries})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/reproducible_tar.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/bundled_components.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/changelog.cmake)
set(epoch $ENV{SOURCE_DATE_EPOCH})

set(stage ${BUILD_DIR}/package_stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${OUTPUT_DIR})
set(release_files ${ARCHIVE}.${ARCHIVE_FORMAT})

# strip also sets a Windows program's time stamp to SOURCE_DATE_EPOCH. The
# documents stand at the archive's top, beside bin/.
foreach(component programs manuals archive_documents)
    run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${stage}/${ARCHIVE} --component ${component} --strip)
endforeach()
# The programs as every package holds them, with their checksums, for the bill of materials.
file(GLOB programs RELATIVE ${stage}/${ARCHIVE}/bin ${stage}/${ARCHIVE}/bin/*)
set(program_lines "")
foreach(program ${programs})
    file(SHA256 ${stage}/${ARCHIVE}/bin/${program} checksum)
    string(APPEND program_lines "${program}\t${checksum}\n")
endforeach()
file(WRITE ${BUILD_DIR}/release_programs.tsv "${program_lines}")
if(ARCHIVE_FORMAT STREQUAL "zip")
    # zip keeps each file's mode and time, the time as local time: so both are set first, and the time zone is UTC.
    normalise_modes(${stage}/${ARCHIVE} ${stage}/${ARCHIVE}/bin)
    set_times_to_epoch(${stage}/${ARCHIVE})
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/${ARCHIVE}/*)
    list(SORT files)
    file(REMOVE ${OUTPUT_DIR}/${ARCHIVE}.zip)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -q -X -D -9 ${OUTPUT_DIR}/${ARCHIVE}.zip ${files}
                    WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
else()
    pack_folder(${stage} ${ARCHIVE} ${OUTPUT_DIR}/${ARCHIVE}.tar.gz)
endif()

if(NOT DEBIAN_ARCHITECTURES AND NOT RPM_ARCHITECTURE)
    file(WRITE ${BUILD_DIR}/release_files.txt "${release_files}\n")
    return()
endif()

# What the package formats say of the libraries inside: Debian's Built-Using
# names the source package each came from, rpm a bundled() of each library.
read_bundled_components(${COMPONENTS} component)
set(built_using "")
set(bundled_provides "")
math(EXPR last "${component_COUNT} - 1")
foreach(i RANGE ${last})
    list(APPEND built_using "${component_${i}_SOURCE} (= ${component_${i}_SOURCE_VERSION})")
    list(APPEND bundled_provides
         "Provides: bundled(${component_${i}_UPSTREAM}) = ${component_${i}_UPSTREAM_VERSION}")
endforeach()
list(REMOVE_DUPLICATES built_using)
list(SORT built_using)
list(JOIN built_using ", " built_using)
list(REMOVE_DUPLICATES bundled_provides)
list(SORT bundled_provides)
list(JOIN bundled_provides "\n" bundled_provides)

# The programs and manual pages in usr/ of system_root, as both Linux package formats want them.
set(system_root ${stage}/system)
foreach(component programs manuals)
    run(${CMAKE_COMMAND} -E env DESTDIR=${system_root}
        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr --component ${component} --strip)
endforeach()
file(GLOB_RECURSE manual_pages ${system_root}/usr/share/man/*.1)
run(gzip -9n ${manual_pages})

read_newest_changelog_entry(${SOURCE_DIR} ${PACKAGE} ${VERSION})

string(REPLACE "," ";" debian_architectures "${DEBIAN_ARCHITECTURES}")
if(debian_architectures)
    # The Debian package: the programs and manual pages in /usr, with the files Debian asks for.
    set(root ${stage}/debian)
    file(COPY ${system_root}/usr DESTINATION ${root})
    set(doc ${root}/usr/share/doc/${PACKAGE})
    file(MAKE_DIRECTORY ${doc} ${root}/usr/share/lintian/overrides ${root}/DEBIAN)
    file(COPY_FILE ${SOURCE_DIR}/packaging/copyright ${doc}/copyright)
    file(COPY ${NOTICES} DESTINATION ${doc})
    file(COPY_FILE ${SOURCE_DIR}/packaging/changelog ${doc}/changelog)
    file(COPY_FILE ${SOURCE_DIR}/packaging/lintian-overrides ${root}/usr/share/lintian/overrides/${PACKAGE})
    run(gzip -9n ${doc}/changelog)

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
    normalise_modes(${root} ${root}/usr/bin)
    foreach(DEBIAN_ARCHITECTURE ${debian_architectures})
        # Only the control file differs between the architectures, and it is made readable by all as the rest.
        configure_file(${SOURCE_DIR}/packaging/control.in ${root}/DEBIAN/control @ONLY NO_SOURCE_PERMISSIONS)
        set_times_to_epoch(${root})
        set(deb ${PACKAGE}_${VERSION}_${DEBIAN_ARCHITECTURE}.deb)
        run(dpkg-deb --root-owner-group -Zxz --build ${root} ${OUTPUT_DIR}/${deb})
        list(APPEND release_files ${deb})
    endforeach()
endif()

if(RPM_ARCHITECTURE)
    # The RPM package: the same files in /usr, the README as its documentation and
    # the copyright file and the notices as its license, described as the Debian package is.
    set(root ${system_root})
    set(rpm_docs ${stage}/rpm-docs)
    file(MAKE_DIRECTORY ${rpm_docs})
    file(COPY_FILE ${SOURCE_DIR}/README.md ${rpm_docs}/README.md)
    file(COPY_FILE ${SOURCE_DIR}/packaging/copyright ${rpm_docs}/copyright)
    file(COPY ${NOTICES} DESTINATION ${rpm_docs})
    cmake_path(GET NOTICES FILENAME notices_file)
    set_times_to_epoch(${root})

    file(STRINGS ${SOURCE_DIR}/packaging/control.in control)
    set(description "")
    foreach(line ${control})
        if(line MATCHES "^Description: (.)(.*)$")
            # Debian's summary begins in lower case, rpm's in upper case.
            string(TOUPPER ${CMAKE_MATCH_1} first_letter)
            set(summary "${first_letter}${CMAKE_MATCH_2}")
        elseif(summary AND line STREQUAL " .")
            string(APPEND description "\n")
        elseif(summary AND line MATCHES "^ (.*)$")
            string(APPEND description "${CMAKE_MATCH_1}\n")
        endif()
    endforeach()
    configure_file(${SOURCE_DIR}/packaging/rpm_package.in ${stage}/${PACKAGE}.rpmbuild @ONLY)
    run(${CMAKE_COMMAND} -E env LC_ALL=C TZ=UTC
        rpmbuild -bb --quiet --target ${RPM_ARCHITECTURE}-linux
                 --define "_topdir ${stage}/rpmbuild" --define "_builddir ${rpm_docs}"
                 --define "_rpmdir ${OUTPUT_DIR}" --define "_build_name_fmt %{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}.rpm"
                 --define "_buildhost reproducible" --define "use_source_date_epoch_as_buildtime 1"
                 --define "clamp_mtime_to_source_date_epoch 1"
                 ${stage}/${PACKAGE}.rpmbuild)
    list(APPEND release_files ${PACKAGE}-${VERSION}-1.${RPM_ARCHITECTURE}.rpm)
endif()
list(JOIN release_files "\n" release_files)
file(WRITE ${BUILD_DIR}/release_files.txt "${release_files}\n")
