// The steps of the depth-first visit, each told by a procedure that the visit
// calls as it takes it. In senkweg they do nothing and compile to nothing; the
// web page's own build (web/), made with RECORDED_STEPS, tells each to the
// page, with the line of the call that told it.
#pragma once

#include "code_position.h"

#include <cstdint>

#if defined(RECORDED_STEPS)
void VisitBegins(std::uint8_t node, CodePosition where = CodePosition::Here());
void NodeMarked(std::uint8_t node, CodePosition where = CodePosition::Here());
void LinePrinted(std::uint8_t node, CodePosition where = CodePosition::Here());
// Gives back whether the link's end is visited already, for the test that asks it.
bool LinkEndVisited(std::uint8_t node, std::uint8_t i, bool visited, CodePosition where = CodePosition::Here());
void VisitEnds(std::uint8_t node, CodePosition where = CodePosition::Here());
#else
inline void VisitBegins(std::uint8_t /*node*/)
{
}
inline void NodeMarked(std::uint8_t /*node*/)
{
}
inline void LinePrinted(std::uint8_t /*node*/)
{
}
inline bool LinkEndVisited(std::uint8_t /*node*/, std::uint8_t /*i*/, bool visited)
{
    return visited;
}
inline void VisitEnds(std::uint8_t /*node*/)
{
}
#endif
