// The route search of kantweg: its graph, and the search that prints each route over all edges.
#include "route_search.h"
#include "console.h"
#include "decimal.h"
#include "route_steps.h"
#include "text.h"

// Nodes 0 to 3 are all joined to each other; node 4 only to nodes 2 and 3.
EdgeTable EdgeMatrix = {{
    {0, 1, 1, 1, 0},
    {1, 0, 1, 1, 0},
    {1, 1, 0, 1, 1},
    {1, 1, 1, 0, 1},
    {0, 0, 1, 1, 0},
}};

std::int32_t RouteCount = 0;
std::int32_t BacktrackCount = 0;

std::string NodeText(std::uint8_t node)
{
    return DecimalText(node);
}

void ExtendRoute(EdgeTable& edges, std::uint8_t node, std::int32_t usedEdges, const std::string& route)
{
    CallBegins(node, usedEdges, route);
    for (std::uint8_t i = 0; i < NodeCount; ++i) {
        if (!EdgeTested(node, i, edges[node][i])) {
            continue;
        }
        const std::string next = Concat({route, " -> ", NodeText(i)});
        if (usedEdges >= EdgeCount - 1) {
            ++RouteCount;
            WriteLine({next});
            RoutePrinted(next);
        } else {
            edges[node][i] = edges[i][node] = false;
            EdgeTakenAway(node, i);
            ExtendRoute(edges, i, usedEdges + 1, next);
            edges[node][i] = edges[i][node] = true;
            EdgePutBack(node, i);
        }
    }
    ++BacktrackCount;
    CallEnds(node);
}
