/*
 * Checks a leaf set and its free functions in three ways: against a std::bitset model, against
 * hand-worked cases and against exact printed text. In the model tests, a random bitset is turned
 * into a set, the operation runs on the set, and the result is read back as a bitset and compared
 * with the same operation on the models. A test that needs random sets makes its own source with a
 * fixed start state, so its data does not depend on which tests ran before. Printed output is
 * caught in a string sink.
 */
#include "core/leaf_set.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_stream.h"
#include "output/text_sink.h"

namespace {

// Independent model of a leaf set: a std::bitset over members 0..103.
using TModel = std::bitset<kLeafSetBits>;

// Reads the full bit range, member 0 included, so a stray bit outside 1..100 also breaks a
// comparison.
TModel ModelOf(const TLeafSet& s) {
  TModel m;
  for (int i = 0; i < kLeafSetBits; ++i) m[i] = s.Contains(i);
  return m;
}

TLeafSet SetOf(const TModel& m) {
  TLeafSet s;
  for (int i = 0; i < kLeafSetBits; ++i) {
    if (m[i]) s.Include(i);
  }
  return s;
}

// Reproducible random sets over 1..100, from sparse to dense, sometimes near the word border.
class TSetSource {
 public:
  // The first draw fixes a density of 0 to 99 percent, then one draw per member decides whether it
  // is in. Density 0 gives the empty set. Members 0 and 101..103 stay out, so a test that needs
  // them must add them itself.
  TModel Next() {
    TModel m;
    const uint32_t density = Draw() % 100;
    for (int i = 1; i <= kMaxLeaves; ++i) {
      if (Draw() % 100 < density) m[i] = true;
    }
    return m;
  }

 private:
  uint32_t Draw() {
    // Unsigned overflow wraps modulo 2^32, which the generator relies on. The low bits of such a
    // generator repeat quickly, so the result drops the lowest eight. From state 17 the first draw
    // is 11109, which makes the first density 9.
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 8) & 0xFFFF;
  }
  uint32_t state_ = 17;
};

std::string Range(const TLeafSet& s, std::string_view title = "") {
  TStringSink sink;
  PrintRange(sink, title, s);
  return sink.Text();
}

}  // namespace

TEST(LeafSet, NewSetIsEmptyAndInitEmptiesIt) {
  TLeafSet s;
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Count(), 0);
  s.Include(5);
  // Gives the cursor a chance to leave 0, so the check after Init covers the cursor as well as the
  // bits.
  s.First();
  s.Init();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.Cursor, 0);
}

TEST(LeafSet, IncludeContainsCountClear) {
  TLeafSet s;
  for (int i : {1, 2, 63, 64, 65, 100, 103}) s.Include(i);
  for (int i : {1, 2, 63, 64, 65, 100, 103}) EXPECT_TRUE(s.Contains(i)) << i;
  for (int i : {0, 3, 62, 66, 99, 101, 102}) EXPECT_FALSE(s.Contains(i)) << i;
  EXPECT_EQ(s.Count(), 7);
  EXPECT_FALSE(s.IsEmpty());
  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
}

TEST(LeafSet, MembersOutsideTheBitsAreIgnored) {
  TLeafSet s;
  s.Include(-1);
  s.Include(104);
  s.Include(255);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_FALSE(s.Contains(104));
  EXPECT_FALSE(s.Contains(-3));
}

TEST(LeafSet, FillTo) {
  struct Case {
    int n;
    int count;
    int last;
  };
  for (const Case& c : {Case{-5, 0, 0}, Case{0, 0, 0}, Case{1, 1, 1}, Case{62, 62, 62}, Case{63, 63, 63},
                        Case{64, 64, 64}, Case{100, 100, 100}, Case{103, 103, 103}}) {
    TLeafSet s;
    // Member 0 goes in first to show that FillTo replaces the old contents instead of adding to
    // them. A negative n counts as 0 and leaves the set empty.
    s.Include(0);
    s.FillTo(c.n);
    EXPECT_EQ(s.Count(), c.count) << c.n;
    EXPECT_EQ(s.Last(), c.last) << c.n;
    EXPECT_FALSE(s.Contains(0)) << c.n;
    EXPECT_TRUE(s.IsInitialRange()) << c.n;
  }
}

