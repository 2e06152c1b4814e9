// The depth-first walk of senkweg's graph: the order of its visit lines, from
// A and from other nodes with some already visited, which the program's links
// must explain.
#include "depth_first_visit.h"
#include "redirected_output.h"
#include "test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The letters of the visit lines, in the order printed.
std::string VisitedLetters(const std::string& output)
{
    // Empty output gives no letters.
    std::string letters;
    const std::string prefix = "Besuche: ";
    std::size_t at = 0;
    while (at < output.size()) {
        // Failed checks are recorded, but parsing goes on at the next 12-byte step.
        EXPECT_EQ(output.compare(at, prefix.size(), prefix), 0) << output.substr(at);
        EXPECT_EQ(output.compare(at + prefix.size() + 1, 2, "\r\n"), 0) << output.substr(at);
        letters += output[at + prefix.size()];
        // Each visit line is the 9-byte prefix, one letter and "\r\n": 9 + 3 = 12 bytes.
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

// A second traversal prints the same as the first, so no visited mark survives from one call to
// the next.
TEST(Traversal, EachTraversalStartsWithNoNodeVisited)
{
    CapturedOutput output;
    StartTraversal();
    const std::string first = output.Take();
    StartTraversal();
    EXPECT_EQ(output.Take(), first);
}

struct VisitCase {
    const char* name;
    // The node's index: 0 for A, 7 for H.
    std::uint8_t start;
    const char* visitedBefore;  // letters of the nodes marked visited beforehand
    const char* expectedOrder;
};

void PrintTo(const VisitCase& visit, std::ostream* out)
{
    *out << visit.name << ": from " << NodeLetter(visit.start) << " with " << visit.visitedBefore << " visited";
}

class Visit : public testing::TestWithParam<VisitCase> {};

// The start is printed even when already marked, as EveryNodeVisitedBefore expects "D"; only nodes
// entered from it must be unvisited.
TEST_P(Visit, EntersOnlyUnvisitedNodesAndMarksWhatItReaches)
{
    const VisitCase& visit = GetParam();
    // Value-initialized, so every flag starts false; letter 'A' maps to index 0.
    VisitFlags visited{};
    for (const char* letter = visit.visitedBefore; *letter != '\0'; ++letter) {
        visited[static_cast<std::size_t>(*letter - 'A')] = true;
    }
    CapturedOutput output;
    VisitNode(visit.start, visited);

    const std::string order = VisitedLetters(output.Take());
    EXPECT_EQ(order, visit.expectedOrder);
    // Each letter after the first, which is the start itself, must be linked from some node
    // printed before it, with LinkMatrix indexed [from][to]; nodes visited beforehand do not
    // count.
    for (std::size_t at = 1; at < order.size(); ++at) {
        const auto node = static_cast<std::size_t>(order[at] - 'A');
        EXPECT_TRUE(
            std::any_of(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(at),
                        [node](char earlier) { return LinkMatrix[static_cast<std::size_t>(earlier - 'A')][node]; }))
            << order[at] << " is entered, but no node visited before it links to it";
    }
    // Afterwards exactly the nodes visited beforehand or printed are flagged: for
    // PastAVisitedNode, G and "EFBCD" give B, C, D, E, F and G, while A and H stay false.
    const std::string reached = std::string(visit.visitedBefore) + visit.expectedOrder;
    for (std::uint8_t node = 0; node < NodeCount; ++node) {
        EXPECT_EQ(visited[node], reached.find(NodeLetter(node)) != std::string::npos) << NodeLetter(node);
    }
}

// The orders are what the program must print, found by hand.
INSTANTIATE_TEST_SUITE_P(
    Starts, Visit,
    testing::Values(
        VisitCase{.name = "FromAWithNoneVisited", .start = 0, .visitedBefore = "", .expectedOrder = "ABCDGHEF"},
        VisitCase{.name = "AroundAVisitedNode", .start = 0, .visitedBefore = "C", .expectedOrder = "ABEFGHD"},
        VisitCase{.name = "FromTheLastNode", .start = 7, .visitedBefore = "", .expectedOrder = "HDCG"},
        VisitCase{.name = "OnlyTheUnvisitedRest", .start = 5, .visitedBefore = "ABCDE", .expectedOrder = "FGH"},
        VisitCase{.name = "EveryNodeVisitedBefore", .start = 3, .visitedBefore = "ABCDEFGH", .expectedOrder = "D"},
        VisitCase{.name = "PastAVisitedNode", .start = 4, .visitedBefore = "G", .expectedOrder = "EFBCD"}),
    ParamName<VisitCase>);

}  // namespace
