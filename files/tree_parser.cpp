#include "files/tree_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "core/labels.h"
#include "files/nexus_lexer.h"
#include "output/error_info.h"
#include "profile/profile.h"

namespace {

// Beside a translation table, a word that is no key of it may still be a label (files that
// translate some leaves and name others).
int LeafOfText(const TLabelTable& labels, std::string_view word) {
  const int leaf = labels.Lookup(word);
  return leaf == 0 && labels.HasTranslation != 0 ? labels.FindLabel(word) : leaf;
}

}  // namespace

// An unquoted underscore stands for a blank, so `A_b` and `'A b'` name one label. Labels keep the
// form they were read in; a word that names none is tried in the other form (underscores as
// blanks, or blanks as underscores), in a buffer of a token's size so that nothing is allocated.
int LeafOfWord(const TLabelTable& labels, std::string_view word) {
  const int leaf = LeafOfText(labels, word);
  constexpr auto kLongest = static_cast<std::size_t>(TLineBuffer::kSize);
  if (leaf != 0 || word.size() > kLongest) return leaf;
  const bool underscores = word.find('_') != std::string_view::npos;
  if (!underscores && word.find(' ') == std::string_view::npos) return 0;
  std::array<char, kLongest> other{};
  std::replace_copy(word.begin(), word.end(), other.begin(), underscores ? '_' : ' ', underscores ? ' ' : '_');
  return LeafOfText(labels, std::string_view(other.data(), word.size()));
}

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

constexpr std::ptrdiff_t kMaxPlainToken = 200;  // well below a full token buffer
// More than a tree of 100 leaves written plainly takes, unless its labels are very long.
constexpr std::size_t kScanAhead = 16 * 1024;

// What a byte begins where an item may stand; kOther for the punctuation the states test by
// itself and for every byte that needs the lexer (quotes, comments, signs, line ends, ...).
enum TByteKind : uint8_t { kOther, kOpen, kClose, kDigit, kLetter };

constexpr std::array<uint8_t, 256> kByteKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (int c = 'A'; c <= 'Z'; ++c) kinds[c] = kLetter;
  for (int c = 'a'; c <= 'z'; ++c) kinds[c] = kLetter;
  for (int c = 128; c < 256; ++c) kinds[c] = kLetter;  // as the lexer takes UTF-8 bytes
  for (int c = '0'; c <= '9'; ++c) kinds[c] = kDigit;
  kinds['('] = kOpen;
  kinds[')'] = kClose;
  return kinds;
}();

// kWordByte: continues a word. kPrintable: may follow a token, since the input can make it
// current as it stands (ReadPrintable); line ends and other control bytes need the input's
// counting. kEndsNumber: printable and no letter (which could begin an exponent).
enum : uint8_t { kWordByte = 1, kPrintable = 2, kEndsNumber = 4 };

constexpr std::array<uint8_t, 256> kByteFlags = [] {
  std::array<uint8_t, 256> flags{};
  for (int c = ' '; c < 256; ++c) flags[c] = kPrintable;
  for (int c = 0; c < 256; ++c) {
    if (kByteKinds[c] == kLetter || kByteKinds[c] == kDigit) flags[c] |= kWordByte;
    if (c >= ' ' && kByteKinds[c] != kLetter) flags[c] |= kEndsNumber;
  }
  flags['.'] |= kWordByte;
  flags['_'] |= kWordByte;
  return flags;
}();

[[gnu::always_inline]] inline uint8_t KindOf(char c) { return kByteKinds[static_cast<uint8_t>(c)]; }
[[gnu::always_inline]] inline bool Has(char c, uint8_t flag) {
  return (kByteFlags[static_cast<uint8_t>(c)] & flag) != 0;
}
[[gnu::always_inline]] inline bool IsDigit(char c) { return static_cast<unsigned>(c - '0') < 10u; }
// A byte after a word or number that makes one word with it (`A-1`, `2_A`, `1.2.3`): the lexer
// joins them (TNexusLexer::JoinWord), so the scan leaves such a token to it.
[[gnu::always_inline]] inline bool JoinsWord(char c) { return Has(c, kWordByte) || c == '-'; }