TEST(LeafSet, IsInitialRange) {
  EXPECT_TRUE(TLeafSet({1, 2, 3}).IsInitialRange());
  EXPECT_TRUE(TLeafSet().IsInitialRange());
  EXPECT_FALSE(TLeafSet({2, 3}).IsInitialRange());
  EXPECT_FALSE(TLeafSet({1, 3}).IsInitialRange());
  EXPECT_FALSE(TLeafSet({0, 1}).IsInitialRange());
  TLeafSet all;
  all.FillTo(100);
  EXPECT_TRUE(all.IsInitialRange());
  // Leaves a gap at 101, so the members no longer form an unbroken run from 1.
  all.Include(102);
  EXPECT_FALSE(all.IsInitialRange());
}

TEST(LeafSet, RelationTable) {
  struct Case {
    TLeafSet a;
    TLeafSet b;
    // 0 means equal, 1 that b lies inside a, 2 disjoint, 3 that a lies inside b, and 4 that they
    // overlap with neither inside the other. An empty set beside a non-empty one gives 2, not
    // containment.
    int relation;
  };
  const std::vector<Case> cases = {
      {{1, 2}, {2, 3}, 4},
      {{1, 2, 3}, {2}, 1},
      {{2}, {1, 2, 3}, 3},
      {{1}, {2}, 2},
      {{4, 7}, {4, 7}, 0},
      {{}, {}, 0},
      {{1}, {}, 2},
      {{}, {1}, 2},
      {{1, 64, 100}, {64}, 1},
      {{63}, {63, 64}, 3},
      {{63, 100}, {64, 100}, 4},
      {{1, 2, 3, 4}, {5, 6, 7, 8}, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Relation(c.a, c.b), c.relation) << Range(c.a) << Range(c.b);
    EXPECT_EQ(Compatible(c.a, c.b), c.relation != 4);
  }
}

TEST(LeafSet, RelationAgreesWithItsDefinitionOnRandomSets) {
  TSetSource source;
  for (int k = 0; k < 400; ++k) {
    TModel a = source.Next();
    // Half of the pairs are related by containment, so every outcome is exercised.
    TModel b = k % 2 == 0 ? source.Next() : (k % 4 == 1 ? a & source.Next() : a | source.Next());
    // The order of these tests matters. Two empty sets are also disjoint, so equality comes first;
    // an empty set is also contained in any other, so disjointness comes before containment. For
    // {1} and {} the answer is therefore 2, not 1.
    int expected;
    if (a == b) {
      expected = 0;
    } else if ((a & b).none()) {
      expected = 2;
    } else if ((b & ~a).none()) {
      expected = 1;
    } else if ((a & ~b).none()) {
      expected = 3;
    } else {
      expected = 4;
    }
    EXPECT_EQ(Relation(SetOf(a), SetOf(b)), expected);
  }
}

TEST(LeafSet, SetOperationsAgreeWithAModel) {
  TSetSource source;
  for (int k = 0; k < 300; ++k) {
    const TModel ma = source.Next();
    const TModel mb = source.Next();
    const TLeafSet a = SetOf(ma);
    const TLeafSet b = SetOf(mb);
    EXPECT_EQ(a.Count(), static_cast<int>(ma.count()));
    // Counts the members of the second set that the first lacks: for {1,2} and {2,3} that is 1.
    EXPECT_EQ(CountNotIn(a, b), static_cast<int>((mb & ~ma).count()));
    EXPECT_EQ(ContainsSet(a, b), (mb & ~ma).none());

    TLeafSet r = b;
    AddTo(a, r);
    EXPECT_EQ(ModelOf(r), ma | mb);

    // r still holds the union here, so this also shows that the old contents of the output are
    // overwritten.
    Intersect(a, b, r);
    EXPECT_EQ(ModelOf(r), ma & mb);

    r = b;
    IntersectInto(a, r);
    EXPECT_EQ(ModelOf(r), ma & mb);

    Difference(a, b, r);
    EXPECT_EQ(ModelOf(r), ma & ~mb);

    r = b;
    // The direction is the reverse of Difference: the members of a are taken out of r, which
    // leaves b without a.
    RemoveFrom(a, r);
    EXPECT_EQ(ModelOf(r), mb & ~ma);
  }
}

