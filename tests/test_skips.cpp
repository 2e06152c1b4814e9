// The skip of a test that test_skips.h describes, and the list it is held to.
#include "test_skips.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Whether a line of tests/expected_skips.txt begins with the reason and " -- ".
bool ExpectedInCI(const std::string& reason)
{
    const std::string lines = '\n' + ReadFile(EXPECTED_SKIPS);
    return lines.find('\n' + reason + " -- ") != std::string::npos;
}

}  // namespace

void SkipTest(const std::string& reason)
{
    const char* const ci = std::getenv("CI");
    if (ci != nullptr && *ci != '\0' && !ExpectedInCI(reason)) {
        GTEST_FAIL() << "Not run in CI, for a reason CI does not expect: " << reason
                     << ". Install the Debian packages it names, or, where the skip is expected, list the reason "
                        "and why in "
                     << EXPECTED_SKIPS;
    }
    GTEST_SKIP() << reason;
}
