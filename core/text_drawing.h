// Text tree drawing: the row in which each line of a fixed-pitch tree diagram is built, and the
// line-drawing characters the diagrams use.
//
// A row holds characters, not bytes, so that columns are character positions however many bytes a
// label or a box-drawing character takes in UTF-8; it turns into UTF-8 only when it is written.
// Rows grow as far as they are drawn: a tree of 100 leaves with long labels, or a reconciled tree
// with more leaves than any profile, is never cut.
//
// The drawing itself is a set of TTree operations (WriteText, WriteCompressed and the steps that
// derived trees override), declared in core/tree.h and defined in text_drawing.cpp.
#pragma once

#include <string>
#include <string_view>

class TNode;
class TTextSink;

// The code-page-437 characters of the diagrams, by their code there.
inline constexpr char32_t kBoxHorizontal = U'─';          // 196
inline constexpr char32_t kBoxVertical = U'│';            // 179
inline constexpr char32_t kBoxTopCorner = U'┌';           // 218
inline constexpr char32_t kBoxJunctionDown = U'┬';        // 194
inline constexpr char32_t kBoxJunctionRight = U'├';       // 195
inline constexpr char32_t kBoxBottomCorner = U'└';        // 192
inline constexpr char32_t kBoxJunctionLeft = U'┤';        // 180
inline constexpr char32_t kBoxLightShade = U'░';          // 176
inline constexpr char32_t kBoxDoubleHorizontal = U'═';    // 205
inline constexpr char32_t kBoxDoubleTopCorner = U'╔';     // 201
inline constexpr char32_t kBoxDoubleBottomCorner = U'╚';  // 200
inline constexpr char32_t kBoxDot = U'∙';                 // 249
inline constexpr char32_t kBoxFullBlock = U'█';           // 219
inline constexpr char32_t kBoxMediumShade = U'▒';         // 177

class TTextRow {
 public:
  // All blanks, length 0; the room already grown is kept for the next row.
  void Clear() { chars_.clear(); }
  // Column `column` := c; the row grows with blanks to reach it. Negative columns lie outside
  // every row and are ignored.
  void Put(int column, char32_t c);
  // Columns from..to := c; nothing when from > to.
  void Fill(int from, int to, char32_t c);
  // The decimal digits of `value` from `column` on; the column after the last digit.
  int PutNumber(int column, long value);
  // UTF-8 text at the current end; a byte that does not start a valid sequence becomes U+FFFD.
  void Append(std::string_view text);

  // In characters.
  int Length() const { return static_cast<int>(chars_.size()); }
  // A blank beyond the end.
  char32_t At(int column) const;
  std::string Text() const;
  // The row as one line (one write statement), then Clear.
  void WriteTo(TTextSink& sink);

 private:
  std::u32string chars_;
};

// The corner through which a node hangs from its parent: ┌ for a first child, else ├ when more
// siblings follow, └ for the last child.
char32_t CornerChar(const TNode* v);