TEST(LeafSet, SetFromDropsMemberZeroAndGetSetCopies) {
  TLeafBits plain;
  for (int i : {0, 1, 50, 103}) plain.Include(i);
  TLeafSet s;
  s.SetFrom(plain);
  EXPECT_EQ(ModelOf(s).count(), 3u);
  EXPECT_FALSE(s.Contains(0));
  EXPECT_TRUE(s.Contains(103));
  TLeafBits back = s.GetSet();
  EXPECT_TRUE(back.Contains(50));
  EXPECT_FALSE(back.Contains(0));
  EXPECT_EQ(back.Count(), 3);
}

TEST(LeafSet, FirstOnTheEmptySetIsZero) {
  TLeafSet s;
  s.Cursor = 9;
  EXPECT_EQ(s.First(), 0);
  EXPECT_EQ(s.Cursor, 0);
  EXPECT_FALSE(s.HasNext());
}

TEST(LeafSet, HasNextAfterFirstOnASingletonIsFalse) {
  TLeafSet s{5};
  EXPECT_EQ(s.First(), 5);
  EXPECT_FALSE(s.HasNext());
}

TEST(LeafSet, IterationVisitsMembersInIncreasingOrder) {
  TSetSource source;
  for (int k = 0; k < 50; ++k) {
    TModel m = source.Next();
    // The source stops at 100, so the last bit is forced in once to check that iteration reaches
    // it.
    if (k == 0) m.set(103);
    TLeafSet s = SetOf(m);
    std::vector<int> seen;
    // 0 serves as the end mark, which works because iteration starts at member 1. HasNext is asked
    // before each Next.
    for (int x = s.First(); x != 0; x = s.HasNext() ? s.Next() : 0) seen.push_back(x);
    std::vector<int> expected;
    for (int i = 1; i < kLeafSetBits; ++i) {
      if (m[i]) expected.push_back(i);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(s.Last(), expected.empty() ? 0 : expected.back());
  }
}

TEST(LeafSet, HashKeySumsPowersOfMembersModulo31) {
  // 2^1 + 2^0 (31) + 2^1 (32) + 2^7 (100) + 2^30 (30)
  TLeafSet s{1, 31, 32, 100, 30};
  // Members 1 and 32 share the exponent 1 and contribute 2 + 2, so the key is a sum and not a
  // bitwise OR. For 1..100 it is 6442451195, beyond 32 bits but still exact in a double.
  EXPECT_DOUBLE_EQ(s.HashKey(), 2.0 + 1.0 + 2.0 + 128.0 + 1073741824.0);
  EXPECT_DOUBLE_EQ(TLeafSet().HashKey(), 0.0);
}

TEST(LeafSet, HashOfTheEmptySetIsZero) {
  for (int size : {1, 101, 1991}) EXPECT_EQ(TLeafSet().Hash(size), 0);
}

TEST(LeafSet, HashStaysInsideTheTableAndIsNearTheKeyModuloTheSize) {
  TSetSource source;
  for (int k = 0; k < 500; ++k) {
    const TLeafSet s = SetOf(source.Next());
    const int h = s.Hash(1991);
    ASSERT_GE(h, 0);
    ASSERT_LT(h, 1991);
    // The floating-point form may land one below the exact remainder (or wrap to the top).
    const int exact = static_cast<int>(std::fmod(s.HashKey(), 1991.0));
    EXPECT_TRUE(h == exact || h == exact - 1 || (exact == 0 && h == 1990)) << h << " " << exact;
    // A set rebuilt from its members must hash alike, so the hash may depend on nothing but the
    // members.
    EXPECT_EQ(SetOf(ModelOf(s)).Hash(1991), h);
  }
}

TEST(LeafSet, StreamFormPutsMemberIInBitIMod8OfByteIDiv8) {
  TLeafSet s{1, 8, 63, 64, 100, 103};
  TByteWriter out;
  s.Store(out);
  std::array<uint8_t, kLeafSetBytes> expected{};
  expected[0] = 0x02;   // 1
  expected[1] = 0x01;   // 8
  expected[7] = 0x80;   // 63
  expected[8] = 0x01;   // 64
  // 100 is 12 * 8 + 4 and gives 0x10; 103 is 12 * 8 + 7 and gives 0x80.
  expected[12] = 0x90;  // 100 and 103
  ASSERT_EQ(out.Data().size(), static_cast<std::size_t>(kLeafSetBytes));
  for (int i = 0; i < kLeafSetBytes; ++i) EXPECT_EQ(out.Data()[i], expected[i]) << "byte " << i;
}

TEST(LeafSet, LoadReadsTheBitsBackAndNotTheCursor) {
  TSetSource source;
  for (int k = 0; k < 50; ++k) {
    TLeafSet s = SetOf(source.Next());
    s.First();
    TByteWriter out;
    s.Store(out);
    TByteReader in(out.Data());
    TLeafSet back;
    back.Load(in);
    EXPECT_TRUE(in.Ok());
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.Cursor, 0);
  }
}

