#include "files/object_stream.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "core/labels.h"
#include "core/leaf_set.h"
#include "core/tree.h"
#include "core/tree_storage.h"
#include "output/error_info.h"
#include "output/safe_file.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxText = 0xffff;
constexpr std::size_t kTextHeader = 2;

// The largest stream the limits allow; a bigger file is refused before it is read.
constexpr std::size_t kMaxTreeListBytes = 6 + std::size_t{TTreeList::kMaxTrees} * (2 + kMaxParentVector - 1) +
                                          1 + 2 + 2 * std::size_t{TTreeList::kBitWords};
constexpr std::size_t kMaxLabelBytes =
    3 + 3 * TLabelTable::kHashSize + 2 * TLabelTable::kMaxLabels * (1 + TLabelTable::kMaxLabelLength);
constexpr std::size_t kMaxProfileBytes = kMaxTreeListBytes + kMaxLabelBytes + 5 + 2 * kLeafSetBytes +
                                         (kTextHeader + kMaxText) + (kTextHeader + TProfile::kMaxTitle) + 2 +
                                         1 + 10 + std::size_t{kMaxLeaves} * kLeafSetBytes;
// Each profile's count of named trees, then each named tree's number and name.
constexpr std::size_t kMaxNameBytes =
    2 + std::size_t{TTreeList::kMaxTrees} * (2 + kTextHeader + kMaxTreeName);
constexpr std::size_t kHeaderBytes = 2 + kTextHeader + TTreeFile::kMaxFileName;
constexpr std::size_t kMaxStreamBytes =
    kHeaderBytes + 4 + TTreeFile::kMaxProfiles * (kMaxProfileBytes + kMaxNameBytes);

bool TextFits(std::string_view text, std::size_t limit) { return text.size() <= limit; }

bool AnyTreeNamed(const TTreeFile& document) {
  for (int p = 0; p <= document.LastProfile; ++p) {
    const TTreeList& trees = document.Profile(p)->Trees;
    if (!trees.HasNames()) continue;
    for (int i = 1; i <= trees.Count(); ++i) {
      if (!trees.Name(i).empty()) return true;
    }
  }
  return false;
}

void StoreText(std::string_view text, TByteWriter& out) {
  out.U16(static_cast<uint16_t>(text.size()));
  out.Bytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Fails the reader for a length above `limit` or beyond the bytes that are left.
std::string LoadText(TByteReader& in, std::size_t limit) {
  const std::size_t length = in.U16();
  if (!in.Ok() || length > limit || length > in.Remaining()) {
    in.Fail();
    return {};
  }
  std::string text(length, '\0');
  in.Bytes(std::span(reinterpret_cast<uint8_t*>(text.data()), length));
  return text;
}

void StoreTreeNames(const TTreeList& trees, TByteWriter& out) {
  int named = 0;
  for (int i = 1; i <= trees.Count(); ++i) named += trees.Name(i).empty() ? 0 : 1;
  out.U16(static_cast<uint16_t>(named));
  for (int i = 1; i <= trees.Count(); ++i) {
    if (trees.Name(i).empty()) continue;
    out.U16(static_cast<uint16_t>(i));
    StoreText(trees.Name(i), out);
  }
}

// Numbers rise within 1..Count; a name is one the list could have kept.
void LoadTreeNames(TByteReader& in, TTreeList& trees) {
  const int named = in.U16();
  if (!in.Ok() || named > trees.Count()) {
    in.Fail();
    return;
  }
  int last = 0;
  for (int k = 0; in.Ok() && k < named; ++k) {
    const int i = in.U16();
    const std::string name = LoadText(in, kMaxTreeName);
    if (!in.Ok() || i <= last || i > trees.Count() || !TTreeList::IsStorableName(name)) {
      in.Fail();
      return;
    }
    trees.SetName(i, name);
    last = i;
  }
}

// Whether the name a stream stores is the NEXUS file being opened. The name was given relative to
// the folder the program ran in when it saved, which need not be today's: it is also taken in the
// stream's own folder, where the file it was saved for lies. Files, not strings, are compared.
bool StoredNameIsFile(const std::string& stored, const std::string& nexusPath) {
  const auto same = [&nexusPath](const fs::path& candidate) {
    std::error_code ec;
    return !candidate.empty() && fs::equivalent(candidate, nexusPath, ec) && !ec;
  };
  const fs::path storedPath(stored);
  const fs::path besideStream = fs::path(StreamFileName(nexusPath)).parent_path() / storedPath.filename();
  return same(storedPath) || same(besideStream);
}

// At most `limit` bytes of the file; false when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  std::vector<uint8_t> chunk(1 << 16);
  bool ok = true;
  while (bytes.size() < limit) {
    const std::size_t want = std::min(chunk.size(), limit - bytes.size());
    const std::size_t got = std::fread(chunk.data(), 1, want, file);
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    if (got < want) {
      ok = std::ferror(file) == 0;
      break;
    }
  }
  std::fclose(file);
  return ok;
}

