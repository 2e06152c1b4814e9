// The search for kantweg's routes: from each start node it prints every route
// that travels each edge of the program's graph once, in ascending order, with
// the counts the program reports, and leaves the graph as it found it.
#include "redirected_output.h"
#include "route_search.h"
#include "test_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// The program's graph, as it must stand again after every search.
const EdgeTable FullGraph = EdgeMatrix;

// Each edge of the graph once, smaller node first: what every route travels.
std::multiset<std::pair<int, int>> EveryEdgeOnce()
{
    std::multiset<std::pair<int, int>> edges;
    for (std::size_t from = 0; from < NodeCount; ++from) {
        for (std::size_t to = from + 1; to < NodeCount; ++to) {
            if (FullGraph[from][to]) {
                edges.emplace(static_cast<int>(from), static_cast<int>(to));
            }
        }
    }
    return edges;
}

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

// Whether a printed route has the shape of one: a node 0 to 4, then for each of
// the eight edges " -> " and the next node, and nothing more.
bool HasRouteShape(const std::string& route)
{
    const std::string arrow = " -> ";
    const std::size_t step = arrow.size() + 1;
    if (route.size() != 1 + static_cast<std::size_t>(EdgeCount) * step) {
        return false;
    }
    for (std::size_t node = 0; node < route.size(); node += step) {
        const bool arrowBefore = node == 0 || route.compare(node - arrow.size(), arrow.size(), arrow) == 0;
        if (!arrowBefore || route[node] < '0' || route[node] > '4') {
            return false;
        }
    }
    return true;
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
    const char* name;
    std::uint8_t start;
    std::int32_t routes;
    std::int32_t steps;
    const char* firstRoute = "";  // where there is a route
    const char* lastRoute = "";
    int endNode = 0;
};

void PrintTo(const SearchCase& search, std::ostream* out)
{
    *out << search.name;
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

    std::vector<std::vector<int>> sequences;
    for (const std::string& route : routes) {
        ASSERT_TRUE(HasRouteShape(route)) << route;
        const std::vector<int> nodes = RouteNodes(route);
        std::multiset<std::pair<int, int>> travelled;
        for (std::size_t step = 1; step < nodes.size(); ++step) {
            travelled.emplace(std::min(nodes[step - 1], nodes[step]), std::max(nodes[step - 1], nodes[step]));
        }
        EXPECT_EQ(travelled, EveryEdgeOnce()) << route;
        EXPECT_EQ(nodes.front(), search.start) << route;
        EXPECT_EQ(nodes.back(), search.endNode) << route;
        sequences.push_back(nodes);
    }
    EXPECT_TRUE(std::adjacent_find(sequences.begin(), sequences.end(), std::greater_equal<>()) == sequences.end())
        << "routes repeat or are out of ascending order";
}

// The counts and the first and last routes are what the program must print, found by hand.
INSTANTIATE_TEST_SUITE_P(EachStartNode, RouteSearch,
                         testing::Values(SearchCase{.name = "FromNode0",
                                                    .start = 0,
                                                    .routes = 44,
                                                    .steps = 196,
                                                    .firstRoute = "0 -> 1 -> 2 -> 0 -> 3 -> 2 -> 4 -> 3 -> 1",
                                                    .lastRoute = "0 -> 3 -> 4 -> 2 -> 3 -> 1 -> 2 -> 0 -> 1",
                                                    .endNode = 1},
                                         SearchCase{.name = "FromNode1",
                                                    .start = 1,
                                                    .routes = 44,
                                                    .steps = 196,
                                                    .firstRoute = "1 -> 0 -> 2 -> 1 -> 3 -> 2 -> 4 -> 3 -> 0",
                                                    .lastRoute = "1 -> 3 -> 4 -> 2 -> 3 -> 0 -> 2 -> 1 -> 0",
                                                    .endNode = 0},
                                         SearchCase{.name = "FromNode2", .start = 2, .routes = 0, .steps = 239},
                                         SearchCase{.name = "FromNode3", .start = 3, .routes = 0, .steps = 239},
                                         SearchCase{.name = "FromNode4", .start = 4, .routes = 0, .steps = 147}),
                         ParamName<SearchCase>);

// A route is complete after EdgeCount edges, so the graph must have that many,
// each joining two nodes both ways.
TEST(RouteSearch, GraphHasEdgeCountEdgesEachBothWays)
{
    for (std::size_t from = 0; from < NodeCount; ++from) {
        EXPECT_FALSE(FullGraph[from][from]) << from;
        for (std::size_t to = 0; to < NodeCount; ++to) {
            EXPECT_EQ(FullGraph[from][to], FullGraph[to][from]) << from << " " << to;
        }
    }
    EXPECT_EQ(EveryEdgeOnce().size(), static_cast<std::size_t>(EdgeCount));
}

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
