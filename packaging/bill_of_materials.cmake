# The release's bill of materials, in CycloneDX 1.6 JSON: the release's files
# with their SHA-256, each platform's programs with the libraries inside them,
# as its tree's bundled_components.tsv says (the same facts as the notices and
# the Debian packages' Built-Using), and the build environment, as the
# .buildinfo records it.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/bundled_components.cmake)

# json_string(output value): value as a JSON string.
function(json_string output value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    set(${output} "\"${value}\"" PARENT_SCOPE)
endfunction()

# json_object(output key value...): a JSON object of the given keys and JSON values.
function(json_object output)
    set(members "")
    while(ARGN)
        list(POP_FRONT ARGN key value)
        json_string(key "${key}")
        list(APPEND members "${key}: ${value}")
    endwhile()
    list(JOIN members ", " members)
    set(${output} "{${members}}" PARENT_SCOPE)
endfunction()

# The package URL of a Debian package, as dpkg names it, and its version.
function(debian_purl output package version)
    set(qualifiers "")
    if(package MATCHES "^(.*):(.*)$")
        set(package ${CMAKE_MATCH_1})
        set(qualifiers "?arch=${CMAKE_MATCH_2}")
    endif()
    # A purl's name and version hold "+" and ":" percent-encoded.
    set(coordinates "${package}@${version}")
    string(REPLACE "+" "%2B" coordinates ${coordinates})
    string(REPLACE ":" "%3A" coordinates ${coordinates})
    json_string(purl "pkg:deb/debian/${coordinates}${qualifiers}")
    set(${output} ${purl} PARENT_SCOPE)
endfunction()

# write_bill_of_materials(output buildinfo files platforms trees_dir): files are the
# release's other files in PACKAGES_DIR; each platform's tree is trees_dir/<platform>,
# where its packages build left bundled_components.tsv, release_files.txt and release_programs.tsv.
function(write_bill_of_materials output buildinfo files platforms trees_dir)
    set(components "")
    set(dependencies "")
    foreach(file ${files})
        file(SHA256 ${PACKAGES_DIR}/${file} checksum)
        json_string(name ${file})
        json_object(hash alg "\"SHA-256\"" content "\"${checksum}\"")
        json_object(component type "\"file\"" bom-ref ${name} name ${name} hashes "[${hash}]")
        list(APPEND components "${component}")
    endforeach()

    foreach(platform ${platforms})
        set(tree ${trees_dir}/${platform})
        read_bundled_components(${tree}/bundled_components.tsv library)
        file(STRINGS ${tree}/release_programs.tsv programs)
        set(program_refs "")
        foreach(program ${programs})
            string(REPLACE "\t" ";" program ${program})
            list(GET program 0 program_name)
            list(GET program 1 program_checksum)
            set(program_ref "${platform}/${program_name}")
            set(libraries "")
            math(EXPR last "${library_COUNT} - 1")
            foreach(i RANGE ${last})
                json_string(name "${library_${i}_NAME}")
                json_string(version "${library_${i}_UPSTREAM_VERSION}")
                json_string(license "${library_${i}_LICENSE}")
                debian_purl(purl ${library_${i}_PACKAGE} ${library_${i}_PACKAGE_VERSION})
                set(properties "")
                foreach(field UPSTREAM PACKAGE PACKAGE_VERSION SOURCE SOURCE_VERSION)
                    string(TOLOWER "debian:${field}" property)
                    string(REPLACE "_" "-" property ${property})
                    json_string(value "${library_${i}_${field}}")
                    json_object(property name "\"${property}\"" value ${value})
                    list(APPEND properties "${property}")
                endforeach()
                list(JOIN properties ", " properties)
                json_object(license_choice expression ${license})
                json_object(library type "\"library\"" bom-ref "\"${program_ref}/${library_${i}_PACKAGE}\""
                            name ${name} version ${version} licenses "[${license_choice}]" purl ${purl}
                            properties "[${properties}]")
                list(APPEND libraries "${library}")
            endforeach()
            list(JOIN libraries ", " libraries)
            json_object(hash alg "\"SHA-256\"" content "\"${program_checksum}\"")
            json_object(component type "\"application\"" bom-ref "\"${program_ref}\"" name "\"${program_name}\""
                        version "\"${VERSION}\"" description "\"${program_name} for ${platform}\""
                        hashes "[${hash}]" components "[${libraries}]")
            list(APPEND components "${component}")
            list(APPEND program_refs "\"${program_ref}\"")
        endforeach()
        # Each of the platform's packages holds its programs.
        list(JOIN program_refs ", " program_refs)
        file(STRINGS ${tree}/release_files.txt platform_files)
        foreach(file ${platform_files})
            json_object(dependency ref "\"${file}\"" dependsOn "[${program_refs}]")
            list(APPEND dependencies "${dependency}")
        endforeach()
    endforeach()

    # The build environment: every Debian package the .buildinfo names, at its version.
    file(STRINGS ${buildinfo} buildinfo_lines REGEX "^ [^ ]+ \\(= [^)]+\\),?$")
    set(environment "")
    foreach(line ${buildinfo_lines})
        string(REGEX REPLACE "^ ([^ ]+) \\(= ([^)]+)\\),?$" "\\1;\\2" entry "${line}")
        list(GET entry 0 package)
        list(GET entry 1 package_version)
        debian_purl(purl ${package} ${package_version})
        json_object(tool type "\"application\"" bom-ref "\"build-environment/${package}\"" name "\"${package}\""
                    version "\"${package_version}\"" purl ${purl})
        list(APPEND environment "${tool}")
    endforeach()
    list(JOIN environment ",\n      " environment)
    json_object(formula bom-ref "\"build-environment\"" components "[\n      ${environment}]")

    # The serial number is derived from the release's files, so that the same release gives the same bill.
    string(SHA256 release_hash "${components}")
    string(UUID serial NAMESPACE 6ba7b811-9dad-11d1-80b4-00c04fd430c8 NAME ${release_hash} TYPE SHA1)
    string(TIMESTAMP timestamp "%Y-%m-%dT%H:%M:%SZ" UTC)
    json_object(release type "\"application\"" bom-ref "\"${PACKAGE}-${VERSION}\"" name "\"${PACKAGE}\""
                version "\"${VERSION}\"")
    json_object(metadata timestamp "\"${timestamp}\"" component ${release})
    list(JOIN components ",\n    " components)
    list(JOIN dependencies ",\n    " dependencies)
    json_object(bom bomFormat "\"CycloneDX\"" specVersion "\"1.6\"" serialNumber "\"urn:uuid:${serial}\""
                version 1 metadata ${metadata} components "[\n    ${components}]"
                dependencies "[\n    ${dependencies}]" formulation "[${formula}]")
    file(WRITE ${output} "${bom}\n")
endfunction()