// The end of a token that begins at `p` and ends at `e`, when the token can be taken from the
// bytes alone: it is no longer than kMaxPlainToken and is followed, before `end`, by a byte that
// may follow a token. nullptr otherwise.
[[gnu::always_inline]] inline const char* Taken(const char* p, const char* e, const char* end) {
  return e < end && Has(*e, kPrintable) && e - p <= kMaxPlainToken ? e : nullptr;
}

// Runs of word bytes need no bound: ScanTokens ends its text at a byte that ends every run, so a
// run also ends before `end`.
[[gnu::always_inline]] inline const char* DigitsEnd(const char* p) {
  while (IsDigit(*p)) ++p;
  return p;
}

// A word as the lexer reads it: a letter, then letters, digits, `.` and `_`.
[[gnu::always_inline]] inline const char* WordEnd(const char* p) {
  const char* e = p + 1;
  while (Has(*e, kWordByte)) ++e;
  return Has(*e, kPrintable) && e - p <= kMaxPlainToken ? e : nullptr;
}

// digits[.digits], not followed by a letter; at least one digit and at most `maxDigits` of them.
[[gnu::always_inline]] inline const char* NumberEnd(const char* p, std::ptrdiff_t maxDigits) {
  const char* e = DigitsEnd(p);
  std::ptrdiff_t digits = e - p;
  if (digits == 0) return nullptr;
  if (*e == '.') {
    const char* const fraction = e + 1;
    e = DigitsEnd(fraction);
    digits += e - fraction;
  }
  return digits <= maxDigits && Has(*e, kEndsNumber) && e - p <= kMaxPlainToken ? e : nullptr;
}

// The value of a branch length NumberEnd took with at most 15 digits, as ParsePlainReal gives
// it: the digits are exact in a double and so is the power of ten.
double PlainLengthValue(std::string_view text) {
  uint64_t mantissa = 0;
  std::size_t fractionDigits = 0;
  bool fraction = false;
  for (const char c : text) {
    if (c == '.') {
      fraction = true;
      continue;
    }
    mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
    if (fraction) ++fractionDigits;
  }
  const double value = static_cast<double>(mantissa);
  return fractionDigits > 0 ? value / kPowersOfTen[fractionDigits] : value;
}

// The leaf a word or number names in a tree whose labels are known, as ReadLeafText takes it: a
// word through the label table, a number by its position among the labels; 0 when it names none.
// The usual leaf numbers (one to three digits) are read without a conversion.
[[gnu::always_inline]] inline int LeafNumberOf(const TLabelTable& labels, std::string_view text, bool word) {
  if (word) return LeafOfWord(labels, text);
  int n = 0;
  bool digits = text.size() <= 3;
  for (std::size_t i = 0; digits && i < text.size(); ++i) {
    const char c = text[i];
    digits = c >= '0' && c <= '9';
    n = n * 10 + (c - '0');
  }
  if (!digits && !ParseWholeNumber(text, n)) return 0;
  return n >= 1 && n <= labels.LabelCount ? n : 0;
}

// How ScanTokens stopped: at a token it leaves to the lexer, or after an action that failed.
enum class TScanStop : uint8_t { Token, Failed };

