/*
 * Turns the frames sent to a hub into a history and reads that history back. OnFrame applies a
 * frame to a shadow image, compares the settings before and after, and holds the changes until
 * another setting changes or a flush writes them as JSON lines. SetHub has to come first, since
 * without a shadow image frames are ignored. The reading functions work on the files alone:
 * SettingsAt loads a backup and replays the later lines on it, and KeepHistoryWhole uses that
 * result to decide whether a new backup is needed.
 */
#include "shell/profile/Journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "device/CKelvane.h"
#include "device/FilePath.h"
#include "device/Hubs.h"
#include "device/WriteSlices.h"
#include "shell/profile/RestorePlan.h"
#include "lights/rules/RpmRules.h"
#include "shell/profile/Backups.h"
#include "shell/profile/ProfileKeys.h"
#include "shell/profile/ProfileValues.h"
#include "shell/profile/SystemFile.h"

namespace profile {

namespace fs = std::filesystem;

namespace {

constexpr const char* kArrow = " → ";
constexpr const char* kSuffix = ".jsonl";

// Null when no key has this path, as for a journal line naming a setting that Keys() does not
// list; callers check for it.
const Key* KeyOf(const std::string& path) {
  for (const Key& k : Keys())
    if (k.Path() == path) return &k;
  return nullptr;
}


// A value of the file in the words a plan uses.
std::string ValueWords(const Key& k, const Json& v) {
  if (v.is_string()) return k.kind == Kind::kName ? "\"" + v.get<std::string>() + "\"" : v.get<std::string>();
  // A colour that lacks one of its parts prints null in that place.
  if (v.is_object() && k.kind == Kind::kColor)
    return "H " + v.value("h", Json()).dump() + " S " + v.value("s", Json()).dump() + " V " +
           v.value("v", Json()).dump();
  if (k.kind == Kind::kShiftLevel && v.is_number_integer()) return v == 0 ? "off" : "level " + v.dump();
  return v.dump();
}

// Number 1 is the newest rotated file: "x.jsonl" becomes "x.jsonl.1".
std::string RotatedPath(const std::string& path, int n) { return path + "." + std::to_string(n); }

}  // namespace

std::string JournalPath(const std::string& data_folder, const std::string& hub_identity) {
  return PathText(FsPath(data_folder) / "history" / (FileNameOf(hub_identity) + kSuffix));
}

Journal::Journal(std::string data_folder, std::string program, int code_page, std::uintmax_t rotate_bytes)
    : data_folder_(std::move(data_folder)), program_(std::move(program)), code_page_(code_page),
      rotate_bytes_(rotate_bytes) {}

Journal::~Journal() {
  // Flush takes and releases mutex_ itself and may open file_, so the close comes after it.
  Flush();
  if (file_) std::fclose(file_);
}

void Journal::SetHub(const std::string& identity, const SKelvane_Flash& image) {
  std::lock_guard lock(mutex_);
  // Held entries go to the file hub_ names when they are written, so they must be out before hub_
  // changes; otherwise the old hub's lines would land in the new hub's journal.
  FlushLocked();
  hub_ = identity;
  shadow_ = image;
}

// hub_ keeps its value, so Hub() and NoteBackup still refer to the last hub; only the journalling
// of frames stops.
void Journal::ClearHub() {
  std::lock_guard lock(mutex_);
  FlushLocked();
  shadow_.reset();
}

bool Journal::HasHub() const {
  std::lock_guard lock(mutex_);
  return shadow_.has_value();
}

std::string Journal::Hub() const {
  std::lock_guard lock(mutex_);
  return hub_;
}

void Journal::OnFrame(const HidData_t& frame) {
  std::lock_guard lock(mutex_);
  if (!shadow_) return;
  // ApplyWrite changes the shadow in place, and the old values are needed below.
  SKelvane_Flash before = *shadow_;
  if (!proto::ApplyWrite(*shadow_, frame)) return;
  std::vector<const Key*> changed;
  // Comparing bytes is the cheap first test; Same then drops keys whose bytes differ but whose
  // value does not.
  for (const Key& k : Keys())
    if (std::memcmp(before.bytes() + k.offset, shadow_->bytes() + k.offset, k.width) != 0 && !Same(k, before, *shadow_))
      changed.push_back(&k);
  // A frame that changes no setting leaves before last_frame_ is set, so it neither ends a run nor
  // prolongs the wait in FlushIfQuiet.
  if (changed.empty()) return;
  const std::string now = NowUtcMs();
  last_frame_ = std::chrono::steady_clock::now();
  // Both lists follow the order of Keys(), so comparing them index by index is enough. A frame
  // that changes another set of keys, even a subset, starts a new run.
  bool same_run = held_.size() == changed.size();
  for (std::size_t i = 0; same_run && i < changed.size(); ++i) same_run = held_[i].key == changed[i]->Path();
  if (same_run) {
    for (std::size_t i = 0; i < changed.size(); ++i) {
      // The old value stays as the first frame found it. A drag from 5 through 10 and 20 to 30
      // leaves one entry, 5 → 30, with the time of the last frame.
      held_[i].time = now;
      held_[i].new_value = ToValue(*changed[i], *shadow_, code_page_);
    }
    return;
  }
  // The previous run is written before the new one is held, which keeps the lines in the order of
  // the writes.
  FlushLocked();
  for (const Key* k : changed) {
    Entry e;
    e.time = now;
    e.hub = hub_;
    e.program = program_;
    e.key = k->Path();
    e.old_value = ToValue(*k, before, code_page_);
    e.new_value = ToValue(*k, *shadow_, code_page_);
    held_.push_back(std::move(e));
  }
}

void Journal::Flush() {
  std::lock_guard lock(mutex_);
  FlushLocked();
}

// Checks once and does not wait: a run stays held until a later call finds the quiet time over.
// The steady clock keeps changes of the system time out of it.
void Journal::FlushIfQuiet(std::chrono::milliseconds quiet) {
  std::lock_guard lock(mutex_);
  if (!held_.empty() && std::chrono::steady_clock::now() - last_frame_ >= quiet) FlushLocked();
}

void Journal::NoteBackup(const std::string& reason, const std::string& file) {
  std::lock_guard lock(mutex_);
  // The held writes came before this event, so their lines go ahead of it.
  FlushLocked();
  Entry e;
  e.time = NowUtcMs();
  e.hub = hub_;
  e.program = program_;
  e.event = "backup";
  e.reason = reason;
  // UndoTarget matches backups by this bare file name, which also stays valid if the data folder
  // moves.
  e.file = PathText(FsPath(file).filename());
  WriteLocked(e);
}

// Functions ending in Locked expect the caller to hold mutex_, which is not recursive, so calling
// Flush from one of them would deadlock. Entries are dropped here even when their write failed.
void Journal::FlushLocked() {
  for (const Entry& e : held_) WriteLocked(e);
  held_.clear();
}

// Keeps the file open between lines and reopens it only for another path. Failure comes as an
// exception, which WriteLocked catches; false is never returned.
bool Journal::OpenLocked() {
  const std::string path = JournalPath(data_folder_, hub_);
  if (file_ && open_path_ == path) return true;
  if (file_) std::fclose(file_);
  file_ = nullptr;
  std::string error;
  if (!MakeFolders(PathText(FsPath(path).parent_path()), &error)) {
    errno = 0;
    throw std::runtime_error(error);
  }
  file_ = sys::OpenForAppend(path.c_str());
  if (!file_) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  std::error_code ec;
  // The length already in the file counts towards rotation, so the limit holds across runs of the
  // program.
  size_ = fs::file_size(FsPath(path), ec);
  // On failure file_size gives the largest uintmax_t, and adding a line's length to that would
  // wrap around.
  if (ec) size_ = 0;
  open_path_ = path;
  return true;
}

void Journal::WriteLocked(const Entry& e) {
  const std::string line = ToLine(e) + "\n";
  try {
    OpenLocked();
    // With a limit of 1000 and 950 bytes in the file, a line of 60 rotates it and a line of 50
    // still fits. An empty file is not rotated, so a line longer than the limit is written whole.
    if (size_ > 0 && size_ + line.size() > rotate_bytes_) {
      // Windows by default refuses to rename a file that is held open.
      std::fclose(file_);
      file_ = nullptr;
      std::error_code ec;
      fs::remove(FsPath(RotatedPath(open_path_, kJournalKept)), ec);
      // Works from the highest number down so that a file moves into a name already freed: .4 to
      // .5 first, .1 to .2 last. Gaps in the numbers are normal, so ec is checked only after the
      // journal itself is renamed.
      for (int n = kJournalKept - 1; n >= 1; --n)
        fs::rename(FsPath(RotatedPath(open_path_, n)), FsPath(RotatedPath(open_path_, n + 1)), ec);
      fs::rename(FsPath(open_path_), FsPath(RotatedPath(open_path_, 1)), ec);
      if (ec) throw std::runtime_error("cannot rotate " + open_path_ + ": " + ec.message());
      open_path_.clear();
      OpenLocked();
    }
    // Flushing after the line lets ReadJournal, which opens the file separately, see it at once.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
      throw std::runtime_error("cannot write " + open_path_ + ": " + std::strerror(errno));
    size_ += line.size();
  } catch (const std::exception& error) {
    // With the file closed and the path cleared, the next line tries to open it again, so the
    // journal resumes once the cause is gone.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    open_path_.clear();
    // The callback runs with mutex_ held and must not call back into this Journal. It has to be
    // set before the first write, since reported_ is set even without one.
    if (!reported_ && report) report(std::string("The history of the writes cannot be kept: ") + error.what() + ".");
    reported_ = true;
  }
}

std::string ToLine(const Entry& e) {
  Json j = Json::object();
  // The time has to be the first member: ParseJournal skips old lines by that prefix.
  j["time"] = e.time;
  j["hub"] = e.hub;
  j["program"] = e.program;
  if (e.event.empty()) {
    j["key"] = e.key;
    j["old"] = e.old_value;
    j["new"] = e.new_value;
  } else {
    j["event"] = e.event;
    j["reason"] = e.reason;
    j["file"] = e.file;
  }
  // Invalid UTF-8 gets replacement characters; the strict handler would throw, and WriteLocked
  // calls this outside its try block.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void ParseJournal(std::string_view text, std::vector<Entry>& out, std::size_t& bad, const std::string& from) {
  // Every line starts {"time":"<24 characters>": older ones are passed by
  // on that prefix alone.
  static constexpr std::string_view kPrefix = "{\"time\":\"";
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    // Times of this fixed form sort as text in time order, so 24 characters decide without
    // parsing. An empty `from` turns the skip off.
    if (!from.empty() && line.size() > kPrefix.size() + 24 && line.substr(0, kPrefix.size()) == kPrefix &&
        line.substr(kPrefix.size(), 24) < from)
      continue;
    // Parsing without exceptions gives a discarded value for a broken line, such as one cut short,
    // which is then counted as bad.
    Json j = Json::parse(line.begin(), line.end(), nullptr, false);
    auto text_of = [&](const char* k) -> const std::string* {
      const auto it = j.find(k);
      return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    };
    if (j.is_discarded() || !j.is_object() || !text_of("time") || !text_of("hub") || !text_of("program")) {
      ++bad;
      continue;
    }
    Entry e;
    e.time = *text_of("time");
    e.hub = *text_of("hub");
    e.program = *text_of("program");
    // The time must come back unchanged from ParseTime. "2026-12-21" is a time but not in the
    // journal's form, and it would break the text comparisons made here and in SettingsAt.
    if (!ParseTime(e.time) || *ParseTime(e.time) != e.time) {
      ++bad;
      continue;
    }
    // A setting line whose key is unknown and that has no event counts as bad.
    if (const std::string* key = text_of("key"); key && j.contains("old") && j.contains("new") && KeyOf(*key)) {
      e.key = *key;
      e.old_value = j["old"];
      e.new_value = j["new"];
    } else if (const std::string* event = text_of("event")) {
      e.event = *event;
      if (const std::string* r = text_of("reason")) e.reason = *r;
      if (const std::string* f = text_of("file")) e.file = *f;
    } else {
      ++bad;
      continue;
    }
    // Catches early lines that the prefix test did not recognise, for example with other spacing.
    // A line exactly at `from` is kept.
    if (!from.empty() && e.time < from) continue;
    out.push_back(std::move(e));
  }
}

