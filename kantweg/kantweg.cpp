// The program kantweg: prints every route over all edges from each start node,
// with a summary line per start node, then waits for Enter.
#include "console.h"
#include "program_entry.h"
#include "route_search.h"

#include <cstdint>
#include <string>

std::string StartRoute;

void ProgramMain()
{
    StartConsole();
    for (std::uint8_t start = 0; start < NodeCount; ++start) {
        RouteCount = 0;
        BacktrackCount = 0;
        StartRoute = NodeText(start);
        ExtendRoute(EdgeMatrix, start, 0, StartRoute);
        WriteLine({"Von Knoten ", start, " aus gibt es ", RouteCount, " Moeglichkeiten und ", BacktrackCount,
                   " Sackgassen."});
    }
    DiscardInputLine();
}
