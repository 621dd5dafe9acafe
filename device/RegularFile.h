// Reading a whole small file that must be a plain file. A named pipe or a
// device in its place is refused without being waited on: opening a pipe
// for reading blocks until a writer comes, which may be never.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileStatus {
  kRead,        // bytes hold the file (at most max_bytes + 1 of them)
  kMissing,     // nothing at the path
  kNotRegular,  // a folder, a pipe, a device
  kUnreadable,  // it exists but cannot be opened or read; error says why
};

struct FileContents {
  FileStatus status = FileStatus::kMissing;
  std::vector<uint8_t> bytes;
  std::string error;
};

// path as in FilePath.h (UTF-8 on Windows). Reads up to max_bytes + 1 bytes, so that a caller can tell a file that is
// too large from one that just fits.
FileContents ReadRegularFile(const std::string& path, std::size_t max_bytes);
