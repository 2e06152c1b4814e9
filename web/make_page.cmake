# Writes the web page into a folder: cmake -DSOURCE=web -DOUTPUT=folder
# -DVERSION=... -DKANTWEG=kantweg.wasm -DSENKWEG=senkweg.wasm
# -DKANTWEG_SEARCH=kantweg/route_search.cpp -DSENKWEG_SEARCH=senkweg/depth_first_visit.cpp
# "-DCOPIED=a.js;b.css" -P make_page.cmake. The page is index.html with its
# scripts and style beside it: programs.js, which carries the programs and the
# source of each one's search as hexadecimal text, and the COPIED files.
foreach(variable SOURCE OUTPUT VERSION KANTWEG SENKWEG KANTWEG_SEARCH SENKWEG_SEARCH COPIED)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "make_page.cmake needs -D${variable}=...")
    endif()
endforeach()
file(READ ${KANTWEG} KANTWEG_WASM HEX)
file(READ ${SENKWEG} SENKWEG_WASM HEX)
file(READ ${KANTWEG_SEARCH} KANTWEG_SOURCE HEX)
file(READ ${SENKWEG_SEARCH} SENKWEG_SOURCE HEX)
configure_file(${SOURCE}/index.html.in ${OUTPUT}/index.html @ONLY)
configure_file(${SOURCE}/programs.js.in ${OUTPUT}/programs.js @ONLY)
foreach(file ${COPIED})
    configure_file(${SOURCE}/${file} ${OUTPUT}/${file} COPYONLY)
endforeach()
