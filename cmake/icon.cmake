# The project's icon, kantweg's graph as web/graphs.js describes it, made at
# build time in every form a place needs: web/draw_icon.js draws it as
# ICON_SVG (the web page's icon.svg); a Windows tree makes of it, with
# librsvg's rsvg-convert and icoutils' icotool, ICON_ICO, NAME.ico in the
# tree's top, for the programs' icon resource and the MSI. Target: icon.
find_program(NODE node)
if(NOT NODE)
    message(FATAL_ERROR "The icon is drawn by Node: install Debian's nodejs")
endif()
set(ICON_SVG ${PROJECT_BINARY_DIR}/icon/${PACKAGE_NAME}.svg)
add_custom_command(OUTPUT ${ICON_SVG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icon
    COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/web/draw_icon.js ${ICON_SVG}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/draw_icon.js ${PROJECT_SOURCE_DIR}/web/graphs.js
    VERBATIM)
set(icon_files ${ICON_SVG})

if(WIN32)
    find_program(RSVG_CONVERT rsvg-convert)
    find_program(ICOTOOL icotool)
    if(NOT RSVG_CONVERT OR NOT ICOTOOL)
        message(FATAL_ERROR "The Windows programs' icon needs Debian's librsvg2-bin and icoutils")
    endif()
    # Windows' sizes of a program's icon; the largest is kept as PNG, as Windows takes it.
    set(icon_sizes 16 24 32 48 256)
    set(pngs "")
    foreach(size ${icon_sizes})
        set(png ${PROJECT_BINARY_DIR}/icon/${size}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${ICON_SVG}
            DEPENDS ${ICON_SVG}
            VERBATIM)
        list(APPEND pngs ${png})
    endforeach()
    list(POP_BACK pngs largest)
    set(ICON_ICO ${PROJECT_BINARY_DIR}/${PACKAGE_NAME}.ico)
    add_custom_command(OUTPUT ${ICON_ICO}
        COMMAND ${ICOTOOL} --create --output ${ICON_ICO} ${pngs} --raw=${largest}
        DEPENDS ${pngs} ${largest}
        VERBATIM)
    list(APPEND icon_files ${ICON_ICO})
endif()
add_custom_target(icon DEPENDS ${icon_files})
