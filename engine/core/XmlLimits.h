// The limits every XML file is read within, the game's and Tellwick's alike: sizes, nesting and attributes.
#pragma once

#include <cstddef>
#include <cstdint>

// Largest player's file ("settings.xml", "controls.xml") and data file; each far above any real one.
constexpr size_t kMaxUserXmlBytes = size_t{4} << 20;
constexpr size_t kMaxDataXmlBytes = size_t{64} << 20;
// Deepest element nesting the parser is given; our files nest a few levels. The parser recurses per level, so a
// deeper file would exhaust its stack.
constexpr int32_t kMaxXmlDepth = 64;
// Most attributes one element may have. The parser compares each new attribute with all of its element's others,
// so the cost of an element grows with the square of its attributes: the cap keeps a crowded file's load near that
// of any file its size. The most crowded element of our data (a screen layout) has about a hundred.
constexpr int32_t kMaxXmlAttributes = 256;