TEST(LeafSet, LoadOfATruncatedStreamFailsAndLeavesTheSetEmpty) {
  // One byte short and all ones, so any bit kept from a partial read would show. The set starts
  // with member 4 to show that its old contents go too.
  const std::vector<uint8_t> bytes(kLeafSetBytes - 1, 0xFF);
  TByteReader in(bytes);
  TLeafSet s{4};
  s.Load(in);
  EXPECT_FALSE(in.Ok());
  EXPECT_TRUE(s.IsEmpty());
}

TEST(LeafSet, WriteMembers) {
  TStringSink sink;
  TLeafSet{3, 1, 100}.WriteMembers(sink);
  EXPECT_EQ(sink.Text(), " 1 3 100");
  sink.Clear();
  TLeafSet().WriteMembers(sink);
  EXPECT_EQ(sink.Text(), "");
}

TEST(LeafSet, PrintRange) {
  struct Case {
    TLeafSet set;
    const char* text;
  };
  // A run of three or more members is shortened to first..last; a run of two is written out.
  const std::vector<Case> cases = {
      {{1, 3, 4, 5, 7, 8}, "[ 1 3..5 7 8 ]\n"},
      {{}, "[ ]\n"},
      {{99, 100}, "[ 99 100 ]\n"},
      {{1, 2}, "[ 1 2 ]\n"},
      {{1, 2, 3}, "[ 1..3 ]\n"},
      {{5}, "[ 5 ]\n"},
      {{97, 98, 99, 100}, "[ 97..100 ]\n"},
      {{1, 100}, "[ 1 100 ]\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Range(c.set), c.text);
  EXPECT_EQ(Range(TLeafSet{2, 3}, "Outgroup: "), "Outgroup: [ 2 3 ]\n");
  TLeafSet all;
  all.FillTo(100);
  EXPECT_EQ(Range(all), "[ 1..100 ]\n");
}

TEST(LeafSet, PrintPresence) {
  TStringSink sink;
  PrintPresence(sink, 12, TLeafSet{1, 10, 11});
  // A space follows each full group of ten, even when nothing comes after it, but not a partial
  // group.
  EXPECT_EQ(sink.Text(), "*........* *.");
  sink.Clear();
  PrintPresence(sink, 10, TLeafSet{});
  EXPECT_EQ(sink.Text(), ".......... ");
  sink.Clear();
  PrintPresence(sink, 0, TLeafSet{1});
  EXPECT_EQ(sink.Text(), "");
}

TEST(LeafSet, PrintRulerForTwelveLeaves) {
  TStringSink sink;
  PrintRuler(sink, 4, 10, 12);
  EXPECT_EQ(sink.Text(),
            "             1 11\n"
            "    1234567890 12\n"
            "    ---------- --\n");
}

TEST(LeafSet, PrintRulerForOneHundredLeaves) {
  TStringSink sink;
  PrintRuler(sink, 5, 10, 100);
  const std::string indent(5, ' ');
  std::string hundreds = indent;
  std::string tens = indent;
  std::string units = indent;
  std::string dashes = indent;
  // Column numbers read downwards. The tenth column of a group already belongs to the next ten:
  // group 1 covers 11..20, so its tens are nine 1s and a 2. In group 9 that column reads 1, 0, 0
  // for leaf 100.
  for (int group = 0; group < 10; ++group) {
    hundreds += group < 9 ? "           " : "         1 ";
    tens += group == 0 ? std::string(9, ' ') + "1 "
                       : std::string(9, static_cast<char>('0' + group)) +
                             static_cast<char>('0' + (group + 1) % 10) + ' ';
    units += "1234567890 ";
    dashes += "---------- ";
  }
  EXPECT_EQ(sink.Text(), hundreds + "\n" + tens + "\n" + units + "\n" + dashes + "\n");
}

TEST(LeafSet, PrintRulerForFewerThanTenLeavesHasOnlyTheUnitsLine) {
  TStringSink sink;
  PrintRuler(sink, 4, 10, 3);
  EXPECT_EQ(sink.Text(), "    123\n    ---\n");
}