// Mirrors Parse and the NEXUS AfterLeaf and AfterClose token by token over `all`, from `at`, in
// `state`, for the tokens that need nothing of the tokenizer but their bytes (blanks between them
// are passed over, as NextNonBlank passes over them). A token is handled only when Parse would
// handle it the same way without an error that needs the lexer; at any other token, or after an
// action of `sink` that failed (a duplicate leaf, a full tree, ...), `at` is that token's first
// byte and `state` a state in which Parse takes it as it would have. `at` stays below
// all.size(), and the bytes before it are printable, so that they can be passed to the input in
// one step.
//
// The sink: Open, Leaf(text, word), CanAddSibling, Close (a node of two or more children),
// SetLength(text) of a plain length for the node just read or closed, and TakeLabel (false when a label already
// followed the last `)`).
template <typename Sink>
TScanStop ScanTokens(Sink& sink, std::string_view all, std::size_t& at, int& state) {
  const char* const begin = all.data();
  // A word or number cut by the end of the buffer cannot be taken anyway; without it, the text
  // ends at a byte that ends every run of word bytes.
  const char* end = begin + all.size();
  while (end > begin && Has(end[-1], kWordByte)) --end;
  const char* p = begin + at;
  const auto stop = [&](TScanStop how) {
    at = static_cast<std::size_t>(p - begin);
    return how;
  };
  // Blanks are passed over up to a byte that can follow them (the last blank before a line end
  // stays, so that the input can make it current).
  const auto skipBlanks = [end](const char* q) {
    while (q + 1 < end && *q == ' ' && Has(q[1], kPrintable)) ++q;
    return q;
  };
  // A `:` and a branch length of at most 15 digits (counting leading zeros) at q go to the node
  // just read or closed, as AfterLeaf would take them; q moves past them.
  const auto takeLength = [&sink, end, &skipBlanks](const char*& q) {
    if (*q != ':') return false;
    const char* const number = skipBlanks(q + 1);
    if (number >= end) return false;
    const char* const e = NumberEnd(number, 15);
    if (e == nullptr) return false;
    sink.SetLength(std::string_view(number, static_cast<std::size_t>(e - number)));
    q = e;
    return true;
  };
  // A one-byte token at q can be taken.
  const auto single = [end](const char* q) { return Taken(q, q + 1, end) != nullptr; };
  // At a `)` after an item: the innermost open node closes, and takes a length that follows.
  // Empty when the scan goes on.
  const auto close = [&]() -> std::optional<TScanStop> {
    if (!single(p)) return TScanStop::Token;
    state = 4;
    if (!sink.Close()) return TScanStop::Failed;
    ++p;
    if (takeLength(p)) state = 2;
    return std::nullopt;
  };
  if (p >= end) return stop(TScanStop::Token);
  // Invariant: p < end. The states are Parse's: 0 an item, 1 after a leaf, 2 after an item and
  // its length, 3 after a comma, 4 at or after a `)`. Each tests the bytes that may follow in it.
  for (;;) {
    p = skipBlanks(p);
    const char c = *p;
    switch (state) {
      case 0:
      case 3: {
        const uint8_t kind = KindOf(c);
        if (kind == kDigit || kind == kLetter) {
          const bool word = kind == kLetter;
          const char* const e = word ? WordEnd(p) : NumberEnd(p, kMaxPlainToken);
          if (e == nullptr || JoinsWord(*e)) return stop(TScanStop::Token);
          if (state == 3 && !sink.CanAddSibling()) return stop(TScanStop::Failed);
          state = 0;
          if (!sink.Leaf(std::string_view(p, static_cast<std::size_t>(e - p)), word)) {
            return stop(TScanStop::Failed);
          }
          p = e;
          state = takeLength(p) ? 2 : 1;
        } else if (kind == kOpen) {
          if (!single(p)) return stop(TScanStop::Token);
          if (state == 3 && !sink.CanAddSibling()) return stop(TScanStop::Failed);
          state = 0;
          if (!sink.Open()) return stop(TScanStop::Failed);
          ++p;
        } else if (kind == kClose && state == 3) {
          state = 4;
        } else {
          return stop(TScanStop::Token);
        }
        break;
      }
      case 1:
      case 2:
        if (c == ',') {
          if (!single(p)) return stop(TScanStop::Token);
          ++p;
          state = 3;
        } else if (c == ')') {
          if (const std::optional<TScanStop> stopped = close()) return stop(*stopped);
        } else if (c == ':' && state == 1) {
          if (!takeLength(p)) return stop(TScanStop::Token);
          state = 2;
        } else {
          return stop(TScanStop::Token);
        }
        break;
      default:
        if (c == ')') {
          if (const std::optional<TScanStop> stopped = close()) return stop(*stopped);
        } else if (c == ',') {
          state = 2;
        } else if (c == ':') {
          state = 1;
        } else {
          const uint8_t kind = KindOf(c);
          const char* const e = kind == kLetter  ? WordEnd(p)
                                : kind == kDigit ? NumberEnd(p, kMaxPlainToken)
                                                 : nullptr;
          if (e == nullptr || JoinsWord(*e) || !sink.TakeLabel()) return stop(TScanStop::Token);
          p = e;
        }
        break;
    }
  }
}

}  // namespace

// The working tree as the target of ScanTokens.
class TTreeParser::TNodeSink {
 public:
  TNodeSink(TTreeParser& parser, TLabelTable& labels) : parser_(parser), labels_(labels) {}
  bool Open() { return parser_.OpenNode(); }
  bool Leaf(std::string_view text, bool word) { return parser_.ReadLeafText(labels_, text, word); }
  bool CanAddSibling() { return parser_.CanAddSibling(); }
  bool Close() { return parser_.CloseNode(true); }
  void SetLength(std::string_view text) { parser_.cursor_->Length = PlainLengthValue(text); }
  bool TakeLabel() {
    if (parser_.labelled_) return false;
    parser_.labelled_ = true;
    return true;
  }

