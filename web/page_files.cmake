# read_page_files(OUT): sets OUT to web/page_files.json's files, every file the
# web page loads, by its name in the page's folder.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/json_field.cmake)
set(page_files_list ${CMAKE_CURRENT_LIST_DIR}/page_files.json)
function(read_page_files out)
    file(READ ${page_files_list} document)
    json_field(files "${document}" web/page_files.json files ARRAY)
    set(${out} ${files} PARENT_SCOPE)
endfunction()
