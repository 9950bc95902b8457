#include "files/tree_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "core/labels.h"
#include "files/nexus_lexer.h"
#include "output/error_info.h"
#include "profile/profile.h"

bool ParseWholeNumber(std::string_view text, int& value) {
  const char* const end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

namespace {

constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Branch lengths as programs write them ([-]digits[.digits][e[+-]digits], at most 15 significant
// digits): the digits are exact in a double and so is the power of ten, so one division or
// multiplication rounds correctly. False for anything else, which goes to from_chars.
bool ParsePlainReal(std::string_view text, double& value) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  uint64_t mantissa = 0;
  int digits = 0;
  int scale = 0;
  bool fraction = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (mantissa != 0 || c != '0') ++digits;
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      if (fraction) --scale;
      if (digits > 15) return false;
    } else if (c == '.' && !fraction) {
      fraction = true;
    } else {
      break;
    }
  }
  const std::size_t digitEnd = i;
  if (digitEnd == (negative ? 1u : 0u) + (fraction ? 1u : 0u)) return false;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return false;
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    if (i == text.size()) return false;
    int exponent = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9' || exponent > 1000) return false;
      exponent = exponent * 10 + (text[i] - '0');
    }
    scale += negativeExponent ? -exponent : exponent;
  }
  if (scale < -22 || scale > 22) return false;
  double v = static_cast<double>(mantissa);
  v = scale < 0 ? v / kPowersOfTen[static_cast<std::size_t>(-scale)] : v * kPowersOfTen[static_cast<std::size_t>(scale)];
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool ParseReal(std::string_view text, double& value) {
  if (ParsePlainReal(text, value)) return true;
  const char* const end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

TTreeParser::TTreeParser(TNexusLexer& lexer) : lexer_(lexer) {}

bool TTreeParser::Fail(int16_t code) {
  Error = code;
  return false;
}

bool TTreeParser::FailToken() { return Fail(lexer_.Kind() == tkEndOfFile ? kErrUnexpectedEof : kErrSyntax); }

void TTreeParser::Next() { lexer_.NextNonBlank(); }

int TTreeParser::Consume(TLabelTable& labels, int state) {
  if (plain_) return Skim(labels, state);
  Next();
  return state;
}

namespace {

constexpr std::size_t kMaxPlainToken = 200;  // well below a full token buffer

enum : uint8_t { kWordStart = 1, kWordByte = 2, kDigit = 4, kPrintable = 8 };

constexpr std::array<uint8_t, 256> kByteClasses = [] {
  std::array<uint8_t, 256> classes{};
  for (int c = ' '; c < 256; ++c) classes[c] = kPrintable;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] |= kWordStart | kWordByte;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] |= kWordStart | kWordByte;
  for (int c = 128; c < 256; ++c) classes[c] |= kWordStart | kWordByte;
  for (int c = '0'; c <= '9'; ++c) classes[c] |= kDigit | kWordByte;
  classes['.'] |= kWordByte;
  classes['_'] |= kWordByte;
  return classes;
}();

enum class TPlain : uint8_t { None, Punctuation, Number, Word };

// A token read as the lexer would read it, when that needs nothing but its bytes: it lies in
// `text` (the current byte and the buffered ones after it), is followed there by a printable
// byte (which the input can then make current), is no longer than kMaxPlainToken, and is
// one of ( ) , : a word, or digits[.digits] not followed by a letter (a possible exponent).
// Blanks, quotes, comments, line ends, signs and the buffer's end all give None.
TPlain ScanPlain(std::string_view text, std::size_t& length) {
  if (text.empty()) return TPlain::None;
  const auto has = [text](std::size_t i, uint8_t what) {
    return (kByteClasses[static_cast<uint8_t>(text[i])] & what) != 0;
  };
  const std::size_t size = text.size();
  const char first = text[0];
  std::size_t i = 1;
  TPlain kind = TPlain::Punctuation;
  if (has(0, kWordStart)) {
    while (i < size && has(i, kWordByte)) ++i;
    kind = TPlain::Word;
  } else if (has(0, kDigit)) {
    while (i < size && has(i, kDigit)) ++i;
    if (i < size && text[i] == '.') {
      ++i;
      while (i < size && has(i, kDigit)) ++i;
    }
    if (i < size && has(i, kWordStart)) return TPlain::None;
    kind = TPlain::Number;
  } else if (first != '(' && first != ')' && first != ',' && first != ':') {
    return TPlain::None;
  }
  if (i >= size || !has(i, kPrintable) || i > kMaxPlainToken) return TPlain::None;
  length = i;
  return kind;
}

