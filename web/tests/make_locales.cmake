# The locales in which WebKit's MiniBrowser speaks German and French, made with
# localedef where this machine lacks them: the fixture `locales` of the page's
# test in WebKit (web/tests/CMakeLists.txt). Making them needs root and
# Debian's locales; without either the fixture is skipped, saying why, as
# tests/skipped_test.cmake skips.
#   cmake -DEXPECTED_SKIPS=tests/expected_skips.txt -P web/tests/make_locales.cmake
execute_process(COMMAND locale -a OUTPUT_VARIABLE installed COMMAND_ERROR_IS_FATAL ANY)
string(TOLOWER "\n${installed}" installed)
set(missing "")
foreach(locale de_DE fr_FR)
    string(TOLOWER "\n${locale}.utf8\n" line)
    string(FIND "${installed}" "${line}" found)
    if(found EQUAL -1)
        list(APPEND missing ${locale})
    endif()
endforeach()
if(NOT missing)
    message("This machine has the locales de_DE.UTF-8 and fr_FR.UTF-8.")
    return()
endif()

execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
list(JOIN missing " and " missing_text)
if(NOT user EQUAL 0)
    set(REASON "needs root to make the locales ${missing_text} with localedef")
elseif(NOT EXISTS /usr/share/i18n/locales/de_DE OR NOT EXISTS /usr/share/i18n/locales/fr_FR)
    set(REASON "needs Debian's locales")
endif()
if(REASON)
    include(${CMAKE_CURRENT_LIST_DIR}/../../tests/skipped_test.cmake)
    return()
endif()
foreach(locale ${missing})
    execute_process(COMMAND localedef -i ${locale} -f UTF-8 ${locale}.UTF-8 COMMAND_ERROR_IS_FATAL ANY)
    message("Made the locale ${locale}.UTF-8.")
endforeach()
