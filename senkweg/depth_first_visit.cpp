// The depth-first walk of senkweg: its graph, and the visit that prints each node as the walk reaches it.
#include "depth_first_visit.h"
#include "console.h"
#include "visit_steps.h"

// Rows are the nodes A to H a link leads from, columns the nodes it leads to.
const LinkTable LinkMatrix = {{
    {0, 1, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 0, 0, 1, 0},
    {0, 0, 1, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 1, 0, 0},
    {0, 1, 0, 0, 1, 0, 1, 0},
    {0, 0, 0, 0, 0, 0, 0, 1},
    {0, 0, 0, 1, 0, 0, 0, 0},
}};

char NodeLetter(std::uint8_t node)
{
    return static_cast<char>('A' + node);
}

void VisitNode(std::uint8_t node, VisitFlags& visited)
{
    VisitBegins(node);
    visited[node] = true;
    NodeMarked(node);
    WriteLine({"Besuche: ", NodeLetter(node)});
    LinePrinted(node);
    for (std::uint8_t i = 0; i < NodeCount; ++i) {
        if (i != node && LinkMatrix[node][i] && !LinkEndVisited(node, i, visited[i])) {
            VisitNode(i, visited);
        }
    }
    VisitEnds(node);
}

void StartTraversal()
{
    VisitFlags Visited{};
    VisitNode(0, Visited);
}
