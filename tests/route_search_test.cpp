#include "redirected_output.h"
#include "route_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// The graph as it must stand before and after every search.
const EdgeTable FullGraph = {{
    {false, true, true, true, false},
    {true, false, true, true, false},
    {true, true, false, true, true},
    {true, true, true, false, true},
    {false, false, true, true, false},
}};

// Each edge once, smaller node first.
const std::multiset<std::pair<int, int>> EveryEdgeOnce = {{0, 1}, {0, 2}, {0, 3}, {1, 2},
                                                          {1, 3}, {2, 3}, {2, 4}, {3, 4}};

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "output ends in the middle of a line";
    return lines;
}

std::vector<int> RouteNodes(const std::string& route)
{
    std::vector<int> nodes;
    std::istringstream words(route);
    std::string word;
    while (words >> word) {
        if (word != "->") {
            nodes.push_back(std::stoi(word));
        }
    }
    return nodes;
}

struct SearchCase {
    std::uint8_t start;
    std::int32_t routes;
    std::int32_t steps;
    const char* firstRoute;
    const char* lastRoute;
    int endNode;
};

void PrintTo(const SearchCase& search, std::ostream* out)
{
    *out << "start node " << int{search.start};
}

class RouteSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(RouteSearch, FindsEveryEulerTrailOnceInAscendingOrder)
{
    const SearchCase& search = GetParam();
    CapturedOutput output;
    RouteCount = 0;
    BacktrackCount = 0;
    ExtendRoute(EdgeMatrix, search.start, 0, NodeText(search.start));
    const std::vector<std::string> routes = SplitLines(output.Take());

    EXPECT_EQ(RouteCount, search.routes);
    EXPECT_EQ(BacktrackCount, search.steps);
    EXPECT_EQ(EdgeMatrix, FullGraph);
    ASSERT_EQ(routes.size(), static_cast<std::size_t>(search.routes));
    if (routes.empty()) {
        return;
    }
    EXPECT_EQ(routes.front(), search.firstRoute);
    EXPECT_EQ(routes.back(), search.lastRoute);

    const std::regex routeShape("[0-4]( -> [0-4]){8}");
    std::vector<std::vector<int>> sequences;
    for (const std::string& route : routes) {
        ASSERT_TRUE(std::regex_match(route, routeShape)) << route;
        const std::vector<int> nodes = RouteNodes(route);
        std::multiset<std::pair<int, int>> travelled;
        for (std::size_t step = 1; step < nodes.size(); ++step) {
            travelled.emplace(std::min(nodes[step - 1], nodes[step]), std::max(nodes[step - 1], nodes[step]));
        }
        EXPECT_EQ(travelled, EveryEdgeOnce) << route;
        EXPECT_EQ(nodes.front(), search.start) << route;
        EXPECT_EQ(nodes.back(), search.endNode) << route;
        sequences.push_back(nodes);
    }
    EXPECT_TRUE(std::adjacent_find(sequences.begin(), sequences.end(), std::greater_equal<>()) == sequences.end())
        << "routes repeat or are out of ascending order";
}

INSTANTIATE_TEST_SUITE_P(EachStartNode, RouteSearch,
                         testing::Values(SearchCase{0, 44, 196, "0 -> 1 -> 2 -> 0 -> 3 -> 2 -> 4 -> 3 -> 1",
                                                    "0 -> 3 -> 4 -> 2 -> 3 -> 1 -> 2 -> 0 -> 1", 1},
                                         SearchCase{1, 44, 196, "1 -> 0 -> 2 -> 1 -> 3 -> 2 -> 4 -> 3 -> 0",
                                                    "1 -> 3 -> 4 -> 2 -> 3 -> 0 -> 2 -> 1 -> 0", 0},
                                         SearchCase{2, 0, 239, "", "", 0}, SearchCase{3, 0, 239, "", "", 0},
                                         SearchCase{4, 0, 147, "", "", 0}),
                         [](const testing::TestParamInfo<SearchCase>& testCase) {
                             return "FromNode" + std::to_string(testCase.param.start);
                         });

TEST(RouteSearch, CountsAddToWhatTheCallerLeftThere)
{
    CapturedOutput output;
    RouteCount = 5;
    BacktrackCount = 7;
    ExtendRoute(EdgeMatrix, 4, 0, NodeText(4));
    EXPECT_EQ(RouteCount, 5);
    EXPECT_EQ(BacktrackCount, 7 + 147);
    EXPECT_EQ(output.Take(), "");
}

TEST(RouteSearch, RouteTextIsExtendedFromTheGivenPrefix)
{
    CapturedOutput output;
    EdgeTable lastEdge{};
    lastEdge[2][4] = lastEdge[4][2] = true;
    RouteCount = 0;
    BacktrackCount = 0;
    const std::string route = "Weg bis 2";
    ExtendRoute(lastEdge, 2, 7, route);
    EXPECT_EQ(output.Take(), "Weg bis 2 -> 4\r\n");
    EXPECT_EQ(route, "Weg bis 2");
    EXPECT_EQ(RouteCount, 1);
    EXPECT_EQ(BacktrackCount, 1);
    EXPECT_TRUE(lastEdge[2][4] && lastEdge[4][2]) << "the last edge is printed, not removed";
}

}  // namespace