// Branch lengths of digits[.digits], at most 15 digits counting leading zeros, straight from the
// bytes, with ParsePlainReal's value: false (nothing read) unless the number ends before the
// text does, at a printable byte that cannot continue it. Anything else goes to the lexer.
bool ScanLength(std::string_view text, std::size_t& length, double& value) {
  const char* const begin = text.data();
  const char* const end = begin + std::min(text.size(), kMaxPlainToken + 1);
  const auto isDigit = [](char c) { return static_cast<unsigned>(c - '0') < 10u; };
  // Wraps only for numbers of more than 15 digits, which are refused below.
  uint64_t mantissa = 0;
  const char* p = begin;
  for (; p < end && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  if (p == begin) return false;
  std::ptrdiff_t digits = p - begin;
  std::ptrdiff_t fractionDigits = 0;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    for (; p < end && isDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    fractionDigits = p - fraction;
    digits += fractionDigits;
  }
  if (digits > 15 || p >= end) return false;
  const uint8_t next = kByteClasses[static_cast<uint8_t>(*p)];
  if ((next & kPrintable) == 0 || (next & kWordStart) != 0) return false;
  length = static_cast<std::size_t>(p - begin);
  value = static_cast<double>(mantissa);
  if (fractionDigits > 0) value /= kPowersOfTen[static_cast<std::size_t>(fractionDigits)];
  return true;
}

}  // namespace

// ReadLeafText, with the usual leaf numbers of translated trees (one to three digits, known
// leaves) placed without a conversion.
bool TTreeParser::SkimLeaf(TLabelTable& labels, std::string_view text, bool word) {
  if (!word && text.size() <= 3 && labels.HasLabels()) {
    int n = 0;
    for (const char c : text) {
      if (c == '.') return ReadLeafText(labels, text, word);
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= labels.LabelCount) return PlaceLeaf(n);
  }
  return ReadLeafText(labels, text, word);
}

// Mirrors Parse and the NEXUS AfterLeaf and AfterClose token by token. The input stands just past
// the token the parser is done with, so the next token begins at the input's current byte. A
// token is handled here only when Parse would handle it the same way without an error that
// needs the lexer; at any other token the lexer reads it and Parse takes over in `state`. An
// action that fails (a duplicate leaf, a full tree, ...) leaves the tree as Parse would; the
// lexer then reads the token so that the error stands at it. The bytes handled are passed to
// the input in one step before the lexer reads on.
int TTreeParser::Skim(TLabelTable& labels, int state) {
  TNexusInput& input = lexer_.Input();
  const std::string_view all = input.FromCurrent();
  std::size_t at = 0;  // the next token's first byte in `all`
  const auto leave = [this, &input, &at](int result) {
    input.ReadPrintable(at);
    Next();
    return result;
  };
  // A `:` and a plain branch length at `at` go to the node just read, as AfterLeaf would take them.
  const auto takeLength = [this](std::string_view bytes, std::size_t& from) {
    if (from >= bytes.size() || bytes[from] != ':') return false;
    std::size_t numberLength = 0;
    double value = 0;
    if (!ScanLength(bytes.substr(from + 1), numberLength, value)) return false;
    cursor_->Length = value;
    from += 1 + numberLength;
    return true;
  };
  for (;;) {
    const std::string_view text = all.substr(at);
    std::size_t length = 0;
    const TPlain kind = ScanPlain(text, length);
    if (kind == TPlain::None) return leave(state);
    const char c = text[0];
    const bool item = kind == TPlain::Word || kind == TPlain::Number;
    switch (state) {
      case 0:
        if (c == '(' && kind == TPlain::Punctuation) {
          if (!OpenNode()) return leave(-1);
        } else if (item) {
          if (!SkimLeaf(labels, text.substr(0, length), kind == TPlain::Word)) return leave(-1);
          at += length;
          state = takeLength(all, at) ? 2 : 1;
          break;
        } else {
          return leave(state);
        }
        at += length;
        break;
      case 1:
        if (c == ':') {
          if (!takeLength(all, at)) return leave(state);
          state = 2;
        } else if (c == ')' || c == ',') {
          state = 2;
        } else {
          return leave(state);
        }
        break;
      case 2:
        if (c == ',') {
          at += length;
          state = 3;
        } else if (c == ')') {
          state = 4;
        } else {
          return leave(state);
        }
        break;
      case 3:
        if (c == ')') {
          state = 4;
        } else if (item || c == '(') {
          if (!CanAddSibling()) return leave(-1);
          state = 0;
        } else {
          return leave(state);
        }
        break;
      default:
        if (c == ')') {
          if (!CloseNode(true)) return leave(-1);
          at += length;
          if (takeLength(all, at)) state = 2;
        } else if (c == ',') {
          at += length;
          state = 3;
        } else if (c == ':') {
          state = 1;
        } else if (item && !labelled_) {
          labelled_ = true;
          at += length;
        } else {
          return leave(state);
        }
        break;
    }
  }
}

