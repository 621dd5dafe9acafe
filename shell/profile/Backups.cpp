/*
 * Keeps a limited number of profile backups for each hub, one file each, in a folder named after
 * the hub's identity. The file name carries the UTC time, and since every time is written in the
 * same fixed-width form, comparing the texts compares the times. SaveBackup, ListBackups and
 * BackupAt all depend on that form, which NowUtcMs and ParseTime produce. There is no index: the
 * list is read from the folder on each call.
 */
#include "shell/profile/Backups.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "device/FilePath.h"
#include "shell/profile/SystemFile.h"

namespace profile {

namespace fs = std::filesystem;

namespace {

// Colons are not allowed in Windows file names: the name writes the time as
// 2026-12-21T05-40-12.345Z.
std::string TimeToName(const std::string& time) {
  std::string name = time;
  std::replace(name.begin(), name.end(), ':', '-');
  return name + kFileSuffix;
}

// Takes only names that TimeToName could have written. The comparison with ParseTime's result
// refuses what that function would merely tidy up, such as a space in place of the T. Other files
// in the folder are therefore neither listed nor removed as old backups.
std::optional<std::string> NameToTime(const std::string& name) {
  const std::string suffix = kFileSuffix;
  if (name.size() != 24 + suffix.size() || name.compare(24, suffix.size(), suffix) != 0) return std::nullopt;
  std::string time = name.substr(0, 24);
  if (time[13] != '-' || time[16] != '-') return std::nullopt;
  time[13] = time[16] = ':';
  auto parsed = ParseTime(time);
  if (!parsed || *parsed != time) return std::nullopt;
  return time;
}

std::string BackupFolder(const std::string& data_folder, const std::string& hub_identity) {
  return PathText(FsPath(data_folder) / "backups" / FileNameOf(hub_identity));
}

// Reads exactly n digits. out is overwritten even on failure, so it counts only when the result is
// true.
bool Digits(const std::string& s, std::size_t at, std::size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

std::string DataFolder(const std::string& application) {
#ifdef _WIN32
  // The wide environment: the narrow one holds the folder in the ANSI code page.
  const wchar_t* appdata = _wgetenv(L"APPDATA");
  return PathText((appdata && *appdata ? fs::path(appdata) : fs::path(L".")) / application);
#else
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask.
  if (data_home && *data_home == '/') return (fs::path(data_home) / application).string();
  const char* home = std::getenv("HOME");
  return (fs::path(home && *home ? home : ".") / ".local" / "share" / application).string();
#endif
}

// Works byte by byte: "AB:12/3" becomes "AB_12_3", and a character of two bytes becomes two
// underscores.
std::string FileNameOf(const std::string& hub_identity) {
  std::string name;
  for (const char c : hub_identity) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    name += plain ? c : '_';
  }
  // An empty name, "." or ".." would lead to the parent folder or above it rather than to a folder
  // of the hub's own.
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name;
}

bool MakeFolders(const std::string& path, std::string* error) {
  std::error_code ec;
  fs::create_directories(FsPath(path), ec);
  // An existing folder is no error, so success is judged by what is there afterwards.
  if (ec || !fs::is_directory(FsPath(path), ec)) {
    if (error) *error = "cannot create the folder " + path + ": " + (ec ? ec.message() : "not a folder");
    return false;
  }
  return true;
}

std::string NowUtcMs() {
  const auto now = std::chrono::system_clock::now();
  // Seconds and milliseconds come from one clock reading, so they cannot disagree at a second's
  // edge.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::tm tm{};
  sys::UtcTime(static_cast<std::time_t>(ms / 1000), tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

// Reads a date, a date with a time, or a time alone, always as UTC with or without Z. "2026-12-21"
// gives 2026-12-21T00:00:00.000Z.
std::optional<std::string> ParseTime(const std::string& raw) {
  std::string t = raw;
  if (!t.empty() && (t.back() == 'Z' || t.back() == 'z')) t.pop_back();
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  std::size_t at = 0;
  // A dash at index 4 marks a date; in a time such as "05:40" a digit stands there.
  if (t.size() >= 10 && t[4] == '-') {
    if (!Digits(t, 0, 4, year) || t[4] != '-' || !Digits(t, 5, 2, month) || t[7] != '-' || !Digits(t, 8, 2, day))
      return std::nullopt;
    at = 10;
    if (at < t.size()) {
      if (t[at] != 'T' && t[at] != 't' && t[at] != ' ') return std::nullopt;
      ++at;
    }
  } else {
    // A time of day alone: today, UTC.
    std::tm tm{};
    sys::UtcTime(std::time(nullptr), tm);
    year = tm.tm_year + 1900;
    month = tm.tm_mon + 1;
    day = tm.tm_mday;
    if (t.empty()) return std::nullopt;
  }
  if (at < t.size()) {
    if (!Digits(t, at, 2, hour) || at + 2 >= t.size() || t[at + 2] != ':' || !Digits(t, at + 3, 2, minute))
      return std::nullopt;
    at += 5;
    if (at < t.size()) {
      if (t[at] != ':' || !Digits(t, at + 1, 2, second)) return std::nullopt;
      at += 3;
      if (at < t.size()) {
        if (t[at] != '.' || at + 1 >= t.size()) return std::nullopt;
        // The fraction is cut, not rounded: ".5" gives 500 and ".1239" gives 123, because scale
        // reaches 0 after three digits.
        int scale = 100;
        for (std::size_t i = at + 1; i < t.size(); ++i) {
          if (t[i] < '0' || t[i] > '9') return std::nullopt;
          ms += (t[i] - '0') * scale;
          scale /= 10;
        }
      }
    }
  }
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Second 60 is let through for leap seconds.
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", year, month, day, hour, minute, second, ms);
  return std::string(buf);
}

// A folder that does not exist yet sets ec and gives an empty list.
std::vector<Backup> ListBackups(const std::string& data_folder, const std::string& hub_identity) {
  std::vector<Backup> out;
  std::error_code ec;
  for (fs::directory_iterator it(FsPath(BackupFolder(data_folder, hub_identity)), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    if (auto time = NameToTime(PathText(it->path().filename()))) out.push_back({PathText(it->path()), *time});
  }
  std::sort(out.begin(), out.end(), [](const Backup& a, const Backup& b) { return a.time < b.time; });
  return out;
}

// Old backups are removed only after the new file is written, so a failed save loses none of them.
std::optional<Backup> SaveBackup(const std::string& data_folder, const std::string& hub_identity,
                                 const Profile& p, int code_page, std::string* error) {
  const std::string folder = BackupFolder(data_folder, hub_identity);
  if (!MakeFolders(folder, error)) return std::nullopt;
  std::vector<Backup> kept = ListBackups(data_folder, hub_identity);
  std::string time = NowUtcMs();
  // Two backups within one millisecond, or a clock set back: the new one
  // still sorts last.
  if (!kept.empty() && time <= kept.back().time) {
    // One millisecond after the newest, so that it still sorts last.
    const std::string& last = kept.back().time;
    // Characters 20 to 22 are the milliseconds: a newest time ending in 12.345Z gives 12.346Z.
    // Nothing is carried into the seconds, so 999 ends in an error.
    const int ms = std::stoi(last.substr(20, 3));
    if (ms == 999) {
      if (error) *error = "cannot name a backup newer than " + kept.back().path + " (is the clock set back?)";
      return std::nullopt;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", ms + 1);
    time = last.substr(0, 20) + digits + "Z";
  }
  Backup b{PathText(FsPath(folder) / TimeToName(time)), time};
  if (!SaveFile(b.path, ToJson(p, code_page), error)) return std::nullopt;
  kept.push_back(b);
  // The list runs from oldest to newest, so the surplus is at the front. The sum avoids an
  // unsigned subtraction below zero when few backups exist. A file that cannot be removed does not
  // fail the save; the next one tries again.
  for (std::size_t i = 0; i + kKeptBackups < kept.size(); ++i) {
    std::error_code ec;
    fs::remove(FsPath(kept[i].path), ec);
  }
  return b;
}

// Gives the newest backup not later than time, or nothing if all are later. The texts are compared
// directly, so time must have the form ParseTime returns.
std::optional<Backup> BackupAt(const std::string& data_folder, const std::string& hub_identity,
                               const std::string& time) {
  std::optional<Backup> found;
  for (const Backup& b : ListBackups(data_folder, hub_identity))
    if (b.time <= time) found = b;
  return found;
}

}  // namespace profile
