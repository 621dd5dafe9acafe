// The profile file (.kelvane): the hub's settings as UTF-8 JSON, one key per
// setting, under a header that says what wrote it and from which hub.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/SKelvane_Flash.h"

namespace profile {

inline constexpr char kFormatName[] = "Kelvane profile";
inline constexpr int kFormatVersion = 1;
inline constexpr std::size_t kMaxFileBytes = 1024 * 1024;
inline constexpr char kFileSuffix[] = ".kelvane";
// A refusal lists this many reasons, then how many more there are.
inline constexpr std::size_t kMostReasons = 20;

// The owner block and car byte of the hub the profile came from. Shown only:
// a restore never writes them.
struct Owner {
  std::string user_name;
  std::string distributor;
  std::string factory_date;  // "YYYY-MM-DD" as the hub holds it
  int car = 0;
};

struct Header {
  std::string studio_version;
  int firmware_release = 0;  // the hub's USB release number, 0x0300 for V3
  std::string saved_at;      // UTC, "2026-12-20T16:30:05Z"
  // The USB serial number of the hub it was saved from; empty when that hub
  // reports none or the file is older than the key (hub_serial).
  std::string hub_serial;
  Owner owner;
};

struct Profile {
  Header header;
  // Every setting at its field, as the hub would hold it; bytes no key names are zero.
  SKelvane_Flash image;
  // Names the hub cannot hold as the file writes them (too long, characters
  // its code page lacks), by key: the file's text. The image holds each as
  // the names page stores it; ApplyPageRules asks about them.
  std::map<std::size_t, std::string> names_as_written;
  Profile();
};

// The profile of a hub's image. Values the studio would show corrected (a
// position beyond its list, a brightness below 50, ...) are saved as shown;
// `notes` says which, naming the key.
Profile FromImage(const SKelvane_Flash& hub, int firmware_release, std::string saved_at,
                  int code_page, std::vector<std::string>* notes = nullptr);

// The file's text: indented JSON in the table's order, ending in a newline.
std::string ToJson(const Profile& p, int code_page);

// The profile in a file's text, checked whole before anything uses it. On
// refusal `errors` names each key and its reason (the first kMostReasons,
// then a line counting the rest). Takes time linear in the text.
struct LoadResult {
  std::optional<Profile> profile;
  std::vector<std::string> errors;
};
LoadResult Parse(std::string_view text, int code_page);
LoadResult LoadFile(const std::string& path, int code_page);

// Writes through a temporary file (FILE.part) and a rename, so a failure
// never leaves a half-written profile; a file replaced keeps its
// permissions. False with the reason on failure. `note` says when a
// temporary file left by an earlier save was removed.
bool SaveFile(const std::string& path, const std::string& text, std::string* error,
              std::string* note = nullptr);

// "2026-12-20T16:30:05Z" for now.
std::string NowUtc();
// "0x0300 (V3)".
std::string ReleaseText(int release);

}  // namespace profile
