/*
 * Runs one import from start to finish: it resets the error state, adds a profile, records the
 * source file in it, and only then calls ReadTrees, whose result decides whether the profile
 * stays.
 */
#include "files/import.h"

#include <new>
#include <string>

#include "files/tree_file.h"
#include "files/tree_reading.h"
#include "output/error_info.h"
#include "profile/profile.h"

void ImportFile(TTreeFile& document, const std::string& fileName, int type, const TTreeReadOptions& options) {
  ResetErrorInfo();
  document.FileName.clear();
  TProfile* profile = document.AddProfile();
  if (profile == nullptr) {
    SetErrorCode(kErrNoMemory);
    return;
  }
  profile->SetFlags(pfMain | pfImported, true);
  profile->ImportFile = fileName;
  profile->FileType = static_cast<int16_t>(type);
  if (type == ftHennig86) profile->SetFlags(pfRooted, false);
  document.SetFlags(dfMainProfile, true);
  // Stays false when bad_alloc cuts the reading short, so that case removes the profile too.
  bool ok = false;
  try {
    ok = ReadTrees(document, nullptr, options);
  } catch (const std::bad_alloc&) {
    SetErrorCode(kErrNoMemory);
  }
  document.Error = ErrorInfo().Code;
  if (!ok) {
    document.RemoveLastProfile();
    return;
  }
  profile->SetFlags(pfHasTrees, true);
  document.SetFlags(dfWriteNexus, true);
}