bool TTreeParser::ReadTree(TLabelTable& labels) {
  Error = 0;
  TreeUnrooted = false;
  TreeWellFormed = false;
  if (StartOnCurrentToken) {
    StartOnCurrentToken = false;
  } else {
    Next();
  }
  LeavesSeen.Clear();
  Tree.Init();
  cursor_ = nullptr;
  labelled_ = false;
  plain_ = HasPlainGrammar();
  return Parse(labels);
}

bool TTreeParser::AtEndOfTrees() {
  lexer_.SkipLineBreaks();
  return lexer_.AtEnd();
}

void TTreeParser::Append(TNode* node) {
  TNode* const parent = Tree.Stack.Top();
  if (parent == nullptr) {
    Tree.Root = node;
    return;
  }
  node->Anc = parent;
  TNode*& last = last_child_[Tree.Stack.Count];
  if (last == nullptr) {
    parent->Child = node;
  } else {
    last->Sib = node;
  }
  last = node;
  ++parent->Degree;
}

bool TTreeParser::CanAddSibling() {
  if (Tree.Stack.IsEmpty()) return Fail(42);
  return true;
}

bool TTreeParser::OpenNode() {
  if (Tree.Stack.IsEmpty() && Tree.Root != nullptr) return Fail(42);
  if (Tree.LeafCount + Tree.InternalCount >= kMaxNodes || Tree.Stack.Count >= TNodeStack::kCapacity) {
    return Fail(kErrTreeStackOverflow);
  }
  TNode* const node = Tree.NewNode();
  if (node == nullptr) return Fail(kErrNoMemory);
  Append(node);
  Tree.Stack.Push(node);
  last_child_[Tree.Stack.Count] = nullptr;
  Tree.IncInternalCount();
  cursor_ = node;
  return true;
}

bool TTreeParser::CloseNode(bool requireTwo) {
  TNode* const node = Tree.Stack.Pop();
  if (node == nullptr) return Fail(41);
  if (requireTwo && node->Degree < 2) return Fail(47);
  cursor_ = node;
  labelled_ = false;
  return true;
}

bool TTreeParser::PlaceLeaf(int n) {
  if (n < 1 || n > kMaxLeaves) return Fail(kErrInvalidLeafNumber);
  if (LeavesSeen.Contains(n)) return Fail(kErrDuplicateLabel);
  if (Tree.Stack.IsEmpty() && Tree.Root != nullptr) return Fail(42);
  if (Tree.LeafCount + Tree.InternalCount >= kMaxNodes) return Fail(kErrTreeStackOverflow);
  TNode* const node = Tree.NewNode();
  if (node == nullptr) return Fail(kErrNoMemory);
  node->MakeLeaf();
  node->Weight = 1;
  node->Index = static_cast<uint8_t>(n);
  node->Label = static_cast<uint8_t>(n);
  node->Cluster.Include(n);
  Append(node);
  Tree.Nodes[static_cast<std::size_t>(n)] = node;
  Tree.IncLeafCount();
  LeavesSeen.Include(n);
  cursor_ = node;
  return true;
}

