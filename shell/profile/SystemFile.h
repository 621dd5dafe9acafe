// The few system calls saving a profile needs, for Linux and for Windows.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "device/FilePath.h"
#else
#include <unistd.h>
#endif

namespace profile::sys {

inline void UtcTime(std::time_t t, std::tm& tm) {
#ifdef _WIN32
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
}

inline void LocalTime(std::time_t t, std::tm& tm) {
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
}

// Paths as in device/FilePath.h: UTF-8 on Windows, handed to the wide calls.

// A new or emptied file for writing; binary on Windows, so the text goes out as it is.
inline int CreateForWrite(const char* path) {
#ifdef _WIN32
  return ::_wopen(WideText(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  // Not blocking: a named pipe put in its place fails at once instead of
  // waiting for a reader.
  return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
#endif
}

// A file to append to, made when missing; binary on Windows.
inline std::FILE* OpenForAppend(const char* path) {
#ifdef _WIN32
  return ::_wfopen(WideText(path).c_str(), L"ab");
#else
  return std::fopen(path, "ab");
#endif
}

inline int Sync(int fd) {
#ifdef _WIN32
  return ::_commit(fd);
#else
  return ::fsync(fd);
#endif
}

// Puts `from` in place of `to`, replacing it: Windows' rename() refuses an existing target.
inline int Replace(const char* from, const char* to) {
#ifdef _WIN32
  if (MoveFileExW(WideText(from).c_str(), WideText(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return -1;
#else
  return std::rename(from, to);
#endif
}

// A plain file's permission bits, when there is one at `path`.
inline std::optional<int> ModeOf(const char* path) {
#ifdef _WIN32
  (void)path;
  return std::nullopt;  // Windows keeps no mode bits worth carrying over
#else
  struct stat st {};
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<int>(st.st_mode & 07777);
#endif
}

inline void SetMode(int fd, int mode) {
#ifdef _WIN32
  (void)fd;
  (void)mode;
#else
  [[maybe_unused]] const int r = ::fchmod(fd, static_cast<mode_t>(mode));
#endif
}

inline bool IsFile(const char* path) {
#ifdef _WIN32
  struct _stat64 st {};
  return ::_wstat64(WideText(path).c_str(), &st) == 0;
#else
  struct stat st {};
  return ::lstat(path, &st) == 0;
#endif
}

// Whether something that is not a plain file is at `path` (a folder, a named
// pipe, a device); `follow` looks through a symbolic link to what it names.
inline bool IsOtherThanFile(const char* path, bool follow) {
#ifdef _WIN32
  (void)follow;
  struct _stat64 st {};
  return ::_wstat64(WideText(path).c_str(), &st) == 0 && !(st.st_mode & _S_IFREG);
#else
  struct stat st {};
  return (follow ? ::stat(path, &st) : ::lstat(path, &st)) == 0 && !S_ISREG(st.st_mode);
#endif
}

inline int Remove(const char* path) {
#ifdef _WIN32
  return ::_wunlink(WideText(path).c_str());
#else
  return ::unlink(path);
#endif
}

}  // namespace profile::sys
