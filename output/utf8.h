// UTF-8, the encoding of all text here: one code point at a time, in and out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

void AppendUtf8(std::string& out, char32_t c);

// The code point starting at text[i], with i moved past it. Overlong forms, surrogates and values
// above U+10FFFF are refused like any other bad byte: one replacement character per byte, so a
// damaged label still takes the columns it seems to take.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// The text with every letter in upper case, whole characters (ü becomes Ü), never bytes: Latin
// (ASCII, Latin-1 and Latin Extended-A), Greek and Cyrillic. Other characters and bad bytes stay.
std::string UpperCaseText(std::string_view text);
