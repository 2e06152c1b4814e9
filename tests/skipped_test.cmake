# Run as the test that this machine cannot run (add_skipped_test in
# tests/CMakeLists.txt), at test time: prints "Skipped: REASON", which CTest
# shows as a skip; but with CI set in the environment, fails instead, unless
# a line of EXPECTED_SKIPS begins with the reason and " -- ".
file(READ ${EXPECTED_SKIPS} expected_skips)
string(FIND "\n${expected_skips}" "\n${REASON} -- " listed)
if(NOT "$ENV{CI}" STREQUAL "" AND listed EQUAL -1)
    message(FATAL_ERROR "Not run in CI, for a reason CI does not expect: ${REASON}. Install the Debian packages it "
                        "names, or, where the skip is expected, list the reason and why in ${EXPECTED_SKIPS}")
endif()
message("Skipped: ${REASON}")
