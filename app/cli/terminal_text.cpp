/*
 * Replaces control characters with printable text in one pass over the bytes, and tells beforehand
 * whether that would change anything. Both functions use the same two tests, so they agree.
 */
#include "app/cli/terminal_text.h"

namespace {

// Bytes from 0x80 up are not controls here, which leaves UTF-8 sequences whole.
bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F; }

// A C1 control is encoded as C2 80..C2 9F.
bool IsC1At(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

void AppendCaret(std::string& out, unsigned char c) {
  out.push_back('^');
  // ESC is 0x1B, and 0x1B + 0x40 is '['.
  out.push_back(c == 0x7F ? '?' : static_cast<char>(c + 0x40));
}

}  // namespace

bool HasControls(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsControl(static_cast<unsigned char>(text[i])) || IsC1At(text, i)) return true;
  }
  return false;
}

std::string VisibleControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsControl(c)) {
      AppendCaret(out, c);
    } else if (IsC1At(text, i)) {
      out += "M-";
      // The increment consumes the second byte too: C2 9B becomes 0x1B and then "M-^[".
      AppendCaret(out, static_cast<unsigned char>(static_cast<unsigned char>(text[++i]) - 0x80));
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}
