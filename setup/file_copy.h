// Copying one file of the installation, with its meter.
//
// The copy goes in chunks of 10 241 bytes; after each chunk the meter moves and the windows get
// their pending events, which is how a Cancel press reaches the copy. Files above 1024 bytes are
// metered in kilobytes (each chunk adds its size div 1024), smaller ones in bytes. The copy keeps
// the source's permission bits and its modification and access times. Each chunk is copied by
// the kernel where it can be, so that the copy costs what the disk costs.
#pragma once

#include <cstdint>
#include <string>

constexpr size_t kCopyChunk = 10241;

// The file meter and the event pump, as the copy sees them.
class TCopyProgress {
 public:
  virtual ~TCopyProgress() = default;
  virtual void SetFileTotal(uint32_t total) = 0;
  virtual void SetFileDone(uint32_t done) = 0;
  // Runs pending events; answers whether the installation has been cancelled meanwhile.
  virtual bool DispatchAndCheckCancel() = 0;
};

// The meter's total for a file of `size` bytes, and the count one chunk adds.
uint32_t MeterTotal(uint64_t size);
uint32_t MeterStep(uint64_t size, uint64_t chunk);

enum class TCopyResult { Copied, Failed, Cancelled };

// Copies `source` to `destination` (created or replaced; its folder must exist). Refuses to copy
// a file onto itself, which would empty it.
TCopyResult CopySetupFile(const std::string& source, const std::string& destination, TCopyProgress& progress);