bool TTreeParser::AddNewLabel(TLabelTable& labels, std::string_view text, int n) {
  const int r = labels.AddLabel(text, n);
  if (r == 0) return true;
  if (r == -1) return Fail(kErrLabelHashOverflow);
  if (r == -2) return Fail(kErrNoMemory);
  return Fail(kErrDuplicateLabel);
}

bool TTreeParser::CheckComplete() {
  if (!Tree.Stack.IsEmpty()) return Fail(43);
  // A lone leaf with a branch length (`a:1;`) passes the state table, but a tree is no single
  // leaf: saved, it would read back as `a;`, a syntax error.
  if (Tree.InternalCount == 0) return Fail(kErrSyntax);
  if (!LeavesSeen.IsInitialRange()) return Fail(73);
  return true;
}

bool TTreeParser::ReadHeader() {
  if (lexer_.Kind() == tkAsterisk) Next();
  if (lexer_.Kind() != tkWord) return Fail(36);
  Next();
  if (lexer_.Kind() != tkEquals) return Fail(kErrExpectingEquals);
  Next();
  return true;
}

// Numbers name leaves by their position among the labels, whatever the translation table says;
// only words go through it. A tree that meets undefined labels defines them: words in order of
// appearance, numbers as themselves.
bool TTreeParser::ReadLeaf(TLabelTable& labels) {
  return ReadLeafText(labels, lexer_.TokenView(), lexer_.Kind() == tkWord);
}

bool TTreeParser::ReadLeafText(TLabelTable& labels, std::string_view text, bool word) {
  int n = 0;
  if (labels.HasLabels()) {
    if (word) {
      n = labels.Lookup(text);
      if (n == 0) return Fail(kErrUnknownLabel);
    } else if (!ParseWholeNumber(text, n) || n < 1 || n > labels.LabelCount) {
      return Fail(kErrInvalidLeafNumber);
    }
    return PlaceLeaf(n);
  }
  if (word) {
    n = Tree.LeafCount + 1;
  } else if (!ParseWholeNumber(text, n) || n < 1 || n > TLabelTable::kMaxLabels) {
    return Fail(kErrInvalidLeafNumber);
  }
  if (LeavesSeen.Contains(n)) return Fail(kErrDuplicateLabel);
  return AddNewLabel(labels, text, n) && PlaceLeaf(n);
}

int TTreeParser::AfterLeaf() {
  switch (lexer_.Kind()) {
    case tkColon: {
      Next();
      if (lexer_.Kind() != tkNumber) return FailState(kErrExpectingNumber);
      double length = 0;
      if (!ParseReal(lexer_.TokenView(), length)) return FailState(kErrNumericFormat);
      cursor_->Length = length;
      Next();
      return 2;
    }
    case tkRightParen:
    case tkComma:
      return 2;
    default:
      FailToken();
      return -1;
  }
}

// A word or number right after `)` is a node label or support value (IQ-TREE, RAxML, PAUP*);
// it is read over, once.
int TTreeParser::AfterClose() {
  switch (lexer_.Kind()) {
    case tkRightParen:
      if (!CloseNode(true)) return -1;
      Next();
      return 4;
    case tkComma:
      Next();
      return 3;
    case tkColon:
      return 1;
    case tkSemicolon:
      return 2;
    case tkWord:
    case tkNumber:
      if (labelled_) break;
      labelled_ = true;
      Next();
      return 4;
    default:
      break;
  }
  FailToken();
  return -1;
}

bool TTreeParser::Finish(TLabelTable& labels) {
  if (!CheckComplete()) return false;
  labels.SetHasLabels();
  TreeWellFormed = true;
  return true;
}

