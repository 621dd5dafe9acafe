#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

FileContents ReadRegularFile(const std::string& path, std::size_t max_bytes) {
  FileContents result;
#ifndef _WIN32
  // O_NONBLOCK: an open of a pipe returns at once instead of waiting for a
  // writer; the kind is then checked on the opened file itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.status = errno == ENOENT ? FileStatus::kMissing : FileStatus::kUnreadable;
    result.error = std::strerror(errno);
    return result;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.status = FileStatus::kNotRegular;
    return result;
  }
  uint8_t chunk[4096];
  while (result.bytes.size() <= max_bytes) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.status = FileStatus::kUnreadable;
      result.error = std::strerror(errno);
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    result.bytes.insert(result.bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
#else
  std::error_code ec;
  const auto st = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(st)) return result;
  if (!std::filesystem::is_regular_file(st)) {
    result.status = FileStatus::kNotRegular;
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.status = FileStatus::kUnreadable;
    result.error = "it cannot be opened";
    return result;
  }
  char chunk[4096];
  while (in && result.bytes.size() <= max_bytes) {
    in.read(chunk, sizeof chunk);
    result.bytes.insert(result.bytes.end(), chunk, chunk + in.gcount());
  }
  if (in.bad()) {
    result.status = FileStatus::kUnreadable;
    result.error = "it cannot be read";
    return result;
  }
#endif
  if (result.bytes.size() > max_bytes + 1) result.bytes.resize(max_bytes + 1);
  result.status = FileStatus::kRead;
  return result;
}
