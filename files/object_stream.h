// The object stream of a document (quick open): the whole TTreeFile in binary in a stream file
// beside its NEXUS file, carrying the NEXUS file's modification time, so that opening the file
// again can load the document without parsing its text.
//
// Layout, little-endian: the document's type number 103; FileName as a text, Flags, LastProfile
// (signed), then profiles 0..LastProfile. Each profile: Trees, Labels and Selection in their own
// stream forms, Notes and Title as texts, Flags, OutgroupValid (a byte), Generation (model 8 bits,
// seed 32, trees 16, leaves 16, rooting 8) and Ranges[1..Selection.LeafTotal] (13 bytes each). A
// text is a 16-bit length and that many bytes; length 0 is no text. When some tree has a name,
// the profiles are followed, for each profile, by the count of its named trees and each one's
// number (16 bits, rising) and name as a text; a stream that ends after the profiles has none.
//
// A stream is hostile input: every length and count is checked against its limit and against the
// bytes that are there before anything is reserved, every record is checked by its own Load, and a
// stream with bytes after the last profile is refused. A refused stream yields no document.
//
// The stream belongs to one NEXUS file: it is current when its modification time equals the NEXUS
// file's exactly and the name it stores names the file being opened. Files are compared, not
// names (the same device and inode), so the file opens quickly under any name: another folder's
// relative path, an absolute one, a link. A stored relative name is also taken in the stream's
// folder, since the folder the program ran in at the save is not known.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/byte_stream.h"
#include "files/tree_file.h"
#include "profile/profile.h"

inline constexpr uint16_t kDocumentStreamType = 103;
// The texts the commands write when a stream cannot be read or written.
inline constexpr std::string_view kStreamReadFailure = "Error reading stream";
inline constexpr std::string_view kStreamWriteFailure = "   Error writing stream";

// The NEXUS path with the extension of its file name replaced by ".tvs" (appended when the name
// has none; a leading "." starts no extension, so ".trees" gives ".trees.tvs"). A file already
// named ".tvs" gets ".tvs" appended, so that the stream never replaces the file it belongs to.
std::string StreamFileName(const std::string& nexusPath);

void StoreProfile(const TProfile& profile, TByteWriter& out);
// Fills a profile fresh from Init; fields the stream does not hold keep their initial values. A
// record that fails a check fails the reader (the profile is then not to be used).
void LoadProfile(TByteReader& in, TProfile& profile);

// The whole stream, type number first. False when a text is too long for its length field or
// for the limit the loader enforces (nothing useful is in `out` then).
[[nodiscard]] bool StoreDocument(const TTreeFile& document, TByteWriter& out);
// The document of a whole stream; false, with `document` unchanged, when the bytes are not
// exactly one well-formed stream. Loaded documents have entry 0 current and the mapping options
// on.
[[nodiscard]] bool LoadDocument(std::span<const uint8_t> bytes, TTreeFile& document);

// Replaces the stream file beside document.FileName through a temporary file in the same folder
// and gives it the NEXUS file's modification time. 0, 100 (the NEXUS file's time cannot be read)
// or 101 (the stream cannot be written; an old stream stays as it was).
[[nodiscard]] int WriteStream(const TTreeFile& document);
// The stream exists, its modification time is exactly the NEXUS file's, and it is not a stream
// saved for another file: a stream that cannot be read, has another type number or a damaged
// header is to be read, so that its failure is reported.
bool CanQuickOpen(const std::string& nexusPath);
// The document from the stream of `nexusPath`, named `nexusPath`; false, with `document`
// unchanged, when the stream cannot be read, is damaged, has another type number, or belongs to
// another file.
[[nodiscard]] bool ReadStream(const std::string& nexusPath, TTreeFile& document);
