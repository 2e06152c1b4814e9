// The route search's steps as the web page's build tells them to the page
// (kantweg/route_steps.h), each with RouteCount and BacktrackCount as the
// search has them then.
#include "route_steps.h"

#include "route_search.h"
#include "told_step.h"

namespace {

// The numbers the page's steps.js gives these kinds.
enum RouteStep : std::int32_t { Call, Tested, TakenAway, PutBack, Printed, Ends };

void Tell(RouteStep kind, std::uint8_t node, std::uint8_t other, bool flag, CodePosition where,
          const std::string& route = {})
{
    TellStep(kind, node, other, flag ? 1 : 0, RouteCount, BacktrackCount, route.data(), route.size(), where.line);
}

}  // namespace

void CallBegins(std::uint8_t node, std::int32_t usedEdges, const std::string& route, CodePosition where)
{
    // A call's depth is its usedEdges, 0 to 7.
    Tell(Call, node, static_cast<std::uint8_t>(usedEdges), false, where, route);
}

bool EdgeTested(std::uint8_t node, std::uint8_t i, bool present, CodePosition where)
{
    Tell(Tested, node, i, present, where);
    return present;
}

void EdgeTakenAway(std::uint8_t node, std::uint8_t i, CodePosition where)
{
    Tell(TakenAway, node, i, false, where);
}

void EdgePutBack(std::uint8_t node, std::uint8_t i, CodePosition where)
{
    Tell(PutBack, node, i, true, where);
}

void RoutePrinted(const std::string& route, CodePosition where)
{
    Tell(Printed, 0, 0, false, where, route);
}

void CallEnds(std::uint8_t node, CodePosition where)
{
    Tell(Ends, node, 0, false, where);
}
