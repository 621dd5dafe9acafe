// File paths in the plain C++ code are std::string: UTF-8 on Windows, the
// file system's own bytes elsewhere (UTF-8 in practice). Windows' narrow
// calls (fopen, _open, stat, MoveFileExA, std::ifstream of a char path)
// would read them in the ANSI code page and miss any file whose name it
// cannot hold, so on Windows every path goes to the wide calls as UTF-16.
#pragma once

#include <filesystem>
#include <string>

// The path as std::filesystem and the standard streams take it.
std::filesystem::path FsPath(const std::string& path);

// The path in the form FsPath takes (UTF-8 on Windows).
std::string PathText(const std::filesystem::path& path);

#ifdef _WIN32
// UTF-16 for the wide calls, and back. Text that is not UTF-8 (or not
// UTF-16) is carried over with U+FFFD in place of what cannot be converted.
std::wstring WideText(const std::string& utf8);
std::string Utf8Text(const std::wstring& wide);
#endif
