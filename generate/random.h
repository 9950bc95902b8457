// Random numbers for tree generation: the minimal standard generator x <- 16807 x mod (2^31 - 1)
// (Park and Miller), our own rather than the platform's so that a random tree is reproducible from
// a seed the user can note and type in again.
//
// Invariant: `Seed` is always in 1 .. 2 147 483 646. State 0 would be a fixed point of the step
// (every later draw 0), so seeds outside that range are reduced into it when stored.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int32_t kRandomModulus = 2147483647;  // 2^31 - 1
inline constexpr int32_t kRandomMultiplier = 16807;

class TRandom {
 public:
  // A seed from the clock (TREVISK_CLOCK when set), in 1 .. 2 147 483 646.
  void InitFromClock();
  // Seeds outside 1 .. 2 147 483 646 are taken modulo 2^31 - 1, and a residue of 0 becomes 1.
  void SetSeed(int32_t s);
  int32_t GetSeed() const { return Seed; }
  // Advances one step; Seed / (2^31 - 1), in (0, 1).
  double Uniform();
  // An integer in lo..hi from one draw; lo when hi < lo (the draw is still consumed).
  int32_t Between(int32_t lo, int32_t hi);

 private:
  int32_t Seed = 1;
};

inline constexpr int kMaxPermutationItems = 100;

// A permutation of 1..N shuffled by its own generator, so that a generation command's label order
// is reproducible from `StartSeed` alone.
class TPermutation {
 public:
  // s = 0 seeds from the clock, and the seed drawn becomes `StartSeed`. n is clamped to
  // 0 .. kMaxPermutationItems.
  void Init(int n, int32_t s);
  // One Fisher-Yates pass over the current order, drawing exactly N - 1 numbers.
  void Shuffle();

  // Assumes 1 <= i <= N.
  uint8_t Item(int i) const { return Items[i]; }
  int Count() const { return N; }
  int32_t GetStartSeed() const { return StartSeed; }

 private:
  std::array<uint8_t, kMaxPermutationItems + 1> Items{};  // 1-based; Items[0] unused
  TRandom Rng;
  uint8_t N = 0;
  int32_t StartSeed = 0;
};
