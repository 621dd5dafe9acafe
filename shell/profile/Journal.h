// The history of every write: a journal per hub in the data folder,
// history/<hub>.jsonl, one JSON line per setting written, with the UTC time,
// the hub, the program and the setting's old and new values in the profile's
// words. Rotated at 5 MB; the five older files are kept as .1 (newest) to .5.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "device/HidData.h"
#include "device/SKelvane_Flash.h"
#include "shell/profile/Backups.h"
#include "shell/profile/ProfileFile.h"

class CKelvane;

namespace profile {

inline constexpr std::uintmax_t kJournalRotateBytes = 5 * 1024 * 1024;
inline constexpr int kJournalKept = 5;

// One line: a setting written, or an event (a backup taken).
struct Entry {
  std::string time;  // "2026-12-21T05:40:12.345Z"
  std::string hub;
  std::string program;
  std::string key;  // "push_button_3.output_channel"; empty for an event
  nlohmann::ordered_json old_value, new_value;
  std::string event;   // "backup"
  std::string reason;  // of a backup: "restore", "firmware update", "protocol switch", "connect"
  std::string file;    // of a backup
};

std::string JournalPath(const std::string& data_folder, const std::string& hub_identity);

// The writing side. Thread-safe: the link's callers (the interface thread, a
// restore's thread) hand it their frames.
class Journal {
 public:
  Journal(std::string data_folder, std::string program, int code_page,
          std::uintmax_t rotate_bytes = kJournalRotateBytes);
  ~Journal();  // writes what is held back
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // The hub the next writes go to and what it holds now (after a full read,
  // or the read-back of a restore). Writes are not journalled without one.
  void SetHub(const std::string& identity, const SKelvane_Flash& image);
  void ClearHub();
  bool HasHub() const;
  std::string Hub() const;

  // A frame handed to the link. A run of frames to the same settings (a
  // colour drag) becomes one line, with the first old and the last new
  // value, written when another setting is written or on Flush.
  void OnFrame(const HidData_t& frame);
  // Writes the held-back line, if any.
  void Flush();
  // Writes it once no frame came for `quiet`.
  void FlushIfQuiet(std::chrono::milliseconds quiet);
  // A backup taken, as an event line.
  void NoteBackup(const std::string& reason, const std::string& file);

  // Called once, the first time a line cannot be written; the edit goes on.
  std::function<void(const std::string&)> report;

 private:
  void WriteLocked(const Entry& e);
  void FlushLocked();
  bool OpenLocked();

  mutable std::mutex mutex_;
  std::string data_folder_, program_;
  int code_page_;
  std::uintmax_t rotate_bytes_;
  std::string hub_;
  std::optional<SKelvane_Flash> shadow_;  // what the hub holds, by the frames sent
  std::vector<Entry> held_;
  std::chrono::steady_clock::time_point last_frame_{};
  std::FILE* file_ = nullptr;
  std::string open_path_;
  std::uintmax_t size_ = 0;
  bool reported_ = false;
};

// The lines of a journal's text; lines that are not one are counted in `bad`.
// Lines before `from` (a time) are skipped without being parsed.
void ParseJournal(std::string_view text, std::vector<Entry>& out, std::size_t& bad, const std::string& from = {});
// The journal of a hub, the rotated files first, oldest line first.
std::vector<Entry> ReadJournal(const std::string& data_folder, const std::string& hub_identity,
                               std::size_t* bad = nullptr, const std::string& from = {});
// Every hub with a journal or backups in the data folder, by file name.
std::vector<std::string> KnownHubs(const std::string& data_folder);
// The entry in words: "Push button 3: output channel OUT 2 → OUT 5",
// "Backup before a restore: 2026-12-21T05-40-12.345Z.kelvane".
std::string Words(const Entry& e);
// The line as JSON, as the journal holds it.
std::string ToLine(const Entry& e);

// The settings at `time`: the newest backup at or before it, and every
// journal line after that backup up to `time`. Nothing with `error` when
// there is no such backup; `warnings` names every line whose old value is
// not what the rebuild held (the hub was changed where no journal saw it).
struct Rebuilt {
  std::optional<Profile> profile;
  std::string backup_time;
  std::size_t lines = 0;
  std::vector<std::string> warnings;
  std::string error;
};
Rebuilt SettingsAt(const std::string& data_folder, const std::string& hub_identity, const std::string& time,
                   int code_page);

// Saves the hub's settings (`image`, read from the hub on `firmware_release`)
// as its newest backup and notes it in the journal, if given. The backup, or
// nothing with the reason in `error`.
std::optional<Backup> TakeBackup(const std::string& data_folder, const std::string& hub_identity,
                                 const SKelvane_Flash& image, int firmware_release, int code_page,
                                 const std::string& reason, Journal* journal, std::string* error);

// After a full read: when the hub holds other settings than its newest backup
// and the journal since say (it was changed where no journal saw it, or it
// has no backup yet), a backup of what it holds, so that the history can
// rebuild any later time. True when one was taken.
bool KeepHistoryWhole(const std::string& data_folder, const std::string& hub_identity, const SKelvane_Flash& image,
                      int firmware_release, int code_page, Journal* journal);

// What undo goes back to: the newest backup taken before a restore, a
// firmware update or a protocol switch (not one taken on connecting).
std::optional<Backup> UndoTarget(const std::string& data_folder, const std::string& hub_identity);

// The hub's identity for its backups and journal.
std::string HubIdentity(const CKelvane& link);

}  // namespace profile