 private:
  TTreeParser& parser_;
  TLabelTable& labels_;
};

int TLeafWordCache::Find(const TLabelTable& labels, std::string_view word) {
  if (word.size() > kLongest) return LeafOfWord(labels, word);
  if (table_ != &labels || label_count_ != labels.LabelCount || translation_ != labels.HasTranslation) {
    entries_.fill(TEntry{});
    table_ = &labels;
    label_count_ = labels.LabelCount;
    translation_ = labels.HasTranslation;
  }
  std::array<uint64_t, 2> bytes{};
  std::memcpy(bytes.data(), word.data(), word.size());
  const uint64_t mixed = (bytes[0] ^ (bytes[1] * 0x9E3779B97F4A7C15u) ^ word.size()) * 0xFF51AFD7ED558CCDu;
  TEntry& entry = entries_[static_cast<std::size_t>(mixed >> 56)];
  if (entry.size == word.size() && entry.bytes == bytes) return entry.leaf;
  const int leaf = LeafOfWord(labels, word);
  if (leaf > 0 && leaf <= kMaxLeaves) {
    entry = TEntry{bytes, static_cast<uint8_t>(word.size()), static_cast<uint8_t>(leaf)};
  }
  return leaf;
}

// A scanned tree as the target of ScanTokens: branch lengths are not kept in parent vectors.
class TTreeParser::TScannedSink {
 public:
  TScannedSink(TScannedTree& tree, const TLabelTable& labels, TLeafWordCache& words)
      : tree_(tree), labels_(labels), words_(words) {}
  bool Open() { return tree_.Open(); }
  bool Leaf(std::string_view text, bool word) {
    return tree_.Leaf(word ? words_.Find(labels_, text) : LeafNumberOf(labels_, text, false));
  }
  bool CanAddSibling() const { return tree_.CanAddSibling(); }
  bool Close() { return tree_.Close(); }
  void SetLength(std::string_view) {}
  bool TakeLabel() { return tree_.TakeLabel(); }

 private:
  TScannedTree& tree_;
  const TLabelTable& labels_;
  TLeafWordCache& words_;
};

// The input stands just past the token the parser is done with, so the next token begins at the
// input's current byte. The bytes handled are passed to the input in one step before the lexer
// reads on; after a failed action the lexer reads the token it failed at, so that the error
// stands there.
int TTreeParser::Skim(TLabelTable& labels, int state) {
  TNexusInput& input = lexer_.Input();
  std::size_t at = 0;
  TNodeSink sink(*this, labels);
  const TScanStop stop = ScanTokens(sink, input.FromCurrent(), at, state);
  input.ReadPrintable(at);
  Next();
  return stop == TScanStop::Failed ? -1 : state;
}

// Parse's first step on `(` and every later one, with each action done on `scanned_` and the
// lexer's input left as it is until the `;` is found.
bool TTreeParser::ReadScanned(TLabelTable& labels) {
  if (!ScanWholeTrees || !plain_ || lexer_.Kind() != tkLeftParen || !labels.HasLabels()) return false;
  TNexusInput& input = lexer_.Input();
  input.Prefetch(kScanAhead);
  const std::string_view all = input.FromCurrent();
  scanned_.StartAtRoot();
  TScannedSink sink(scanned_, labels, words_);
  std::size_t at = 0;
  int state = 0;
  if (ScanTokens(sink, all, at, state) != TScanStop::Token) return false;
  // Only a `;` after a leaf, a length or a `)` ends a tree; Finish's checks follow.
  if (all.empty() || all[at] != ';' || (state != 2 && state != 4) || !scanned_.IsComplete()) return false;
  TreeWellFormed = true;
  FinishScanned(scanned_);
  scanned_vector_ = scanned_.Encode();
  input.ReadPrintable(at);
  Next();
  return true;
}

void TTreeParser::FinishScanned(TScannedTree&) {}

void TScannedTree::StartAtRoot() {
  leaves_ = TLeafBits{};
  leaf_count_ = 0;
  labelled_ = false;
  parent_[kFirstInternal] = 0;
  degree_[kFirstInternal] = 0;
  open_ = kFirstInternal;
  root_first_ = 0;
  internal_count_ = 1;
}

