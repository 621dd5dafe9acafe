/*
 * Converts paths between the program's std::string form and std::filesystem::path; on Windows both
 * directions go through UTF-16, elsewhere the string passes straight through.
 */
#include "FilePath.h"

#ifdef _WIN32
#include <windows.h>

std::wstring WideText(const std::string& utf8) {
  // The conversion call treats a zero length as an error, so empty text returns before it.
  if (utf8.empty()) return {};
  // Given no buffer, the first call only counts the UTF-16 units needed; the second fills exactly
  // that many, with no terminator.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Utf8Text(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr,
                      nullptr);
  return utf8;
}

std::filesystem::path FsPath(const std::string& path) { return std::filesystem::path(WideText(path)); }

std::string PathText(const std::filesystem::path& path) { return Utf8Text(path.wstring()); }

#else

std::filesystem::path FsPath(const std::string& path) { return std::filesystem::path(path); }

std::string PathText(const std::filesystem::path& path) { return path.string(); }

#endif
