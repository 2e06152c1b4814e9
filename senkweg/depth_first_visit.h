// The depth-first walk that senkweg makes, which the tests make too: its graph and the visit.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::uint8_t NodeCount = 8;

// Cell [from][to] is true when a link leads from node from to node to.
using LinkTable = std::array<std::array<bool, NodeCount>, NodeCount>;

// One flag per node, true once the walk has reached it.
using VisitFlags = std::array<bool, NodeCount>;

extern const LinkTable LinkMatrix;

// The node's letter: A for node 0, up to H for node 7.
char NodeLetter(std::uint8_t node);

// Marks the node, prints its visit line, then visits every node it links to
// that is not yet visited, lower numbers first.
void VisitNode(std::uint8_t node, VisitFlags& visited);

// Walks the graph depth first from node A with every node unvisited.
void StartTraversal();
