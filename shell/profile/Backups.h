// The user's data folder and the automatic backups in it: before a restore,
// a firmware update or a protocol switch, the hub's settings are saved as a
// profile in backups/<hub>/<UTC time>.kelvane; the newest 50 of each hub stay.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "shell/profile/ProfileFile.h"

namespace profile {

inline constexpr std::size_t kKeptBackups = 50;

// The data folder of the program `application` ("kelvane"): on Linux
// $XDG_DATA_HOME/<application> or ~/.local/share/<application>, on Windows
// %APPDATA%\<application>; the studio's QStandardPaths gives the same folder.
std::string DataFolder(const std::string& application);

// A hub's identity as a file name: characters other than letters, digits,
// '-', '_' and '.' become '_' ("/dev/hidraw3" -> "_dev_hidraw3").
std::string FileNameOf(const std::string& hub_identity);

// Creates the folder and its parents; the reason on failure.
bool MakeFolders(const std::string& path, std::string* error);

// "2026-12-21T05:40:12.345Z" for now; the journal's and the backups' clock.
std::string NowUtcMs();

struct Backup {
  std::string path;
  std::string time;  // "2026-12-21T05:40:12.345Z", from the file name
};

// The backups of a hub, oldest first.
std::vector<Backup> ListBackups(const std::string& data_folder, const std::string& hub_identity);

// Saves `p` as the hub's newest backup and removes all but the newest
// kKeptBackups. The backup, or nothing with the reason in `error`.
std::optional<Backup> SaveBackup(const std::string& data_folder, const std::string& hub_identity,
                                 const Profile& p, int code_page, std::string* error);

// The newest backup taken at or before `time` (UTC as NowUtcMs writes it).
std::optional<Backup> BackupAt(const std::string& data_folder, const std::string& hub_identity,
                               const std::string& time);

// Reads a time the way a user writes one: "2026-12-21T14:02:05Z",
// "2026-12-21 14:02", "2026-12-21" (midnight), all UTC; fractions of a second
// are kept. Gives the journal's form, or nothing when it is no time.
std::optional<std::string> ParseTime(const std::string& text);

}  // namespace profile
