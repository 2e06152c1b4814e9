# Writes the files, and the parts of files, that the table of platforms makes:
# - cmake/platform_presets.json, which CMakePresets.json includes, over the
#   settings of every release build in release_presets.json: for each platform
#   a configure preset of its name with its toolchain file, and a build and a
#   workflow preset of its name that build its programs and its packages in build/NAME;
# - the README's install table: a row for each platform, in the table's order,
#   with its title and the names of its archive and of its Debian and RPM packages;
# - HACKING.md's line that makes apt know the architectures of the Debian
#   packages of the table named with one, but of those taken from a Debian
#   release that the tree asks through its own apt configuration.
# With CHECK set it writes nothing and fails where a file differs from what the
# table makes, as a test does.
#   cmake [-DCHECK=ON] -P cmake/platform_files.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/platforms.cmake)
set(top ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(NORMAL_PATH top)
file(READ ${top}/packaging/release.json release_json)
json_field(package "${release_json}" packaging/release.json name STRING)

# The presets.
set(presets "{\"version\": 6, \"include\": [\"release_presets.json\"], \"configurePresets\": [], \"buildPresets\": [], \"workflowPresets\": []}")
# Appends the JSON object given to the list of presets of a kind.
function(add_preset kind object)
    string(JSON count LENGTH "${presets}" ${kind})
    string(JSON presets SET "${presets}" ${kind} ${count} "${object}")
    set(presets "${presets}" PARENT_SCOPE)
endfunction()
foreach(name ${PLATFORMS})
    add_preset(configurePresets "{\"name\": \"${name}\", \"displayName\": \"Release build of the programs for ${name}\",
        \"inherits\": \"platform\", \"toolchainFile\": \"\${sourceDir}/cmake/${platform_${name}_TOOLCHAIN}\"}")
    add_preset(buildPresets "{\"name\": \"${name}\", \"configurePreset\": \"${name}\", \"targets\": [\"all\", \"packages\"]}")
    add_preset(workflowPresets "{\"name\": \"${name}\", \"steps\": [{\"type\": \"configure\", \"name\": \"${name}\"},
        {\"type\": \"build\", \"name\": \"${name}\"}]}")
endforeach()
set(made_cmake/platform_presets.json "${presets}\n")

# The README's install table, and the architectures apt needs, which the
# release program names from the table and the lock.
include(${CMAKE_CURRENT_LIST_DIR}/release_python.cmake)
if(NOT RELEASE_PYTHON)
    message(FATAL_ERROR "The platform files are made with Debian's /usr/bin/python3, python3-debian and python3-apt, "
                        "which ask the lock: install them.")
endif()
execute_process(COMMAND ${RELEASE_PYTHON} ${top}/packaging/make_release.py apt-plan --every-architecture
                OUTPUT_VARIABLE apt_architectures OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "(^|\n)architecture " " " apt_architectures "${apt_architectures}")
string(STRIP "${apt_architectures}" apt_architectures)
set(install_rows "")
foreach(name ${PLATFORMS})
    set(cells "${platform_${name}_TITLE}"
              "`${package}-VERSION-${platform_${name}_ARCHIVE}.${platform_${name}_ARCHIVE_FORMAT}`")
    list(TRANSFORM platform_${name}_DEBIAN REPLACE "^(.+)$" "`${package}_VERSION_\\1.deb`" OUTPUT_VARIABLE debian)
    list(JOIN debian ", " debian)
    list(APPEND cells "${debian}")
    if(platform_${name}_RPM)
        list(APPEND cells "`${package}-VERSION.${platform_${name}_RPM}.rpm`")
    else()
        list(APPEND cells "")
    endif()
    set(row "|")
    foreach(cell IN LISTS cells)
        if(cell)
            string(APPEND row " ${cell} |")
        else()
            string(APPEND row " |")
        endif()
    endforeach()
    string(APPEND install_rows "${row}\n")
endforeach()

# Sets made_<file> to the file's text with the part that PATTERN finds right
# after the first text that BEFORE finds replaced by MADE.
function(make_part file what before pattern made)
    if(DEFINED made_${file})
        set(text "${made_${file}}")
    else()
        file(READ ${top}/${file} text)
    endif()
    string(REGEX MATCH "${before}" found "${text}")
    if(NOT found)
        message(FATAL_ERROR "${file} has no ${what}: it begins with text that matches ${before}")
    endif()
    string(FIND "${text}" "${found}" at)
    string(LENGTH "${found}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${text}" 0 ${at} head)
    string(SUBSTRING "${text}" ${at} -1 rest)
    string(REGEX MATCH "^${pattern}" part "${rest}")
    string(LENGTH "${part}" length)
    string(SUBSTRING "${rest}" ${length} -1 rest)
    set(made_${file} "${head}${made}${rest}" PARENT_SCOPE)
endfunction()
make_part(README.md "install table" "\n\\| Platform \\| Archive \\| Debian package \\| RPM package \\|\n\\|---\\|---\\|---\\|---\\|\n"
          "(\\|[^\n]*\n)*" "${install_rows}")
make_part(HACKING.md "line that adds apt's architectures" "for architecture in " "[a-z0-9 ]*;"
          "${apt_architectures};")

set(differing "")
foreach(file cmake/platform_presets.json README.md HACKING.md)
    if(NOT CHECK)
        file(WRITE ${top}/${file} "${made_${file}}")
        continue()
    endif()
    file(READ ${top}/${file} committed)
    if(NOT committed STREQUAL made_${file})
        list(APPEND differing ${file})
    endif()
endforeach()
if(differing)
    list(JOIN differing ", " differing)
    message(FATAL_ERROR "${differing}: not what the table of platforms makes: run cmake -P cmake/platform_files.cmake")
endif()
