# Writes the presets of every platform in the table, which CMakePresets.json
# includes, over the settings of every release build in release_presets.json: for each a configure preset of its name with its toolchain file,
# and a build and a workflow preset of its name that build its programs and
# its packages in build/NAME. With CHECK set it writes nothing and fails where
# the file differs from what the table makes, as a test does.
#   cmake [-DCHECK=ON] -P cmake/platform_presets.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/platforms.cmake)
set(output ${CMAKE_CURRENT_LIST_DIR}/platform_presets.json)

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
if(NOT CHECK)
    file(WRITE ${output} "${presets}\n")
    return()
endif()
file(READ ${output} committed)
if(NOT committed STREQUAL "${presets}\n")
    message(FATAL_ERROR "${output} differs from the table of platforms: run cmake -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
