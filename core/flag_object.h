// The 16-bit flag word shared by trees, nodes, profiles and documents.
#pragma once

#include <cstdint>

class TFlagObject {
 public:
  uint16_t Flags = 0;

  bool HasAll(uint16_t mask) const { return (Flags & mask) == mask; }
  bool HasAny(uint16_t mask) const { return (Flags & mask) != 0; }
  void SetFlags(uint16_t mask, bool on) {
    if (on) {
      Flags |= mask;
    } else {
      Flags &= static_cast<uint16_t>(~mask);
    }
  }
};