// As TTree::MakeRootBinary: a new node takes the root's children after its first. Assumes a
// complete tree (leaves 1..LeafCount).
void TScannedTree::MakeRootBinary() {
  constexpr int root = kFirstInternal;
  if (degree_[root] <= 2) return;
  const int added = kFirstInternal + internal_count_;
  const uint8_t first = root_first_;
  const auto move = [this, first, added](int v) {
    if (parent_[v] == root && v != first) parent_[v] = static_cast<uint8_t>(added);
  };
  for (int v = 1; v <= leaf_count_; ++v) move(v);
  for (int v = root + 1; v < added; ++v) move(v);
  parent_[added] = root;
  degree_[added] = static_cast<uint8_t>(degree_[root] - 1);
  degree_[root] = 2;
  ++internal_count_;
}

// Internal nodes are numbered as walks up from leaf 1, 2, ... first meet them (EncodeTree).
std::span<const uint8_t> TScannedTree::Encode() {
  const int n = leaf_count_;
  const int m = internal_count_;
  std::fill_n(number_.begin() + kFirstInternal, m, uint8_t{0});
  vector_[0] = static_cast<uint8_t>(n);
  vector_[1] = static_cast<uint8_t>(m);
  int next = n + 1;
  for (int leaf = 1; leaf <= n; ++leaf) {
    int below = leaf;
    int q = parent_[leaf];
    while (q != 0 && number_[q] == 0) {
      number_[q] = static_cast<uint8_t>(next);
      vector_[below + 1] = static_cast<uint8_t>(next);
      below = next++;
      q = parent_[q];
    }
    vector_[below + 1] = q == 0 ? kRootMark : number_[q];
  }
  vector_[n + m + 2] = 0;
  return std::span<const uint8_t>(vector_).first(static_cast<std::size_t>(n + m + 3));
}

bool TTreeParser::ReadTree(TLabelTable& labels) {
  Error = 0;
  ErrorToken.clear();
  TreeUnrooted = false;
  TreeWellFormed = false;
  scanned_vector_ = {};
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
  if (Tree.Stack.IsEmpty()) return Fail(kErrMissingLeftParenthesis);
  return true;
}

bool TTreeParser::OpenNode() {
  if (Tree.Stack.IsEmpty() && Tree.Root != nullptr) return Fail(kErrMissingLeftParenthesis);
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
  if (node == nullptr) return Fail(kErrUnbalancedTree);
  if (requireTwo && node->Degree < 2) return Fail(kErrExtraParentheses);
  cursor_ = node;
  labelled_ = false;
  return true;
}

bool TTreeParser::PlaceLeaf(int n) {
  if (n < 1 || n > kMaxLeaves) return Fail(kErrInvalidLeafNumber);
  if (LeavesSeen.Contains(n)) return Fail(kErrDuplicateLabel);
  if (Tree.Stack.IsEmpty() && Tree.Root != nullptr) return Fail(kErrMissingLeftParenthesis);
  if (Tree.LeafCount >= kMaxLeaves) return Fail(kErrTooManyLeaves);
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
  if (n > TLabelTable::kMaxLabels) return Fail(kErrTooManyLeaves);
  const int r = labels.AddLabel(text, n);
  if (r == 0) return true;
  if (r == -1) return Fail(kErrLabelHashOverflow);
  if (r == -2) return Fail(kErrNoMemory);
  return Fail(kErrDuplicateLabel);
}

bool TTreeParser::CheckComplete(const TLabelTable& labels) {
  if (!Tree.Stack.IsEmpty()) return Fail(kErrTreeStackNotEmpty);
  // A lone leaf with a branch length (`a:1;`) passes the state table, but a tree is no single
  // leaf: saved, it would read back as `a;`, a syntax error.
  if (Tree.InternalCount == 0) return Fail(kErrSyntax);
  if (LeavesSeen.IsInitialRange()) return true;
  int missing = 1;
  while (LeavesSeen.Contains(missing)) ++missing;
  // A tree that defines its labels by number may miss one that has no text yet.
  ErrorToken = labels.LabelText(missing);
  if (ErrorToken.empty()) ErrorToken = std::to_string(missing);
  return Fail(kErrMissingLeaves);
}

