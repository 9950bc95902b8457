// The document: one tree file's profiles. Entry 0 is the main profile (TAXA and TREES blocks, or
// generated or imported trees); entries 1..10 hold the DISTRIBUTION blocks in file order.
//
// The document owns its profiles. The reader's working objects (input, parsers, import reader)
// live only while a file is read and are not part of the document.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/flag_object.h"
#include "generate/random.h"
#include "profile/profile.h"

// Document flags.
enum : uint16_t {
  dfWriteNexus = 8,      // the next Save must write the NEXUS text (imported, generated, searched)
  dfMainProfile = 16,    // the main profile exists
  dfTreesBlock = 32,     // a TREES block was read
  dfDistribution = 64,   // a DISTRIBUTION block was read
};

class TTreeFile : public TFlagObject {
 public:
  static constexpr int kMaxProfiles = 11;  // the main profile and 10 DISTRIBUTION blocks
  static constexpr std::size_t kMaxFileName = 4095;

  int16_t Error = 0;
  std::string FileName;
  std::array<std::unique_ptr<TProfile>, kMaxProfiles> Profiles;
  int16_t LastProfile = -1;
  uint8_t ShownIndex = 0;
  int16_t CurrentIndex = -1;  // the profile being filled; after reading, the one shown
  bool AbsenceIsMissing = true;
  bool MapWidespread = true;
  TRandom Random;  // the document's generator (random trees)

  int ProfileCount() const { return LastProfile + 1; }
  TProfile* Profile(int index) const {
    return index >= 0 && index <= LastProfile ? Profiles[static_cast<std::size_t>(index)].get() : nullptr;
  }
  TProfile* Main() const { return Profile(0); }
  TProfile* CurrentProfile() const { return Profile(CurrentIndex); }
  // A new empty profile at entry LastProfile + 1, made current; nullptr when all 11 are used or
  // memory ran out.
  TProfile* AddProfile();
  // Removes the last profile (a DISTRIBUTION block that failed); the previous one becomes current.
  void RemoveLastProfile();
};
