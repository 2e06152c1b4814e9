// How the web page's own build of a search tells the page a step: one call of
// the page's import search_steps.step, which the page records.
#pragma once

#include <cstddef>
#include <cstdint>

// The kind of step as each search's steps number it, the node it stands on,
// the other node it is about and a flag (an edge present, a node visited), the
// search's two counters where it has them, a text where it has one (the
// route), and the source line of the call that told it. Only WebAssembly
// has imports: the gates read this as the native tree's code too.
#if defined(__wasm__)
[[clang::import_module("search_steps"), clang::import_name("step")]]
#endif
void TellStep(std::int32_t kind, std::int32_t node, std::int32_t other, std::int32_t flag, std::int32_t firstCount,
         std::int32_t secondCount, const char* text, std::size_t textLength, std::uint32_t line);