// Writes the bytes beside the stream and renames them over it with the NEXUS file's time, so that
// a failure at any step leaves the old stream as it was. The stream is our own file, which the
// user did not name: whatever stands at its name is replaced, a link is never written through.
int ReplaceFile(const fs::path& target, std::span<const uint8_t> data, fs::file_time_type time) {
  TSafeFile file(target.string(), TSafeFile::OwnFile);
  if (file.Open() != kErrNone) return kErrDiskWrite;
  file.Sink().Put(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  return file.Commit(&time) == kErrNone ? kErrNone : kErrDiskWrite;
}

bool StreamTimeMatches(const std::string& nexusPath, const std::string& streamPath) {
  std::error_code ec;
  // The stream is a file of our own: a link at its name is none.
  if (!fs::is_regular_file(fs::symlink_status(streamPath, ec))) return false;
  const fs::file_time_type nexusTime = fs::last_write_time(nexusPath, ec);
  if (ec) return false;
  const fs::file_time_type streamTime = fs::last_write_time(streamPath, ec);
  return !ec && streamTime == nexusTime;
}

}  // namespace

std::string StreamFileName(const std::string& nexusPath) {
  fs::path path(nexusPath);
  // path::extension never takes a leading "." of the name for an extension, nor a "." of a folder.
  if (path.extension() == ".tvs") return nexusPath + ".tvs";
  path.replace_extension(".tvs");
  return path.string();
}

void StoreProfile(const TProfile& profile, TByteWriter& out) {
  profile.Trees.Store(out);
  profile.Labels.Store(out);
  profile.Selection.Store(out);
  StoreText(profile.Notes, out);
  StoreText(profile.Title, out);
  out.U16(profile.Flags);
  out.U8(profile.OutgroupValid ? 1 : 0);
  out.U8(profile.Generation.Model);
  out.U32(static_cast<uint32_t>(profile.Generation.Seed));
  out.I16(profile.Generation.TreeTotal);
  out.I16(profile.Generation.LeafTotal);
  out.U8(profile.Generation.Rooting);
  for (int i = 1; i <= profile.Selection.LeafTotal; ++i)
    profile.Ranges[static_cast<std::size_t>(i)].Store(out);
}

void LoadProfile(TByteReader& in, TProfile& profile) {
  profile.Trees.Load(in);
  profile.Labels.Load(in);
  profile.Selection.Load(in);
  profile.Notes = LoadText(in, kMaxText);
  profile.Title = LoadText(in, TProfile::kMaxTitle);
  profile.Flags = in.U16();
  const uint8_t outgroupValid = in.U8();
  if (outgroupValid > 1) in.Fail();
  profile.OutgroupValid = outgroupValid == 1;
  profile.Generation.Model = in.U8();
  profile.Generation.Seed = static_cast<int32_t>(in.U32());
  profile.Generation.TreeTotal = in.I16();
  profile.Generation.LeafTotal = in.I16();
  profile.Generation.Rooting = in.U8();
  // A failed selection keeps LeafTotal 0, so a damaged count never drives this loop.
  const TLeafSet leaves(LeafRange(kMaxLeaves));
  for (int i = 1; in.Ok() && i <= profile.Selection.LeafTotal; ++i) {
    TLeafSet& range = profile.Ranges[static_cast<std::size_t>(i)];
    range.Load(in);
    if (!ContainsSet(leaves, range)) in.Fail();
  }
}

