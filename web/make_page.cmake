# Writes the web page: cmake -DTEMPLATE=index.html.in -DOUTPUT=index.html
# -DVERSION=... -DKANTWEG=kantweg.wasm -DSENKWEG=senkweg.wasm -P make_page.cmake
# The programs go into it as hexadecimal text, which compresses better than base64.
foreach(variable TEMPLATE OUTPUT VERSION KANTWEG SENKWEG)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "make_page.cmake needs -D${variable}=...")
    endif()
endforeach()
file(READ ${KANTWEG} KANTWEG_WASM HEX)
file(READ ${SENKWEG} SENKWEG_WASM HEX)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
