#include "depth_first_visit.h"
#include "redirected_output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The letters of the visit lines, in the order printed.
std::string VisitedLetters(const std::string& output)
{
    std::string letters;
    const std::string prefix = "Besuche: ";
    std::size_t at = 0;
    while (at < output.size()) {
        EXPECT_EQ(output.compare(at, prefix.size(), prefix), 0) << output.substr(at);
        EXPECT_EQ(output.compare(at + prefix.size() + 1, 2, "\r\n"), 0) << output.substr(at);
        letters += output[at + prefix.size()];
        at += prefix.size() + 3;
    }
    return letters;
}

TEST(Traversal, VisitsEveryNodeOnceDepthFirstFromA)
{
    CapturedOutput output;
    StartTraversal();
    EXPECT_EQ(output.Take(), "Besuche: A\r\nBesuche: B\r\nBesuche: C\r\nBesuche: D\r\n"
                             "Besuche: G\r\nBesuche: H\r\nBesuche: E\r\nBesuche: F\r\n");
}

TEST(Traversal, EachTraversalStartsWithNoNodeVisited)
{
    CapturedOutput output;
    StartTraversal();
    const std::string first = output.Take();
    StartTraversal();
    EXPECT_EQ(output.Take(), first);
}

struct VisitCase {
    std::uint8_t start;
    const char* visitedBefore;  // letters of the nodes marked visited beforehand
    const char* expectedOrder;
};

void PrintTo(const VisitCase& visit, std::ostream* out)
{
    *out << "from " << NodeLetter(visit.start) << " with " << visit.visitedBefore << " visited";
}

class Visit : public testing::TestWithParam<VisitCase> {};

TEST_P(Visit, EntersOnlyUnvisitedNodesAndMarksWhatItReaches)
{
    const VisitCase& visit = GetParam();
    VisitFlags visited{};
    for (const char* letter = visit.visitedBefore; *letter != '\0'; ++letter) {
        visited[static_cast<std::size_t>(*letter - 'A')] = true;
    }
    CapturedOutput output;
    VisitNode(visit.start, visited);

    EXPECT_EQ(VisitedLetters(output.Take()), visit.expectedOrder);
    const std::string reached = std::string(visit.visitedBefore) + visit.expectedOrder;
    for (std::uint8_t node = 0; node < NodeCount; ++node) {
        EXPECT_EQ(visited[node], reached.find(NodeLetter(node)) != std::string::npos) << NodeLetter(node);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, Visit,
                         testing::Values(VisitCase{0, "", "ABCDGHEF"}, VisitCase{0, "C", "ABEFGHD"},
                                         VisitCase{7, "", "HDCG"}, VisitCase{5, "ABCDE", "FGH"},
                                         VisitCase{3, "ABCDEFGH", "D"}, VisitCase{4, "G", "EFBCD"}));

}  // namespace
