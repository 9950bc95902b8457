#include "generate/random.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>

#include "output/clock.h"

void TRandom::InitFromClock() {
  const TClockTime now = ClockNow();
  std::seed_seq clockSeed{static_cast<int>(now.Year),   static_cast<int>(now.Month),
                          static_cast<int>(now.Day),    static_cast<int>(now.Hour),
                          static_cast<int>(now.Minute), static_cast<int>(now.Second),
                          static_cast<int>(now.Hundredths)};
  std::mt19937 platform(clockSeed);
  const double u = static_cast<double>(platform()) / 4294967296.0;  // [0, 1)
  // Scaled by modulus - 1, not the modulus: u close to 1 would otherwise give the seed 2^31 - 1,
  // which is 0 modulo 2^31 - 1.
  Seed = static_cast<int32_t>(static_cast<double>(kRandomModulus - 1) * u) + 1;
}

void TRandom::SetSeed(int32_t s) {
  int64_t residue = static_cast<int64_t>(s) % kRandomModulus;
  if (residue < 0) residue += kRandomModulus;
  Seed = residue == 0 ? 1 : static_cast<int32_t>(residue);
}

double TRandom::Uniform() {
  // The product is below 2^46, so 64-bit arithmetic is exact.
  Seed = static_cast<int32_t>(static_cast<int64_t>(Seed) * kRandomMultiplier % kRandomModulus);
  return static_cast<double>(Seed) / static_cast<double>(kRandomModulus);
}

int32_t TRandom::Between(int32_t lo, int32_t hi) {
  // The width in 64 bits: hi - lo + 1 overflows 32 bits for wide ranges.
  const int64_t width = static_cast<int64_t>(hi) - lo + 1;
  const double u = Uniform();
  if (width <= 0) return lo;
  // u <= 1 - 1/(2^31 - 1), so the product stays below width and the result within lo..hi.
  return static_cast<int32_t>(lo + static_cast<int64_t>(static_cast<double>(width) * u));
}

void TPermutation::Init(int n, int32_t s) {
  if (s != 0) {
    Rng.SetSeed(s);
  } else {
    Rng.InitFromClock();
    s = Rng.GetSeed();
  }
  StartSeed = s;
  N = static_cast<uint8_t>(std::clamp(n, 0, kMaxPermutationItems));
  Items.fill(0);
  for (int i = 1; i <= N; ++i) Items[i] = static_cast<uint8_t>(i);
}

void TPermutation::Shuffle() {
  for (int i = 1; i <= N - 1; ++i) {
    const int k = N - i + 1;
    const double u = Rng.Uniform();
    const int j = static_cast<int>(u * k) + 1;
    std::swap(Items[k], Items[j]);
  }
}
