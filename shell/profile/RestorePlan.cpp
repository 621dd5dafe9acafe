/*
 * Works out what has to change on the hub to match a profile, sends it and checks the outcome.
 * MakePlan compares the two images key by key and collects lines for the user beside the writes
 * for the device. Restore asks Refusal first, sends the writes in order, reads the hub back and
 * runs MakePlan again, so the comparison that made the plan also decides whether it worked. The
 * writes take their bytes from the profile when they are sent, so a plan must be restored with the
 * profile it was made from.
 */
#include "shell/profile/RestorePlan.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "device/CKelvane.h"
#include "editor/rules/CanId.h"
#include "lights/rules/RpmRules.h"
#include "shell/profile/ProfileValues.h"

namespace profile {

namespace {

constexpr const char* kArrow = " → ";


// A key's write once, however many of the keys it carries differ.
void AddWrite(Plan& plan, std::map<std::pair<int, int>, bool>& seen, settings::KeyId id) {
  const Key& k = settings::KeyOf(id);
  // Function writes are told apart by input and code packed into one number: input 3 with code 2
  // gives 26. This is unique only while codes stay below 8. For other commands the input alone is
  // enough.
  const auto write = std::make_pair(static_cast<int>(k.command), k.command == Command::kFunction ? k.input * 8 + k.code : k.input);
  if (seen[write]) return;
  seen[write] = true;
  plan.writes.push_back(settings::WriteOf(id));
}

}  // namespace

// `changes` and `keys` grow together, so the entry at one index in both belongs to the same
// difference. `writes` has its own length and order.
Plan MakePlan(const Profile& p, const SKelvane_Flash& hub, int code_page) {
  Plan plan;
  std::map<std::pair<int, int>, bool> seen;
  const auto& keys = Keys();
  for (settings::KeyId id = 0; id < keys.size(); ++id) {
    const Key& k = keys[id];
    if (Same(k, p.image, hub)) continue;
    if (k.kind == Kind::kRpmMap) {
      int cells = 0;
      // The map is written by page, so changed cells are gathered per page: three of them on one
      // page make "3 cells" but a single write.
      std::vector<bool> pages(img::kRpmWritePages, false);
      for (int cell = 0; cell < rpm::kCells; ++cell) {
        const std::size_t at = k.offset + 4 * static_cast<std::size_t>(cell);
        if (std::memcmp(p.image.bytes() + at, hub.bytes() + at, 4) == 0) continue;
        ++cells;
        pages[static_cast<std::size_t>(img::RpmWritePageOf(at))] = true;
      }
      plan.changes.push_back("RPM map: " + std::to_string(cells) + (cells == 1 ? " cell" : " cells"));
      plan.keys.push_back(id);
      for (int page = 0; page < img::kRpmWritePages; ++page)
        if (pages[static_cast<std::size_t>(page)]) plan.writes.push_back(settings::RpmPageWrite(page));
      continue;
    }
    if (k.kind == Kind::kRpmSteps) {
      for (int y = 0; y < rpm::kSteps; ++y) {
        const std::size_t at = k.offset + 2 * static_cast<std::size_t>(y);
        if (p.image.u16(at) == hub.u16(at)) continue;
        plan.changes.push_back("RPM step " + std::to_string(y + 1) + ": " + std::to_string(hub.u16(at)) +
                               kArrow + std::to_string(p.image.u16(at)));
        // The id is repeated for each differing step to keep `keys` level with `changes`.
        plan.keys.push_back(id);
      }
      // One write carries all the steps, and the shift level as well if that differs.
      AddWrite(plan, seen, id);
      continue;
    }
    plan.changes.push_back(Label(k) + " " + Describe(k, hub, code_page) + kArrow +
                           Describe(k, p.image, code_page));
    plan.keys.push_back(id);
    AddWrite(plan, seen, id);
  }
  // Runs of indexed writes last, each run together: the RPM pages, then the names.
  std::stable_partition(plan.writes.begin(), plan.writes.end(), [](const Write& w) { return !w.Indexed(); });
  // Moves the names behind the RPM pages. Both passes are stable, so the writes within each group
  // keep their order.
  std::stable_partition(plan.writes.begin(), plan.writes.end(),
                        [](const Write& w) { return w.command != Command::kName; });
  return plan;
}

std::vector<std::string> Listing(const SKelvane_Flash& image, int code_page) {
  std::vector<std::string> lines;
  for (const Key& k : Keys()) {
    if (k.kind == Kind::kRpmMap) {
      for (int y = 0; y < rpm::kRows; ++y) {
        std::string line = "RPM map row " + std::to_string(y + 1) + ":";
        for (int x = 0; x < rpm::kColumns; ++x) {
          // Each light is printed as hue/saturation/value, for example 120/100/100.
          const std::size_t at = img::RpmCellOffset(x, y);
          line += " " + std::to_string(image.u16(at)) + "/" + std::to_string(image.at(at + 2)) + "/" +
                  std::to_string(image.at(at + 3));
        }
        lines.push_back(line);
      }
      continue;
    }
    if (k.kind == Kind::kRpmSteps) {
      for (int y = 0; y < rpm::kSteps; ++y)
        lines.push_back("RPM step " + std::to_string(y + 1) + ": " +
                        std::to_string(image.u16(k.offset + 2 * static_cast<std::size_t>(y))));
      continue;
    }
    lines.push_back(Label(k) + " " + Describe(k, image, code_page));
    if (k.kind == Kind::kCanId) {
      // The bus it goes on, and a word when it is no standard identifier.
      lines.back() += " at " + can::BitRateText(image.at(img::kCanRate));
      if (const std::string warning = can::IdWarning(image.u16(k.offset)); !warning.empty())
        lines.push_back("  Warning: " + warning);
    }
  }
  return lines;
}

bool OtherFirmware(const Profile& p, int hub_revision) { return p.header.firmware_release != hub_revision; }

std::optional<std::string> OtherHub(const Profile& p, const std::string& hub_serial, const std::string& hub_user_name) {
  const std::string& saved_serial = p.header.hub_serial;
  const std::string& saved_user = p.header.owner.user_name;
  // A serial number missing on either side proves nothing, so only two known, different ones
  // count. A different user name is enough by itself, even when the serial numbers agree.
  const bool other_serial = !saved_serial.empty() && !hub_serial.empty() && saved_serial != hub_serial;
  if (!other_serial && saved_user == hub_user_name) return std::nullopt;
  const auto hub = [](const std::string& user, const std::string& serial, const char* without) {
    return (user.empty() ? std::string("a hub without a user name") : user) + " (" +
           (serial.empty() ? std::string(without) : "serial " + serial) + ")";
  };
  return "saved from " + hub(saved_user, saved_serial, "serial not recorded") + "; this hub is " +
         hub(hub_user_name, hub_serial, "no serial number");
}

std::optional<std::string> Refusal(const Profile& p, const CKelvane& link, bool other_firmware_confirmed) {
  if (!link.connected.load()) return "No hub is connected.";
  const int revision = link.revision.load();
  // The confirmation does not lift this check: the hub itself must run the expected release. It
  // only allows a profile saved under another release.
  if (revision != kExpectedRevision)
    return "The hub runs firmware " + ReleaseText(revision) + "; update it to " +
           ReleaseText(kExpectedRevision) + " before restoring a profile.";
  if (OtherFirmware(p, revision) && !other_firmware_confirmed)
    return "The profile was saved from a hub on firmware " + ReleaseText(p.header.firmware_release) +
           ", this hub runs " + ReleaseText(revision) + ". Confirm to restore it anyway.";
  return std::nullopt;
}

RestoreResult Restore(CKelvane& link, const Profile& p, const Plan& plan, int code_page,
                      bool other_firmware_confirmed, const std::function<void(const Progress&)>& progress) {
  settings::HubSettings hub(link);
  return Restore(hub, p, plan, code_page, other_firmware_confirmed, progress);
}

RestoreResult Restore(settings::HubSettings& hub, const Profile& p, const Plan& plan, int code_page,
                      bool other_firmware_confirmed, const std::function<void(const Progress&)>& progress) {
  RestoreResult r;
  r.total = plan.writes.size();
  if (!hub.Link()) {
    r.outcome = Outcome::kRefused;
    r.message = "No hub is connected.";
    return r;
  }
  CKelvane& link = *hub.Link();
  if (auto why = Refusal(p, link, other_firmware_confirmed)) {
    r.outcome = Outcome::kRefused;
    r.message = *why;
    return r;
  }
  // A reference rather than a copy, because the comparison at the end has to see the image after
  // the read-back.
  SKelvane_Flash& image = hub.Image();
  for (const Write& w : plan.writes) {
    // FlushWrites stands left of the && below, so it runs even when Apply has failed.
    bool ok = hub.Apply(w, p.image);
    // The link sends from its own thread: wait for this write to go out.
    ok = link.FlushWrites() && ok;
    // A write counts as sent only once it was flushed with the link still up, so the number in the
    // message leaves out the one that failed.
    if (!ok || !link.connected.load()) {
      r.outcome = Outcome::kFailed;
      r.message = "Stopped after " + std::to_string(r.sent) + " of " + std::to_string(r.total) +
                  " writes: the hub went away. Connect it again and restore once more; only what "
                  "still differs is written.";
      return r;
    }
    ++r.sent;
    // The link itself keeps the hub quiet for 10 ms after each indexed send.
    if (progress) progress({r.sent, r.total, false});
  }
  // The last field is now true: sending is over and the read-back begins. An empty plan comes
  // straight here and is still checked against the hub.
  if (progress) progress({r.sent, r.total, true});
  const bool complete = FullRead(link);
  // After an incomplete read the image may not show what the hub holds, so no comparison is made.
  if (!complete || !link.connected.load()) {
    r.outcome = Outcome::kFailed;
    r.message = "All " + std::to_string(r.total) +
                " writes were sent, but the hub did not answer the read-back, so the result is not "
                "checked. Connect it again and restore once more.";
    return r;
  }
  const Plan left = MakePlan(p, image, code_page);
  if (left.Empty()) {
    r.outcome = Outcome::kDone;
    r.message = r.total == 0 ? "The hub already holds the profile's settings; nothing was written."
                             : "Restored: " + std::to_string(plan.changes.size()) +
                                   " settings written and read back equal.";
    return r;
  }
  r.outcome = Outcome::kDifferences;
  // These lines show what the hub holds now, then what the profile wants.
  r.differences = left.changes;
  r.message = "Written, but the hub reads back " + std::to_string(left.changes.size()) +
              (left.changes.size() == 1 ? " setting" : " settings") + " different from the profile.";
  return r;
}

}  // namespace profile
