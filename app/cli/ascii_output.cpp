/*
 * Replaces line-drawing and shading characters of a UTF-8 text by single ASCII characters.
 * AsciiText jumps from one 0xE2 byte to the next, copies what lies between unchanged and looks the
 * three bytes up in a table that Replacements builds once.
 */
#include "app/cli/ascii_output.h"

#include <array>
#include <cstring>
#include <utility>

#include "core/text_drawing.h"

namespace {

// Every character of the diagrams lies in U+2000..U+2FFF: three bytes, the first 0xE2.
std::string Utf8(char32_t c) {
  // For example U+2500 becomes E2 94 80: the top four bits, then two groups of six.
  return {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
          static_cast<char>(0x80 | (c & 0x3F))};
}

const std::array<std::pair<std::string, char>, 14>& Replacements() {
  static const std::array<std::pair<std::string, char>, 14> table = {{
      {Utf8(kBoxHorizontal), '-'},
      {Utf8(kBoxDoubleHorizontal), '-'},
      {Utf8(kBoxVertical), '|'},
      {Utf8(kBoxTopCorner), '+'},
      {Utf8(kBoxJunctionDown), '+'},
      {Utf8(kBoxJunctionRight), '+'},
      {Utf8(kBoxBottomCorner), '+'},
      {Utf8(kBoxJunctionLeft), '+'},
      {Utf8(kBoxDoubleTopCorner), '+'},
      {Utf8(kBoxDoubleBottomCorner), '+'},
      {Utf8(kBoxDot), '+'},
      {Utf8(kBoxLightShade), '#'},
      {Utf8(kBoxMediumShade), '#'},
      {Utf8(kBoxFullBlock), '#'},
  }};
  return table;
}

}  // namespace

std::string AsciiText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // Everything up to the next possible diagram character is copied as it is.
    const void* lead = std::memchr(text.data() + i, 0xE2, text.size() - i);
    const size_t next =
        lead == nullptr ? text.size() : static_cast<size_t>(static_cast<const char*>(lead) - text.data());
    out.append(text, i, next - i);
    i = next;
    if (i == text.size()) break;
    // Near the end substr gives fewer than three bytes, which match no entry.
    const std::string_view character = text.substr(i, 3);
    bool replaced = false;
    for (const auto& [from, to] : Replacements()) {
      if (character == from) {
        out += to;
        i += 3;
        replaced = true;
        break;
      }
    }
    // Another character starting with 0xE2 keeps its bytes: the lead byte is copied here, the rest
    // by the next round.
    if (!replaced) out += text[i++];
  }
  return out;
}
