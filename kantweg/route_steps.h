// The steps of the route search, each told by a procedure that the search calls
// as it takes it. In kantweg they do nothing and compile to nothing; the web
// page's own build (web/), made with RECORDED_STEPS, tells each to the page,
// with the line of the call that told it.
#pragma once

#include "code_position.h"

#include <cstdint>
#include <string>

#if defined(RECORDED_STEPS)
void CallBegins(std::uint8_t node, std::int32_t usedEdges, const std::string& route,
                CodePosition where = CodePosition::Here());
// Gives back whether the edge is there, for the test that asks it.
bool EdgeTested(std::uint8_t node, std::uint8_t i, bool present, CodePosition where = CodePosition::Here());
void EdgeTakenAway(std::uint8_t node, std::uint8_t i, CodePosition where = CodePosition::Here());
void EdgePutBack(std::uint8_t node, std::uint8_t i, CodePosition where = CodePosition::Here());
void RoutePrinted(const std::string& route, CodePosition where = CodePosition::Here());
void CallEnds(std::uint8_t node, CodePosition where = CodePosition::Here());
#else
inline void CallBegins(std::uint8_t /*node*/, std::int32_t /*usedEdges*/, const std::string& /*route*/)
{
}
inline bool EdgeTested(std::uint8_t /*node*/, std::uint8_t /*i*/, bool present)
{
    return present;
}
inline void EdgeTakenAway(std::uint8_t /*node*/, std::uint8_t /*i*/)
{
}
inline void EdgePutBack(std::uint8_t /*node*/, std::uint8_t /*i*/)
{
}
inline void RoutePrinted(const std::string& /*route*/)
{
}
inline void CallEnds(std::uint8_t /*node*/)
{
}
#endif