bool TTreeParser::Parse(TLabelTable& labels) {
  if (!ReadHeader()) return false;
  int state = 0;
  for (;;) {
    const TTokenKind kind = lexer_.Kind();
    switch (state) {
      case 0:
        if (kind == tkLeftParen) {
          if (!OpenNode()) return false;
          state = Consume(labels, 0);
        } else if (kind == tkWord || kind == tkNumber) {
          if (!ReadLeaf(labels)) return false;
          state = Consume(labels, 1);
        } else {
          return FailToken();
        }
        break;
      case 1:
        state = AfterLeaf();
        break;
      case 2:
        if (kind == tkComma) {
          state = Consume(labels, 3);
        } else if (kind == tkRightParen) {
          state = 4;
        } else if (kind == tkSemicolon) {
          return Finish(labels);
        } else {
          return FailToken();
        }
        break;
      case 3:
        if (kind == tkRightParen) {
          state = 4;
        } else if (kind == tkWord || kind == tkNumber || kind == tkLeftParen) {
          if (!CanAddSibling()) return false;
          state = 0;
        } else {
          return FailToken();
        }
        break;
      default:
        state = AfterClose();
        break;
    }
    if (state < 0) return false;
  }
}

namespace {

// PHYLIP: the NEXUS description without a header. A root of two children makes a rooted tree;
// any other root is made two-way and the tree is unrooted.
class TPhylipTreeParser : public TTreeParser {
 public:
  using TTreeParser::TTreeParser;

 protected:
  bool ReadHeader() override { return true; }
  bool Finish(TLabelTable& labels) override {
    if (!TTreeParser::Finish(labels)) return false;
    if (Tree.Root->Degree == 2) return true;
    TreeWellFormed = false;
    TreeUnrooted = true;
    Tree.SetFlags(tfRooted, false);
    Tree.MakeRootBinary();
    return Tree.Error == 0 || Fail(kErrNoMemory);
  }
};

// CONTREE: no header and no branch lengths; siblings after a leaf or a `)` follow without a
// comma when they begin with `(` (or, after `)`, with a leaf number).
class TContreeTreeParser : public TTreeParser {
 public:
  using TTreeParser::TTreeParser;

 protected:
  bool HasPlainGrammar() const override { return false; }
  bool ReadHeader() override { return true; }
  int AfterLeaf() override {
    switch (lexer_.Kind()) {
      case tkLeftParen:
        return CanAddSibling() ? 0 : -1;
      case tkRightParen:
        return 4;
      case tkComma:
        Next();
        return 3;
      default:
        FailToken();
        return -1;
    }
  }
  int AfterClose() override {
    switch (lexer_.Kind()) {
      case tkRightParen:
        if (!CloseNode(true)) return -1;
        Next();
        return 4;
      case tkNumber:
      case tkLeftParen:
        return CanAddSibling() ? 0 : -1;
      case tkSemicolon:
        return 2;
      default:
        FailToken();
        return -1;
    }
  }
};

// The older own format: no header; labels were given by the preamble. A tree may omit the
// highest-numbered leaves.
class TOldTreeParser : public TTreeParser {
 public:
  using TTreeParser::TTreeParser;

 protected:
  bool HasPlainGrammar() const override { return false; }
  bool ReadHeader() override { return true; }
  bool ReadLeaf(TLabelTable& labels) override {
    int n = 0;
    if (lexer_.Kind() == tkWord) {
      n = labels.FindLabel(lexer_.TokenView());
      if (n == 0) return Fail(kErrUnknownLabel);
    } else if (!ParseWholeNumber(lexer_.TokenView(), n)) {
      return Fail(kErrNumericFormat);
    } else if (n < 1 || n > labels.LabelCount) {
      return Fail(kErrInvalidLeafNumber);
    }
    return PlaceLeaf(n);
  }
  // Leaves may be omitted only from the top: stored trees number their leaves 1..k by position,
  // so a gap would move every later leaf onto its neighbour's label.
  bool Finish(TLabelTable&) override { return CheckComplete(); }
};

// Hennig86: raw tokens, blanks separate items, leaves are numbers from 0 (through the
// translation keys "0", "1", ... when the preamble set them up). `*` separates trees, `;` ends
// the last. A tree may omit the highest-numbered leaves; a root of more than two children is made
// two-way.
class THennigTreeParser : public TTreeParser {
 public:
  using TTreeParser::TTreeParser;

