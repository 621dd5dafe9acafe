// backup, restore, diff, show: the hub's settings as a profile file, and a
// profile brought back onto the hub.
#include <cstdio>
#include <string>

#include "CliCommands.h"
#include "HubSession.h"
#include "device/CKelvane.h"
#include "editor/rules/HubSettings.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/profile/ProfileFile.h"
#include "shell/profile/RestorePlan.h"

namespace cli {

namespace {

// The profile in a file, or its reasons on standard error.
std::optional<profile::Profile> Load(const std::string& path) {
  profile::LoadResult r = profile::LoadFile(path, ansi::AnsiCodePage());
  if (r.profile) return std::move(r.profile);
  std::fprintf(stderr, "kelvane-cli: %s is refused:\n", path.c_str());
  for (const std::string& e : r.errors) std::fprintf(stderr, "  %s\n", e.c_str());
  return std::nullopt;
}

void PrintLines(const std::vector<std::string>& lines, const char* indent = "") {
  for (const std::string& l : lines) std::printf("%s%s\n", indent, l.c_str());
}

profile::Profile HubProfile(std::vector<std::string>* notes) {
  return profile::FromImage(kelvane.image(), kelvane.revision.load(), profile::NowUtc(), ansi::AnsiCodePage(),
                            notes);
}

int Backup(const std::string& path) {
  if (const int status = ReadHub(); status != kOk) return status;
  std::vector<std::string> notes;
  const profile::Profile p = HubProfile(&notes);
  for (const std::string& n : notes) std::fprintf(stderr, "kelvane-cli: note: %s\n", n.c_str());
  std::string error, note;
  if (!profile::SaveFile(path, profile::ToJson(p, ansi::AnsiCodePage()), &error, &note)) {
    std::fprintf(stderr, "kelvane-cli: %s\n", error.c_str());
    return kBadProfile;
  }
  if (!note.empty()) std::fprintf(stderr, "kelvane-cli: note: %s\n", note.c_str());
  std::printf("Saved the hub's settings to %s.\n", path.c_str());
  return kOk;
}

int Diff(const std::string& path) {
  // 0 equal, 1 different, 2 on any error, as diff(1) does.
  const auto p = Load(path);
  if (!p) return 2;
  if (ReadHub() != kOk) return 2;
  const profile::Plan plan = profile::MakePlan(*p, kelvane.image(), ansi::AnsiCodePage());
  if (plan.Empty()) {
    std::printf("The hub holds the profile's settings.\n");
    return 0;
  }
  PrintLines(plan.changes);
  return 1;
}

int Restore(const std::string& path, bool dry_run, bool other_firmware) {
  const auto p = Load(path);
  if (!p) return kBadProfile;
  if (const int status = ReadHub(); status != kOk) return status;
  const int code_page = ansi::AnsiCodePage();
  const profile::Plan plan = profile::MakePlan(*p, kelvane.image(), code_page);
  if (profile::OtherFirmware(*p, kelvane.revision.load()))
    std::fprintf(stderr, "kelvane-cli: the profile was saved from a hub on firmware %s, this hub runs %s.%s\n",
                 profile::ReleaseText(p->header.firmware_release).c_str(),
                 profile::ReleaseText(kelvane.revision.load()).c_str(),
                 other_firmware ? "" : " Add --other-firmware to restore it anyway.");
  if (plan.Empty()) {
    std::printf("The hub already holds the profile's settings; nothing to write.\n");
    return kOk;
  }
  std::printf("%zu settings differ (%zu write commands):\n", plan.changes.size(), plan.writes.size());
  PrintLines(plan.changes, "  ");
  if (dry_run) {
    std::printf("Dry run: nothing was written.\n");
    return kOk;
  }
  std::fflush(stdout);
  settings::HubSettings hub(kelvane);  // the hub's settings, as the studio's pages have them
  const profile::RestoreResult r = profile::Restore(hub, *p, plan, code_page, other_firmware);
  if (r.outcome == profile::Outcome::kDone) {
    std::printf("%s\n", r.message.c_str());
    return kOk;
  }
  std::fprintf(stderr, "kelvane-cli: %s\n", r.message.c_str());
  for (const std::string& d : r.differences) std::fprintf(stderr, "  %s\n", d.c_str());
  return kFailed;
}

int Show(bool json) {
  if (const int status = ReadHub(); status != kOk) return status;
  const int code_page = ansi::AnsiCodePage();
  if (json) {
    std::fputs(profile::ToJson(HubProfile(nullptr), code_page).c_str(), stdout);
    return kOk;
  }
  PrintLines(profile::Listing(kelvane.image(), code_page));
  return kOk;
}

}  // namespace

void AddProfileCommands(Cli& cli) {
  // The variables outlive Run, as the table requires.
  static std::string backup_file, restore_file, diff_file;
  static bool dry_run = false, other_firmware = false, json = false;
  cli.Add("backup", "save the hub's settings to a profile file (.kelvane, JSON)", [] { return Backup(backup_file); })
      ->add_option("FILE", backup_file, "the profile file to write")
      ->required();
  CLI::App* restore = cli.Add("restore", "write a profile's settings to the hub: only what differs, then read back and check",
                              [] { return Restore(restore_file, dry_run, other_firmware); });
  restore->add_option("FILE", restore_file, "the profile file to restore")->required();
  restore->add_flag("--dry-run", dry_run, "print what differs and write nothing");
  restore->add_flag("--other-firmware", other_firmware,
                    "restore a profile saved from a hub on other firmware");
  cli.Add("diff", "print what differs between a profile and the hub; exit 0 equal, 1 different, 2 on any error",
          [] { return Diff(diff_file); })
      ->add_option("FILE", diff_file, "the profile file to compare with")
      ->required();
  cli.Add("show", "print the hub's settings, one per line", [] { return Show(json); })
      ->add_flag("--json", json, "as a profile file's JSON");
}

}  // namespace cli