bool StoreDocument(const TTreeFile& document, TByteWriter& out) {
  if (!TextFits(document.FileName, TTreeFile::kMaxFileName) || document.LastProfile < -1 ||
      document.LastProfile >= TTreeFile::kMaxProfiles) {
    return false;
  }
  out.U16(kDocumentStreamType);
  StoreText(document.FileName, out);
  out.U16(document.Flags);
  out.I16(document.LastProfile);
  for (int i = 0; i <= document.LastProfile; ++i) {
    const TProfile* profile = document.Profile(i);
    if (profile == nullptr || !TextFits(profile->Notes, kMaxText) ||
        !TextFits(profile->Title, TProfile::kMaxTitle)) {
      return false;
    }
    StoreProfile(*profile, out);
  }
  // Written only when there are names, so that a document without them gives the stream it
  // always gave.
  if (AnyTreeNamed(document)) {
    for (int i = 0; i <= document.LastProfile; ++i) StoreTreeNames(document.Profile(i)->Trees, out);
  }
  return true;
}

bool LoadDocument(std::span<const uint8_t> bytes, TTreeFile& document) {
  try {
    TByteReader in(bytes);
    TTreeFile loaded;
    if (in.U16() != kDocumentStreamType) return false;
    loaded.FileName = LoadText(in, TTreeFile::kMaxFileName);
    loaded.Flags = in.U16();
    const int last = in.I16();
    if (!in.Ok() || last < -1 || last >= TTreeFile::kMaxProfiles) return false;
    for (int i = 0; in.Ok() && i <= last; ++i) {
      TProfile* profile = loaded.AddProfile();
      if (profile == nullptr) return false;
      LoadProfile(in, *profile);
    }
    // Streams written before trees kept their names end here.
    if (in.Ok() && in.Remaining() != 0) {
      for (int i = 0; in.Ok() && i <= last; ++i) LoadTreeNames(in, loaded.Profile(i)->Trees);
    }
    if (!in.Ok() || in.Remaining() != 0) return false;
    loaded.CurrentIndex = last >= 0 ? 0 : -1;
    document = std::move(loaded);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int WriteStream(const TTreeFile& document) {
  try {
    TByteWriter out;
    if (!StoreDocument(document, out)) return kErrDiskWrite;
    std::error_code ec;
    const fs::file_time_type time = fs::last_write_time(document.FileName, ec);
    if (ec) {
      ErrorInfo().SystemError = ec.value();
      return kErrDiskRead;
    }
    return ReplaceFile(StreamFileName(document.FileName), out.Data(), time);
  } catch (const std::bad_alloc&) {
    return kErrDiskWrite;
  }
}

bool CanQuickOpen(const std::string& nexusPath) {
  const std::string streamPath = StreamFileName(nexusPath);
  if (!StreamTimeMatches(nexusPath, streamPath)) return false;
  // Only a stream that shows it was saved for another file is passed over; one that cannot be
  // read, or holds another type or a damaged header, is tried so that reading it reports it.
  std::vector<uint8_t> header;
  if (!ReadFileBytes(streamPath, kHeaderBytes, header)) return true;
  TByteReader in(header);
  if (in.U16() != kDocumentStreamType) return true;
  const std::string stored = LoadText(in, TTreeFile::kMaxFileName);
  return !in.Ok() || StoredNameIsFile(stored, nexusPath);
}

bool ReadStream(const std::string& nexusPath, TTreeFile& document) {
  try {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(StreamFileName(nexusPath), kMaxStreamBytes + 1, bytes) ||
        bytes.size() > kMaxStreamBytes) {
      return false;
    }
    TTreeFile loaded;
    if (!LoadDocument(bytes, loaded) || !StoredNameIsFile(loaded.FileName, nexusPath)) return false;
    // The document goes by the name it was opened under, as one read from the text does.
    loaded.FileName = nexusPath;
    document = std::move(loaded);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