  bool AtEndOfTrees() override { return lexer_.Kind() == tkSemicolon; }

 protected:
  // States: 0 an item, 2 after a leaf, 3 after a blank, 4 at a `)`, 5 after a `)`. After `)` no
  // blank may follow: `((2 3) 0 1)` is a syntax error.
  bool Parse(TLabelTable& labels) override {
    int state = 0;
    for (;;) {
      const TTokenKind kind = lexer_.Kind();
      switch (state) {
        case 0:
          if (kind == tkSpace) {
            lexer_.NextToken();
          } else if (kind == tkLeftParen) {
            if (!OpenNode()) return false;
            lexer_.NextToken();
          } else if (kind == tkWord || kind == tkNumber) {
            if (!ReadLeaf(labels)) return false;
            lexer_.NextToken();
            state = 2;
          } else {
            return FailToken();
          }
          break;
        case 2:
          if (kind == tkLeftParen) {
            if (!CanAddSibling()) return false;
            state = 0;
          } else if (kind == tkRightParen) {
            state = 4;
          } else if (kind == tkSemicolon || kind == tkAsterisk) {
            return Finish(labels);
          } else if (kind == tkSpace) {
            lexer_.NextToken();
            state = 3;
          } else {
            return FailToken();
          }
          break;
        case 3:
          if (kind == tkWord || kind == tkNumber || kind == tkLeftParen) {
            if (!CanAddSibling()) return false;
            state = 0;
          } else if (kind == tkRightParen) {
            state = 4;
          } else if (kind == tkSpace) {
            lexer_.NextToken();
          } else {
            return FailToken();
          }
          break;
        case 4:
          if (kind == tkRightParen) {
            // A node of one child is refused as in the other formats: the NEXUS text saved from
            // it could not be read back.
            if (!CloseNode(true)) return false;
            lexer_.NextToken();
            state = 5;
          } else {
            return FailToken();
          }
          break;
        default:
          if (kind == tkLeftParen) {
            state = 3;
          } else if (kind == tkRightParen) {
            state = 4;
          } else if (kind == tkSemicolon || kind == tkAsterisk) {
            return Finish(labels);
          } else {
            return FailToken();
          }
          break;
      }
    }
  }

  bool ReadLeaf(TLabelTable& labels) override {
    const std::string_view text = lexer_.TokenView();
    int n = 0;
    if (labels.HasTranslation != 0) {
      n = labels.Lookup(text);
      if (n == 0) return Fail(kErrUnknownLabel);
      return PlaceLeaf(n);
    }
    if (!ParseWholeNumber(text, n)) return Fail(kErrNumericFormat);
    if (n < 0 || n >= TLabelTable::kMaxLabels) return Fail(kErrInvalidLeafNumber);
    ++n;
    // Labels come from the trees here: the first tree that names a leaf gives its label, later
    // trees must name it the same way.
    const int known = labels.FindLabel(text);
    if (known == n) return PlaceLeaf(n);
    if (known != 0 || named_.Contains(n)) return Fail(kErrDuplicateLabel);
    if (!AddNewLabel(labels, text, n)) return false;
    named_.Include(n);
    return PlaceLeaf(n);
  }

  // As in the older format, only the highest-numbered leaves may be missing.
  bool Finish(TLabelTable&) override {
    if (!CheckComplete()) return false;
    Tree.SetFlags(tfRooted, false);
    Tree.MakeRootBinary();
    return Tree.Error == 0 || Fail(kErrNoMemory);
  }

 private:
  TLeafSet named_;
};

}  // namespace

std::unique_ptr<TTreeParser> MakeTreeParser(int fileType, TNexusLexer& lexer) {
  switch (fileType) {
    case ftHennig86:
      return std::make_unique<THennigTreeParser>(lexer);
    case ftPhylip:
      return std::make_unique<TPhylipTreeParser>(lexer);
    case ftContree:
      return std::make_unique<TContreeTreeParser>(lexer);
    case ftTrevisk:
      return std::make_unique<TOldTreeParser>(lexer);
    default:
      return std::make_unique<TTreeParser>(lexer);
  }
}