// The name is every token up to the `=` (programs write `1`, `1a`, `STATE_0`, `gen.10000`); blanks
// inside it are kept as one. A `[&U]` or `[&R]` before or after the `=` gives the tree's rooting,
// the command (TREE or UTREE) gives it otherwise.
bool TTreeParser::ReadHeader() {
  if (lexer_.Kind() == tkAsterisk) Next();
  TreeName.clear();
  char mark = 0;
  for (;;) {
    const TTokenKind kind = lexer_.Kind();
    if (kind == tkEquals || kind == tkSemicolon || kind == tkEndOfFile || kind == tkBroken || kind == tkLeftParen) break;
    if (kind == tkSpace) {
      lexer_.NextToken();
      if (lexer_.RootingMark() != 0) mark = lexer_.RootingMark();
      if (lexer_.Kind() != tkSpace && lexer_.Kind() != tkEquals && !TreeName.empty()) TreeName += ' ';
      continue;
    }
    if (TreeName.size() + lexer_.TokenView().size() > kMaxTreeName) return Fail(kErrExpectingTreeName);
    TreeName += lexer_.TokenView();
    lexer_.NextToken();
    if (lexer_.RootingMark() != 0) mark = lexer_.RootingMark();
  }
  if (TreeName.empty()) return Fail(kErrExpectingTreeName);
  if (lexer_.Kind() != tkEquals) return Fail(kErrExpectingEquals);
  Next();
  if (lexer_.RootingMark() != 0) mark = lexer_.RootingMark();
  RootingMarked = mark != 0;
  TreeRooted = mark == 'U' ? false : mark == 'R' ? true : CommandRooted;
  if (ExpectRooted >= 0 && TreeRooted != (ExpectRooted == 1)) return Fail(kErrMixedRooting);
  return true;
}

// Numbers name leaves by their position among the labels, whatever the translation table says;
// only words go through it. A tree that meets undefined labels defines them: words in order of
// appearance, numbers as themselves.
bool TTreeParser::ReadLeaf(TLabelTable& labels) {
  return ReadLeafText(labels, lexer_.TokenView(), lexer_.Kind() == tkWord || lexer_.Quoted());
}

bool TTreeParser::ReadLeafText(TLabelTable& labels, std::string_view text, bool word) {
  int n = 0;
  if (labels.HasLabels()) {
    n = LeafNumberOf(labels, text, word);
    if (n == 0) return Fail(word ? kErrUnknownLabel : kErrInvalidLeafNumber);
    return PlaceLeaf(n);
  }
  if (word) {
    n = Tree.LeafCount + 1;
    if (n > TLabelTable::kMaxLabels) return Fail(kErrTooManyLeaves);
    // `A_b` after `'A b'` names the same leaf twice.
    if (LeafOfWord(labels, text) != 0) return Fail(kErrDuplicateLabel);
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
      if (plain_) lexer_.JoinWord();
      if (lexer_.Kind() == tkBroken) break;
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
  if (!CheckComplete(labels)) return false;
  labels.SetHasLabels();
  TreeWellFormed = true;
  return true;
}

bool TTreeParser::Parse(TLabelTable& labels) {
  if (!ReadHeader()) return false;
  if (ReadScanned(labels)) return true;
  int state = 0;
  for (;;) {
    const TTokenKind kind = lexer_.Kind();
    switch (state) {
      case 0:
        if (kind == tkLeftParen) {
          if (!OpenNode()) return false;
          state = Consume(labels, 0);
        } else if (kind == tkWord || kind == tkNumber) {
          if (plain_) {
            lexer_.JoinWord();
            if (lexer_.Kind() == tkBroken) return FailToken();
          }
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
  void FinishScanned(TScannedTree& tree) override {
    if (tree.RootDegree() == 2) return;
    TreeWellFormed = false;
    TreeUnrooted = true;
    tree.MakeRootBinary();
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
  bool Finish(TLabelTable& labels) override { return CheckComplete(labels); }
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
  // States: 0 an item, 2 after a leaf, 3 after a blank, 4 at a `)`, 5 after a `)`. A group is
  // followed by its siblings as a leaf is, with or without a blank: `((0 1)2 3)`, `(0 (1 2) (3 4))`.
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
          if (kind == tkLeftParen || kind == tkWord || kind == tkNumber) {
            state = 3;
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
  bool Finish(TLabelTable& labels) override {
    if (!CheckComplete(labels)) return false;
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
