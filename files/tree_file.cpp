/*
 * Adds and removes profiles at the array's end, keeping CurrentIndex on the last one.
 */
#include "files/tree_file.h"

#include <new>

TProfile* TTreeFile::AddProfile() {
  if (LastProfile + 1 >= kMaxProfiles) return nullptr;
  try {
    // LastProfile advances only after this succeeds, so a failed allocation leaves the document
    // unchanged.
    Profiles[static_cast<std::size_t>(LastProfile + 1)] = std::make_unique<TProfile>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ++LastProfile;
  CurrentIndex = LastProfile;
  return Profiles[static_cast<std::size_t>(LastProfile)].get();
}

void TTreeFile::RemoveLastProfile() {
  if (LastProfile < 0) return;
  Profiles[static_cast<std::size_t>(LastProfile)].reset();
  --LastProfile;
  // With no profile left this is -1, and CurrentProfile() gives nullptr.
  CurrentIndex = LastProfile;
}
