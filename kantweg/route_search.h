// The route search that kantweg runs, which the tests run too: its graph, its counts and the search.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr std::uint8_t NodeCount = 5;
inline constexpr std::int32_t EdgeCount = 8;

// Cell [a][b] is true while an edge joins node a and node b.
using EdgeTable = std::array<std::array<bool, NodeCount>, NodeCount>;

// The graph the search travels. The search removes and restores its edges in
// place, and leaves it as it found it.
extern EdgeTable EdgeMatrix;

// Complete routes found, and calls of ExtendRoute finished, since the caller last zeroed them.
extern std::int32_t RouteCount;
extern std::int32_t BacktrackCount;

// The node's number in decimal.
std::string NodeText(std::uint8_t node);

// Extends the route, which ends at node and has travelled usedEdges edges, by
// every edge still in edges, in ascending order of the node it reaches. Prints
// each route that travels all edges as one line the moment its last edge is found.
void ExtendRoute(EdgeTable& edges, std::uint8_t node, std::int32_t usedEdges, const std::string& route);
