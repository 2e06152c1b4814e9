// Skipping a test that cannot run here, in one way for every test: shown as
// skipped, with its reason; but with CI set in the environment, a failure,
// unless tests/expected_skips.txt lists the reason as one CI expects.
#pragma once

#include <string>

// Skips the running test, or fails it as above. GoogleTest's own skip only
// leaves the function it is in, so the caller returns at once:
//   return SkipTest(reason);
// From SetUp(), the test's body then does not run in either case.
void SkipTest(const std::string& reason);
