// edit FILE KEY=VALUE ... | edit FILE --get KEY: a profile's settings changed
// or read without a hub, with the loader's rules.
#include <cstdio>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/profile/ProfileEdit.h"

namespace cli {

namespace {

// Reads or changes one profile file. The file is loaded and checked first in both cases, so a
// refused file gives kBadProfile even for --get.
int Edit(const std::string& path, const std::vector<std::string>& assignments, const std::string& get) {
  // Equal means both are given or both are missing; exactly one of them has to be there.
  if (get.empty() == assignments.empty()) {
    std::fprintf(stderr, "kelvane-cli: edit takes KEY=VALUE settings or --get KEY; see kelvane-cli edit --help\n");
    return kUsage;
  }
  const int code_page = ansi::AnsiCodePage();
  profile::LoadResult loaded = profile::LoadFile(path, code_page);
  if (!loaded.profile) {
    std::fprintf(stderr, "kelvane-cli: %s is refused:\n", path.c_str());
    for (const std::string& e : loaded.errors) std::fprintf(stderr, "  %s\n", e.c_str());
    return kBadProfile;
  }
  if (!get.empty()) {
    const profile::Key* key = profile::FindKey(get);
    if (!key) {
      std::fprintf(stderr, "kelvane-cli: %s: no such key in a profile\n", get.c_str());
      return kBadProfile;
    }
    std::printf("%s\n", profile::ValueText(*key, loaded.profile->image, code_page).c_str());
    return kOk;
  }
  // Works on the loaded profile in memory. The file is not written before SaveFile below, so a
  // refused assignment leaves it as it was.
  const profile::EditResult r = profile::Edit(*loaded.profile, assignments, code_page);
  if (!r.profile) {
    std::fprintf(stderr, "kelvane-cli: %s is not changed:\n", path.c_str());
    for (const std::string& e : r.errors) std::fprintf(stderr, "  %s\n", e.c_str());
    return kBadProfile;
  }
  // Returns before the save time is renewed, so an edit that changes nothing does not rewrite the
  // file or its saved_at.
  if (r.changes.empty()) {
    std::printf("%s already holds these settings; nothing changed.\n", path.c_str());
    return kOk;
  }
  // A copy, because r is const and the header needs a new save time; r.changes is still printed
  // after the save.
  profile::Profile saved = *r.profile;
  saved.header.saved_at = profile::NowUtc();
  std::string error, note;
  if (!profile::SaveFile(path, profile::ToJson(saved, code_page), &error, &note)) {
    std::fprintf(stderr, "kelvane-cli: %s\n", error.c_str());
    return kBadProfile;
  }
  // Goes to standard error, which leaves standard output with the change lines alone. A note does
  // not alter the exit status.
  if (!note.empty()) std::fprintf(stderr, "kelvane-cli: note: %s\n", note.c_str());
  for (const std::string& c : r.changes) std::printf("%s\n", c.c_str());
  return kOk;
}

}  // namespace

void AddEditCommands(Cli& cli) {
  // Static because CLI11 fills them during parsing and the command reads them later, both after
  // this function has returned. The lambda can therefore use them without capturing anything.
  static std::string file, get;
  static std::vector<std::string> assignments;
  CLI::App* edit = cli.Add("edit",
                           "change settings in a profile file without a hub (KEY=VALUE ...), or print one (--get KEY)",
                           [] { return Edit(file, assignments, get); });
  edit->add_option("FILE", file, "the profile file to change (saved through a temporary file and a rename)")
      ->required();
  edit->add_option("SETTINGS", assignments,
                   "KEY=VALUE, the key as the file names it (push_button_3.output_channel=\"OUT 5\", "
                   "led_brightness=120, names.OUT7=Oil pressure, "
                   "push_button_1.lighting_colour='{\"h\": 120, \"s\": 100, \"v\": 100}'); text values as "
                   "they are, others as JSON")
      ->type_name("KEY=VALUE");
  edit->add_option("--get", get, "print the value of one key and change nothing")->type_name("KEY");
}

}  // namespace cli
