// backup, restore, diff, show: the hub's settings as a profile file, and a
// profile brought back onto the hub.
#include <cstdio>
#include <optional>
#include <string>

#include "CliCommands.h"
#include "HubSession.h"
#include "device/CKelvane.h"
#include "editor/rules/HubSettings.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/profile/Backups.h"
#include "shell/profile/Journal.h"
#include "shell/profile/PageRules.h"
#include "shell/profile/PlanGroups.h"
#include "shell/profile/ProfileFile.h"
#include "shell/profile/RestorePlan.h"

namespace cli {

namespace {

// The profile in a file, or its reasons on standard error.
std::optional<profile::Profile> Load(const std::string& path) {
  // The result holds either a profile or the reasons against it. The exit status is left to the
  // callers: Restore and Undo return kBadProfile, Diff returns 2.
  profile::LoadResult r = profile::LoadFile(path, ansi::AnsiCodePage());
  if (r.profile) return std::move(r.profile);
  std::fprintf(stderr, "kelvane-cli: %s is refused:\n", path.c_str());
  for (const std::string& e : r.errors) std::fprintf(stderr, "  %s\n", e.c_str());
  return std::nullopt;
}

void PrintLines(const std::vector<std::string>& lines, const char* indent = "") {
  for (const std::string& l : lines) std::printf("%s%s\n", indent, l.c_str());
}

// --only GROUP,... / --except GROUP,...: the keys a restore or diff takes.
struct Selection {
  // The option parser fills the two strings, but keys follows them only once Parse has run. Until
  // then it covers every setting.
  std::string only, except;
  settings::KeySet keys = settings::KeySet::All();
  bool Partial() const { return !only.empty() || !except.empty(); }
  // False, with the reason and the groups on standard error, for an unknown group.
  bool Parse() {
    // With neither option given, keys stays at all settings and the whole profile is taken.
    if (!Partial()) return true;
    std::string error;
    // The two options exclude each other on the command line, so at most one string is filled, and
    // an empty only here means that except was given.
    const bool except_given = only.empty();
    const auto chosen = profile::ChooseGroups(except_given ? except : only, except_given, &error);
    if (!chosen) {
      std::fprintf(stderr, "kelvane-cli: %s: %s\n", except_given ? "--except" : "--only", error.c_str());
      return false;
    }
    keys = *chosen;
    return true;
  }
  // The plan of the chosen groups of `p` against the hub's image, and how
  // many settings of the other groups differ but are left alone.
  profile::Plan MakePlan(const profile::Profile& p, const SKelvane_Flash& hub, std::size_t* left_alone) const {
    // Chosen puts the hub's own values into every key outside the selection, so those keys cannot
    // appear as changes in the plan.
    const profile::Plan chosen = profile::MakePlan(profile::Chosen(p, hub, keys), hub, ansi::AnsiCodePage());
    // The count comes from a second plan over the whole profile: if 9 settings differ in all and 4
    // of them are chosen, 5 are left alone. Without a selection the answer is 0 and the second
    // plan is not made.
    if (left_alone)
      *left_alone = Partial() ? profile::MakePlan(p, hub, ansi::AnsiCodePage()).changes.size() - chosen.changes.size() : 0;
    return chosen;
  }
  // `restoring`: they stay as the hub holds them; else they are only not shown.
  void PrintLeftAlone(std::size_t n, bool restoring) const {
    // Silent at zero, so callers may call it without checking, also when no group option was
    // given.
    if (n == 0) return;
    const char* option = only.empty() ? "--except" : "--only";
    const std::string& list = only.empty() ? except : only;
    if (restoring)
      std::printf("%zu %s of the other groups %s and %s left as the hub holds %s (%s %s).\n", n,
                  n == 1 ? "setting" : "settings", n == 1 ? "differs" : "differ", n == 1 ? "is" : "are",
                  n == 1 ? "it" : "them", option, list.c_str());
    else
      std::printf("%zu %s of the other groups %s as well, left out by %s %s.\n", n, n == 1 ? "setting" : "settings",
                  n == 1 ? "differs" : "differ", option, list.c_str());
  }
};

// Needs a successful ReadHub first, because the image, the revision and the serial number all come
// from the link. FromImage is not given the serial number, so it is filled in afterwards. A caller
// that does not want the notes passes null, as Show does.
profile::Profile HubProfile(std::vector<std::string>* notes) {
  profile::Profile p = profile::FromImage(kelvane.image(), kelvane.revision.load(), profile::NowUtc(),
                                          ansi::AnsiCodePage(), notes);
  p.header.hub_serial = kelvane.OpenHub().serial;
  return p;
}

// "This profile was saved from Car 7 (serial 0001A2); this hub is Car 12
// (serial 0001B9)." when it came from another hub than the one read.
std::optional<std::string> OtherHub(const profile::Profile& p) {
  // The user name is taken from the image just read, so this too must run after ReadHub. Both the
  // serial number and the name go into the comparison.
  const std::string user = ansi::DecodeNameField(kelvane.image().bytes() + img::kUserName, ansi::AnsiCodePage());
  const auto other = profile::OtherHub(p, kelvane.OpenHub().serial, user);
  if (!other) return std::nullopt;
  return "This profile was " + *other + ".";
}

// The hub is read completely before the file is touched, so a failed read leaves an existing file
// at that path as it was.
int Backup(const std::string& path) {
  if (const int status = ReadHub(); status != kOk) return status;
  std::vector<std::string> notes;
  const profile::Profile p = HubProfile(&notes);
  // Notes go to standard error and do not stop the backup.
  for (const std::string& n : notes) std::fprintf(stderr, "kelvane-cli: note: %s\n", n.c_str());
  std::string error, note;
  if (!profile::SaveFile(path, profile::ToJson(p, ansi::AnsiCodePage()), &error, &note)) {
    std::fprintf(stderr, "kelvane-cli: %s\n", error.c_str());
    // A file that cannot be written ends with the same status as a profile that cannot be used.
    return kBadProfile;
  }
  if (!note.empty()) std::fprintf(stderr, "kelvane-cli: note: %s\n", note.c_str());
  std::printf("Saved the hub's settings to %s.\n", path.c_str());
  return kOk;
}

// The pages' rules applied to a profile for this hub, only to the chosen
// keys: the corrections and warnings printed, on standard error when they
// stop the command.
profile::Ruling Rule(const profile::Profile& p, const std::string& path, bool to_stderr,
                     const settings::KeySet& keys) {
  // The rules run over the whole profile with the hub's image at hand. The selection is applied
  // afterwards, and only to what is reported.
  profile::Ruling all = profile::ApplyPageRules(p, &kelvane.image(), ansi::AnsiCodePage());
  // The profile returned still holds the corrections outside the selection. They do no harm to a
  // partial restore, because Chosen later replaces those keys with the hub's values. Warnings are
  // kept for all groups.
  profile::Ruling r{std::move(all.profile), {}, {}, {}, all.warnings};
  for (std::size_t i = 0; i < all.corrections.size(); ++i) {
    // Keys, corrections and details are parallel lists, so one index serves all three. The prefix
    // is cut before the lookup, since Find takes the name without "settings.".
    const auto id = settings::Find(std::string_view(all.keys[i]).substr(std::string_view("settings.").size()));
    // A correction is dropped only when its key is known and not selected. One whose key Find does
    // not know stays in the report, and so can still stop a restore.
    if (id && !keys.Has(*id)) continue;
    r.corrections.push_back(all.corrections[i]);
    r.keys.push_back(all.keys[i]);
    r.details.push_back(all.details[i]);
  }
  FILE* out = to_stderr ? stderr : stdout;
  if (!r.corrections.empty()) {
    std::fprintf(out, "%s%s has %zu %s the pages would correct:\n", to_stderr ? "kelvane-cli: " : "", path.c_str(),
                 r.corrections.size(), r.corrections.size() == 1 ? "value" : "values");
    for (const std::string& c : r.corrections) std::fprintf(out, "  %s\n", c.c_str());
  }
  for (const std::string& w : r.warnings) std::printf("Warning: %s\n", w.c_str());
  return r;
}

// Takes the selection by value, so Parse fills in a copy and the registered options stay
// untouched.
int Diff(const std::string& path, Selection groups) {
  // 0 equal, 1 different, 2 on any error, as diff(1) does.
  if (!groups.Parse()) return 2;
  const auto p = Load(path);
  if (!p) return 2;
  // The statuses of ReadHub are folded into 2, so a missing or busy hub cannot be mistaken for a
  // difference.
  if (ReadHub() != kOk) return 2;
  if (const auto other = OtherHub(*p)) std::printf("%s\n", other->c_str());
  // What a restore would write: the profile as the pages correct it.
  const profile::Ruling ruled = Rule(*p, path, false, groups.keys);
  std::size_t left_alone = 0;
  const profile::Plan plan = groups.MakePlan(ruled.profile, kelvane.image(), &left_alone);
  // Equal needs both an empty plan and no corrections. A file with a value the pages would correct
  // counts as different even when the corrected value is what the hub holds.
  if (plan.Empty() && ruled.corrections.empty()) {
    std::printf(groups.Partial() ? "The hub holds the profile's settings of the chosen groups.\n"
                                 : "The hub holds the profile's settings.\n");
    groups.PrintLeftAlone(left_alone, false);
    return 0;
  }
  if (!ruled.corrections.empty()) std::printf("Corrected, the profile differs from the hub in:\n");
  // The lines are indented only when the heading about corrections stands above them.
  PrintLines(plan.changes, ruled.corrections.empty() ? "" : "  ");
  groups.PrintLeftAlone(left_alone, false);
  return 1;
}

// Writes the plan after a backup of what the hub holds; the restore's and
// undo's common end.
int WritePlan(const profile::Profile& p, const profile::Plan& plan, bool other_firmware, bool no_backup) {
  // The plan must have been made against the image the link holds now, because that same image is
  // saved here as the state before the write.
  const int code_page = ansi::AnsiCodePage();
  if (!no_backup) {
    std::string error;
    // The backup comes before the first write, and a failure ends the command with the hub
    // unchanged. The reason "restore" is what the backups command later shows as "before restore".
    const auto backup = profile::TakeBackup(DataFolder(), profile::HubIdentity(kelvane), kelvane.image(),
                                            kelvane.revision.load(), code_page, "restore", &History(), &error);
    if (!backup) {
      std::fprintf(stderr,
                   "kelvane-cli: the hub's settings could not be saved first (%s); nothing was written. "
                   "Add --no-backup to write without a backup.\n",
                   error.c_str());
      return kBadProfile;
    }
    std::printf("Saved what the hub held to %s.\n", backup->path.c_str());
  }
  // Standard output may be buffered when it is a pipe or file. Flushing puts the plan and the
  // backup's path out before the write starts and ahead of later messages on standard error.
  std::fflush(stdout);
  settings::HubSettings hub(kelvane);  // the hub's settings, as the studio's pages have them
  const profile::RestoreResult r = profile::Restore(hub, p, plan, code_page, other_firmware);
  // The journal gets the link's image and is flushed before the outcome is looked at, so a restore
  // that failed halfway passes through here as well.
  History().SetHub(profile::HubIdentity(kelvane), kelvane.image());
  History().Flush();
  if (r.outcome == profile::Outcome::kDone) {
    std::printf("%s\n", r.message.c_str());
    return kOk;
  }
  // The differences are listed under the message, so the user sees which settings are concerned.
  std::fprintf(stderr, "kelvane-cli: %s\n", r.message.c_str());
  for (const std::string& d : r.differences) std::fprintf(stderr, "  %s\n", d.c_str());
  return kFailed;
}

// Prints the plan of `p` against the hub; false when there is nothing to write.
bool PrintPlan(const profile::Profile& p, const profile::Plan& plan, bool other_firmware) {
  // A different firmware is only reported here and does not change the return value. The flag
  // itself travels on through WritePlan to profile::Restore.
  if (profile::OtherFirmware(p, kelvane.revision.load()))
    std::fprintf(stderr, "kelvane-cli: the profile was saved from a hub on firmware %s, this hub runs %s.%s\n",
                 profile::ReleaseText(p.header.firmware_release).c_str(),
                 profile::ReleaseText(kelvane.revision.load()).c_str(),
                 other_firmware ? "" : " Add --other-firmware to restore it anyway.");
  if (plan.Empty()) {
    std::printf("The hub already holds the profile's settings; nothing to write.\n");
    return false;
  }
  // Changes and writes are separate lists, so the two counts need not match.
  const size_t n = plan.changes.size(), w = plan.writes.size();
  std::printf("%zu %s (%zu write %s):\n", n, n == 1 ? "setting differs" : "settings differ", w,
              w == 1 ? "command" : "commands");
  PrintLines(plan.changes, "  ");
  return true;
}

// The checks run from cheap to costly: the group names and the file are settled before the hub is
// opened. Then come the other-hub question, the corrections and the plan, and the hub is written
// only in the last line.
int Restore(const std::string& path, bool dry_run, bool other_firmware, bool other_hub, bool no_backup,
            bool accept_corrections, Selection groups) {
  if (!groups.Parse()) return kUsage;
  const auto loaded = Load(path);
  if (!loaded) return kBadProfile;
  if (const int status = ReadHub(); status != kOk) return status;
  if (const auto other = OtherHub(*loaded)) {
    // A dry run goes on without --other-hub, since it writes nothing, but still says where the
    // profile came from.
    if (!other_hub && !dry_run) {
      std::fprintf(stderr, "kelvane-cli: %s Nothing was written; add --other-hub to restore it onto this hub.\n",
                   other->c_str());
      return kBadProfile;
    }
    std::printf("%s\n", other->c_str());
  }
  // A value a page would correct is written corrected, and only when agreed.
  const profile::Ruling ruled = Rule(*loaded, path, !accept_corrections, groups.keys);
  // Agreeing to the corrections lifts the refusal. Corrections outside the chosen groups were
  // already left out by Rule and do not count.
  const bool refused = !ruled.corrections.empty() && !accept_corrections;
  const profile::Profile& p = ruled.profile;
  // Only the chosen groups: the profile with the hub's values in every other key.
  const profile::Profile chosen = profile::Chosen(p, kelvane.image(), groups.keys);
  std::size_t left_alone = 0;
  // MakePlan applies the selection itself and so takes the full profile. The narrowed copy in
  // chosen goes with the plan to PrintPlan and WritePlan, and both must come from the same image
  // and keys.
  const profile::Plan plan = groups.MakePlan(p, kelvane.image(), &left_alone);
  // Tested before the dry run, so a dry run of a profile that needs corrections also ends with
  // kBadProfile, after showing the plan it would have had.
  if (refused) {
    std::fprintf(stderr, "kelvane-cli: nothing was written; add --accept-corrections to write %s corrected.\n",
                 ruled.corrections.size() == 1 ? "it" : "them");
    if (!plan.Empty()) {
      std::printf("Corrected, the plan would be:\n");
      PrintPlan(chosen, plan, other_firmware);
    }
    return kBadProfile;
  }
  const bool any = PrintPlan(chosen, plan, other_firmware);
  // Printed even when the chosen groups have nothing to write, so that "nothing to write" is not
  // read as the whole profile matching.
  groups.PrintLeftAlone(left_alone, true);
  if (!any) return kOk;
  // Returns before WritePlan, so a dry run takes no backup either.
  if (dry_run) {
    std::printf("Dry run: nothing was written.\n");
    return kOk;
  }
  return WritePlan(chosen, plan, other_firmware, no_backup);
}

// The hub is read first because its identity decides whose backups are searched, and its image is
// what the plan is made against.
int Undo(bool dry_run, bool no_backup) {
  if (const int status = ReadHub(); status != kOk) return status;
  const std::string hub = profile::HubIdentity(kelvane);
  const auto target = profile::UndoTarget(DataFolder(), hub);
  if (!target) {
    std::fprintf(stderr, "kelvane-cli: there is no backup of this hub from before a restore in %s; nothing to undo.\n",
                 DataFolder().c_str());
    return kFailed;
  }
  // A backup is loaded like any profile file and can be refused like one, in which case nothing is
  // written.
  const auto p = Load(target->path);
  if (!p) return kBadProfile;
  std::printf("Back to the backup of %s (%s):\n", target->time.c_str(), target->path.c_str());
  // Neither the page rules nor the other-hub check is applied: the values go back as this hub held
  // them, including any that a page would correct.
  const profile::Plan plan = profile::MakePlan(*p, kelvane.image(), ansi::AnsiCodePage());
  // A backup of this hub, on its firmware of then: restoring it is what undo is for.
  if (!PrintPlan(*p, plan, true)) return kOk;
  if (dry_run) {
    std::printf("Dry run: nothing was written.\n");
    return kOk;
  }
  // An undo is written like a restore, with a backup of its own first unless --no-backup is given,
  // so the state it replaces is kept too.
  return WritePlan(*p, plan, true, no_backup);
}

// Has two sources: with a time, the settings are rebuilt from the data folder; without one, they
// are read from the hub.
int Show(bool json, const std::string& at) {
  const int code_page = ansi::AnsiCodePage();
  if (!at.empty()) {
    const auto time = profile::ParseTime(at);
    if (!time) {
      std::fprintf(stderr, "kelvane-cli: --at %s is not a time such as 2026-12-21T14:02Z (UTC)\n", at.c_str());
      return kUsage;
    }
    std::string hub;
    // A hub is contacted here only when the data folder knows more than one. With a single known
    // hub, past settings can be shown with nothing plugged in.
    if (const int status = ChooseHub(hub); status != kOk) return status;
    const profile::Rebuilt r = profile::SettingsAt(DataFolder(), hub, *time, code_page);
    if (!r.profile) {
      std::fprintf(stderr, "kelvane-cli: %s.\n", r.error.c_str());
      return kFailed;
    }
    // Where the settings came from is told on standard error, so standard output holds only the
    // settings and can be redirected to a file.
    std::fprintf(stderr, "kelvane-cli: the settings at %s, from the backup of %s and %zu journal %s after it.\n",
                 time->c_str(), r.backup_time.c_str(), r.lines, r.lines == 1 ? "line" : "lines");
    // Gaps in the journal do not stop the command. The rebuilt settings are printed all the same
    // and the status stays kOk, so a script sees them only on standard error.
    if (!r.warnings.empty()) {
      std::fprintf(stderr, "kelvane-cli: the hub was changed where no journal saw it; these lines do not follow on:\n");
      for (const std::string& w : r.warnings) std::fprintf(stderr, "  %s\n", w.c_str());
    }
    // Written with fputs, so a percent sign in a name is not taken for a format.
    if (json) std::fputs(profile::ToJson(*r.profile, code_page).c_str(), stdout);
    else PrintLines(profile::Listing(r.profile->image, code_page));
    return kOk;
  }
  if (const int status = ReadHub(); status != kOk) return status;
  if (json) {
    // The conversion notes are not asked for here, unlike in Backup, which prints them.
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
  // Left empty, it makes Show read the hub as it is now.
  static std::string at;
  // One no_backup serves both restore and undo, while each has its own dry-run flag.
  static bool dry_run = false, other_firmware = false, other_hub = false, json = false, no_backup = false,
              undo_dry_run = false, accept_corrections = false;
  // Restore and diff each have their own selection, so the options of one never reach the other.
  static Selection restore_groups, diff_groups;
  const std::string only_help = "only these groups of settings, comma-separated: " + profile::GroupNames();
  const std::string except_help = "every group of settings but these: " + profile::GroupNames();
  cli.Add("backup", "save the hub's settings to a profile file (.kelvane, JSON)", [] { return Backup(backup_file); })
      ->add_option("FILE", backup_file, "the profile file to write")
      ->required();
  CLI::App* restore = cli.Add("restore", "write a profile's settings to the hub: only what differs, then read back and check",
                              [] {
                                return Restore(restore_file, dry_run, other_firmware, other_hub, no_backup,
                                               accept_corrections, restore_groups);
                              });
  restore->add_option("FILE", restore_file, "the profile file to restore")->required();
  restore->add_flag("--dry-run", dry_run, "print what differs and write nothing");
  restore->add_flag("--other-firmware", other_firmware,
                    "restore a profile saved from a hub on other firmware");
  restore->add_flag("--other-hub", other_hub,
                    "restore a profile saved from another hub (another serial number or user name)");
  restore->add_flag("--no-backup", no_backup, "write even when the hub's settings cannot be saved first");
  restore->add_flag("--accept-corrections", accept_corrections,
                    "write values the pages would correct (RPM steps out of order, a brightness below 50, a name "
                    "too long, ...) as corrected; without it such a profile is refused, each value named");
  // The inner call registers --except and the outer one bars it together with --only. Selection
  // relies on this, because with both filled it would follow only and ignore except.
  restore->add_option("--only", restore_groups.only, only_help)->type_name("GROUP[,GROUP...]")
      ->excludes(restore->add_option("--except", restore_groups.except, except_help)->type_name("GROUP[,GROUP...]"));
  CLI::App* undo = cli.Add("undo", "restore the newest backup of the hub: what it held before the last restore",
                           [] { return Undo(undo_dry_run, no_backup); });
  undo->add_flag("--dry-run", undo_dry_run, "print what differs and write nothing");
  undo->add_flag("--no-backup", no_backup, "write even when the hub's settings cannot be saved first");
  CLI::App* diff = cli.Add("diff", "print what differs between a profile and the hub; exit 0 equal, 1 different, 2 on any error",
                           [] { return Diff(diff_file, diff_groups); });
  diff->add_option("FILE", diff_file, "the profile file to compare with")->required();
  // The same exclusion as for restore, and Selection needs it here too.
  diff->add_option("--only", diff_groups.only, only_help)->type_name("GROUP[,GROUP...]")
      ->excludes(diff->add_option("--except", diff_groups.except, except_help)->type_name("GROUP[,GROUP...]"));
  CLI::App* show = cli.Add("show", "print the hub's settings, one per line", [] { return Show(json, at); });
  show->add_flag("--json", json, "as a profile file's JSON");
  show->add_option("--at", at,
                   "the settings at this UTC time (2026-12-21T14:02Z), rebuilt from the backups and the history");
}

}  // namespace cli
