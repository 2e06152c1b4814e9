// The depth-first visit's steps as the web page's build tells them to the page
// (senkweg/visit_steps.h).
#include "visit_steps.h"

#include "told_step.h"

namespace {

// The numbers the page's steps.js gives these kinds.
enum VisitStep : std::int32_t { Call, Marked, Printed, Link, Ends };

void Tell(VisitStep kind, std::uint8_t node, std::uint8_t other, bool flag, CodePosition where)
{
    TellStep(kind, node, other, flag ? 1 : 0, 0, 0, nullptr, 0, where.line);
}

}  // namespace

void VisitBegins(std::uint8_t node, CodePosition where)
{
    Tell(Call, node, 0, false, where);
}

void NodeMarked(std::uint8_t node, CodePosition where)
{
    Tell(Marked, node, 0, true, where);
}

void LinePrinted(std::uint8_t node, CodePosition where)
{
    Tell(Printed, node, 0, false, where);
}

bool LinkEndVisited(std::uint8_t node, std::uint8_t i, bool visited, CodePosition where)
{
    Tell(Link, node, i, visited, where);
    return visited;
}

void VisitEnds(std::uint8_t node, CodePosition where)
{
    Tell(Ends, node, 0, false, where);
}