std::vector<Entry> ReadJournal(const std::string& data_folder, const std::string& hub_identity, std::size_t* bad,
                               const std::string& from) {
  const std::string path = JournalPath(data_folder, hub_identity);
  std::vector<Entry> out;
  std::size_t bad_lines = 0;
  // Number 5 is the oldest and 0 stands for the current file, so the entries come out oldest
  // first. Missing files are passed over.
  for (int n = kJournalKept; n >= 0; --n) {
    std::ifstream in(FsPath(n ? RotatedPath(path, n) : path), std::ios::binary);
    if (!in) continue;
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    ParseJournal(text, out, bad_lines, from);
  }
  if (bad) *bad = bad_lines;
  return out;
}

std::vector<std::string> KnownHubs(const std::string& data_folder) {
  std::set<std::string> hubs;
  std::error_code ec;
  for (fs::directory_iterator it(FsPath(data_folder) / "history", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = PathText(it->path().filename());
    const std::string suffix = kSuffix;
    // Rotated files end in a number and do not match; their hub is found by its current journal.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      hubs.insert(name.substr(0, name.size() - suffix.size()));
  }
  // The constructor resets ec, so a missing history folder does not stop this search. The set
  // merges a hub found in both folders.
  for (fs::directory_iterator it(FsPath(data_folder) / "backups", ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) hubs.insert(PathText(it->path().filename()));
  return {hubs.begin(), hubs.end()};
}

std::string Words(const Entry& e) {
  if (!e.event.empty()) {
    if (e.event == "backup") {
      // Taken on connecting when the hub held what no journal had seen.
      if (e.reason == "connect") return "Backup on connecting (the hub held what the history did not know): " + e.file;
      return "Backup before the " + (e.reason.empty() ? std::string("write") : e.reason) + ": " + e.file;
    }
    return e.event;
  }
  const Key* k = KeyOf(e.key);
  if (!k) return e.key;
  if (k->kind == Kind::kRpmMap) {
    int cells = 0;
    for (std::size_t y = 0; y < rpm::kRows; ++y)
      for (std::size_t x = 0; x < rpm::kColumns; ++x) {
        // A cell missing on either side gives null and counts as changed, so a damaged value
        // cannot lead to a read out of range.
        const Json* a = e.old_value.is_array() && y < e.old_value.size() && e.old_value[y].is_array() &&
                                x < e.old_value[y].size() ? &e.old_value[y][x] : nullptr;
        const Json* b = e.new_value.is_array() && y < e.new_value.size() && e.new_value[y].is_array() &&
                                x < e.new_value[y].size() ? &e.new_value[y][x] : nullptr;
        if (!a || !b || *a != *b) ++cells;
      }
    return "RPM map: " + std::to_string(cells) + (cells == 1 ? " cell" : " cells");
  }
  if (k->kind == Kind::kRpmSteps) {
    std::string out;
    for (std::size_t y = 0; y < rpm::kSteps; ++y) {
      const Json a = e.old_value.is_array() && y < e.old_value.size() ? e.old_value[y] : Json();
      const Json b = e.new_value.is_array() && y < e.new_value.size() ? e.new_value[y] : Json();
      if (a == b) continue;
      out += (out.empty() ? "" : "; ") + std::string("RPM step ") + std::to_string(y + 1) + ": " + a.dump() + kArrow + b.dump();
    }
    return out.empty() ? "RPM steps" : out;
  }
  return Label(*k) + " " + ValueWords(*k, e.old_value) + kArrow + ValueWords(*k, e.new_value);
}

Rebuilt SettingsAt(const std::string& data_folder, const std::string& hub_identity, const std::string& time,
                   int code_page) {
  Rebuilt r;
  const auto backup = BackupAt(data_folder, hub_identity, time);
  if (!backup) {
    r.error = "no backup of this hub was taken at or before " + time +
              ", so its settings then cannot be rebuilt (the first backup is taken before the first restore, "
              "firmware update or protocol switch, or when the studio first connects to the hub)";
    return r;
  }
  LoadResult loaded = LoadFile(backup->path, code_page);
  if (!loaded.profile) {
    r.error = "the backup " + backup->path + " cannot be read" +
              (loaded.errors.empty() ? std::string() : ": " + loaded.errors.front());
    return r;
  }
  r.backup_time = backup->time;
  SKelvane_Flash& image = loaded.profile->image;
  for (const Entry& e : ReadJournal(data_folder, hub_identity, nullptr, backup->time)) {
    // The backup already holds what was written up to its own time. For a backup at 05:40 and a
    // `time` of 06:00, a line at 05:41 is replayed and one at 06:01 is not.
    if (e.time <= backup->time || e.time > time || e.key.empty()) continue;
    const Key* k = KeyOf(e.key);
    if (!k) continue;
    ++r.lines;
    // A mismatch is only noted; the new value is still applied, which brings this setting back in
    // step with the journal.
    if (ToValue(*k, image, code_page) != e.old_value)
      r.warnings.push_back(e.time + ": " + e.key + " was " + e.old_value.dump() + " by the journal, " +
                           ToValue(*k, image, code_page).dump() + " by the rebuild");
    if (auto why = FromValue(*k, e.new_value, image, code_page))
      r.warnings.push_back(e.time + ": " + e.key + ": " + *why);
  }
  // `image` refers into loaded.profile, so the move waits until the replay is done.
  r.profile = std::move(loaded.profile);
  return r;
}

std::optional<Backup> TakeBackup(const std::string& data_folder, const std::string& hub_identity,
                                 const SKelvane_Flash& image, int firmware_release, int code_page,
                                 const std::string& reason, Journal* journal, std::string* error) {
  const Profile p = FromImage(image, firmware_release, NowUtc(), code_page);
  auto backup = SaveBackup(data_folder, hub_identity, p, code_page, error);
  // Noted only once the file exists. The journal writes to the hub given to its SetHub, so that
  // must be the same hub as `hub_identity`.
  if (backup && journal) journal->NoteBackup(reason, backup->path);
  return backup;
}

bool KeepHistoryWhole(const std::string& data_folder, const std::string& hub_identity, const SKelvane_Flash& image,
                      int firmware_release, int code_page, Journal* journal) {
  // The last moment a four-digit year can express, so that no journal line is left out.
  const Rebuilt r = SettingsAt(data_folder, hub_identity, "9999-12-31T23:59:59.999Z", code_page);
  // Compared as a backup would save it, values the studio shows corrected corrected.
  const Profile shown = FromImage(image, firmware_release, NowUtc(), code_page);
  // An empty plan means the rebuilt settings already match the hub. If nothing could be rebuilt, a
  // backup is taken in any case.
  if (r.profile && MakePlan(*r.profile, shown.image, code_page).Empty()) return false;
  std::string error;
  return TakeBackup(data_folder, hub_identity, image, firmware_release, code_page, "connect", journal, &error)
      .has_value();
}

std::optional<Backup> UndoTarget(const std::string& data_folder, const std::string& hub_identity) {
  // The reason for a backup stands only in the journal, so a backup without a journal line counts
  // as a target for undo.
  std::set<std::string> on_connect;
  for (const Entry& e : ReadJournal(data_folder, hub_identity))
    if (e.event == "backup" && e.reason == "connect") on_connect.insert(e.file);
  const auto backups = ListBackups(data_folder, hub_identity);
  for (auto it = backups.rbegin(); it != backups.rend(); ++it)
    if (!on_connect.count(fs::path(it->path).filename().string())) return *it;
  return std::nullopt;
}

// The leading :: picks the global function; the plain name would find this one first.
std::string HubIdentity(const CKelvane& link) { return ::HubIdentity(link.OpenHub()); }

}  // namespace profile
