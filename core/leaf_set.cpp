/*
 * Turns leaf sets into stream bytes, hash values and printed text, and steps through their
 * members. First and Next replace the -1 of NextMember with 0 and keep their place in Cursor, so
 * an iteration has to begin with First; the other member walks use a local variable and leave
 * Cursor alone. The print functions build strings and pass them to the sink, PrintRange by way of
 * PrintRuns.
 */
#include "core/leaf_set.h"

#include <cmath>
#include <string>

#include "output/text_sink.h"

void TLeafSet::Load(TByteReader& in) {
  std::array<uint8_t, kLeafSetBytes> bytes{};
  if (!in.Bytes(bytes)) {
    Clear();
    return;
  }
  Members = TLeafBits();
  for (int i = 0; i < kLeafSetBytes; ++i) {
    // Byte 9 lands in word 1 shifted by 8, so its lowest bit is member 72. The byte is widened
    // first because the shift reaches 56.
    Members.W[i / 8] |= uint64_t{bytes[i]} << (8 * (i % 8));
  }
}

void TLeafSet::Store(TByteWriter& out) const {
  for (int i = 0; i < kLeafSetBytes; ++i) {
    out.U8(static_cast<uint8_t>(Members.W[i / 8] >> (8 * (i % 8))));
  }
}

int TLeafSet::First() {
  const int m = Members.NextMember(0);
  Cursor = static_cast<uint8_t>(m < 0 ? 0 : m);
  return Cursor;
}

int TLeafSet::Next() {
  const int m = Members.NextMember(Cursor + 1);
  // At the end Cursor falls back to 0, so a further call starts again from member 1.
  Cursor = static_cast<uint8_t>(m < 0 ? 0 : m);
  return Cursor;
}

int TLeafSet::Last() const {
  if (Members.W[1] != 0) return 127 - std::countl_zero(Members.W[1]);
  if (Members.W[0] != 0) return 63 - std::countl_zero(Members.W[0]);
  return 0;
}

double TLeafSet::HashKey() const {
  double key = 0;
  for (int m = Members.NextMember(0); m >= 0; m = Members.NextMember(m + 1)) {
    // Members 31 apart add the same power, so {1} and {32} share the key 2.
    key += static_cast<double>(uint64_t{1} << (m % 31));
  }
  return key;
}

int TLeafSet::Hash(int size) const {
  // For {1, 3} the key is 10; size 4 gives 2.5, and its fraction times 4 is slot 2. The clamp
  // below keeps a rounded product within the slots.
  const double q = HashKey() / size;
  const int h = static_cast<int>(size * (q - std::floor(q)));
  return h < 0 ? 0 : h >= size ? size - 1 : h;
}

void TLeafSet::WriteMembers(TTextSink& sink) const {
  std::string text;
  for (int m = Members.NextMember(0); m >= 0; m = Members.NextMember(m + 1)) {
    text += ' ';
    text += std::to_string(m);
  }
  sink.Put(text);
}

void PrintRange(TTextSink& sink, std::string_view title, const TLeafSet& set) {
  PrintRuns(sink, title, kMaxLeaves, [&set](int i) { return set.Contains(i); });
}

void PrintRuns(TTextSink& sink, std::string_view title, int last, const std::function<bool(int)>& contains) {
  std::string text(title);
  text += '[';
  int i = 1;
  while (i <= last) {
    if (!contains(i)) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 <= last && contains(j + 1)) ++j;
    text += ' ' + std::to_string(i);
    if (j == i + 1) {
      text += ' ' + std::to_string(j);
    } else if (j > i + 1) {
      text += ".." + std::to_string(j);
    }
    i = j + 1;
  }
  text += " ]\n";
  sink.Put(text);
}

void PrintPresence(TTextSink& sink, int n, const TLeafSet& set) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += set.Contains(i) ? '*' : '.';
    if (i % 10 == 0) text += ' ';
  }
  sink.Put(text);
}

void PrintRuler(TTextSink& sink, int indent, int group, int n) {
  for (int d : {100, 10, 1}) {
    if (n / d == 0) continue;
    std::string line(static_cast<std::size_t>(indent), ' ');
    for (int j = 1; j <= n; ++j) {
      // Column 100 reads 1, 0, 0 down the three rows, while column 7 is blank in the first two.
      line += j < d ? ' ' : static_cast<char>('0' + (j / d) % 10);
      if (group > 0 && j % group == 0) line += ' ';
    }
    line += '\n';
    sink.Put(line);
  }
  std::string dashes(static_cast<std::size_t>(indent), ' ');
  for (int j = 1; j <= n; ++j) {
    dashes += '-';
    if (j % 10 == 0) dashes += ' ';
  }
  dashes += '\n';
  sink.Put(dashes);
}
