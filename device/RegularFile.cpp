/*
 * Reads a file into memory up to a limit, telling a missing file, one that is not plain and an
 * unreadable one apart. The POSIX branch opens first and checks the kind on the descriptor; the
 * Windows branch checks the path and then opens it. Both read in chunks of up to 4096 bytes until
 * the end or past the limit, and share the final trim.
 */
#include "RegularFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "FilePath.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Only kRead vouches for the bytes: a read error midway returns with the earlier chunks still in
// them.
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
      // Taken before the close, which may change errno.
      result.error = std::strerror(errno);
      ::close(fd);
      return result;
    }
    if (n == 0) break;
    result.bytes.insert(result.bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
#else
  // The wide calls: the path is UTF-8 (FilePath.h).
  const std::wstring wide = WideText(path);
  std::error_code ec;
  const auto st = std::filesystem::status(std::filesystem::path(wide), ec);
  if (!std::filesystem::exists(st)) return result;
  if (!std::filesystem::is_regular_file(st)) {
    result.status = FileStatus::kNotRegular;
    return result;
  }
  // Text mode would turn CR LF into LF and stop at a Ctrl-Z byte.
  const int fd = ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    result.status = FileStatus::kUnreadable;
    result.error = std::strerror(errno);
    return result;
  }
  char chunk[4096];
  while (result.bytes.size() <= max_bytes) {
    const int n = ::_read(fd, chunk, sizeof chunk);
    if (n < 0) {
      result.status = FileStatus::kUnreadable;
      result.error = std::strerror(errno);
      ::_close(fd);
      return result;
    }
    if (n == 0) break;
    result.bytes.insert(result.bytes.end(), chunk, chunk + n);
  }
  ::_close(fd);
#endif
  // With max_bytes 5000, a file of 10000 bytes typically leaves the loop at 8192 and is cut to
  // 5001, while one of exactly 5000 stays whole.
  if (result.bytes.size() > max_bytes + 1) result.bytes.resize(max_bytes + 1);
  result.status = FileStatus::kRead;
  return result;
}
