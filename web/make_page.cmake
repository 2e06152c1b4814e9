# Writes the web page into a folder: cmake -DSOURCE=web -DOUTPUT=folder
# -DVERSION=... -DKANTWEG=kantweg.wasm -DSENKWEG=senkweg.wasm
# -DKANTWEG_SEARCH=kantweg/route_search.cpp -DSENKWEG_SEARCH=senkweg/depth_first_visit.cpp
# "-DFILES=a.html;b.js" -P make_page.cmake. Each of FILES (web/page_files.json's)
# is made from SOURCE/NAME.in, with the version, the programs and the source of
# each one's search as hexadecimal text, or copied from SOURCE/NAME; a file
# that is neither has a rule of its own.
foreach(variable SOURCE OUTPUT VERSION KANTWEG SENKWEG KANTWEG_SEARCH SENKWEG_SEARCH FILES)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "make_page.cmake needs -D${variable}=...")
    endif()
endforeach()
file(READ ${KANTWEG} KANTWEG_WASM HEX)
file(READ ${SENKWEG} SENKWEG_WASM HEX)
file(READ ${KANTWEG_SEARCH} KANTWEG_SOURCE HEX)
file(READ ${SENKWEG_SEARCH} SENKWEG_SOURCE HEX)
foreach(file ${FILES})
    if(EXISTS ${SOURCE}/${file}.in)
        configure_file(${SOURCE}/${file}.in ${OUTPUT}/${file} @ONLY)
    elseif(EXISTS ${SOURCE}/${file})
        configure_file(${SOURCE}/${file} ${OUTPUT}/${file} COPYONLY)
    endif()
endforeach()
