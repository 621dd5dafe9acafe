// Comparing a profile with a hub and bringing the hub to it: the plan names
// every setting that differs and the write commands that carry them; the
// restore sends only those, then reads the whole configuration back and
// checks it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "device/SKelvane_Flash.h"
#include "editor/rules/HubSettings.h"
#include "shell/profile/ProfileFile.h"
#include "shell/profile/ProfileKeys.h"

class CKelvane;

namespace profile {

// One write command of a plan and the image bytes it carries.
using Write = settings::Write;

struct Plan {
  std::vector<std::string> changes;  // "Push button 3: output channel OUT 2 → OUT 5"
  std::vector<settings::KeyId> keys; // the key of each change (the RPM steps' lines: one key)
  std::vector<Write> writes;         // in the order they are sent
  bool Empty() const { return changes.empty(); }
};

// What differs between the profile and the hub's image, by name, and the
// writes that carry it. The owner block and the car byte are never in it.
Plan MakePlan(const Profile& p, const SKelvane_Flash& hub, int code_page);

// Every setting of an image in words, one line each, in the table's order:
// "Push button 1: output channel OUT 1", "RPM map row 1: 0/100/100 ...".
std::vector<std::string> Listing(const SKelvane_Flash& image, int code_page);

// Why a restore must not go ahead: the hub is not connected or runs other
// firmware than the studio's, or the profile came from other firmware and the
// user has not confirmed it. Nothing when it may.
std::optional<std::string> Refusal(const Profile& p, const CKelvane& link, bool other_firmware_confirmed);
// The profile was saved from a hub on other firmware than this one's.
bool OtherFirmware(const Profile& p, int hub_revision);
// When the profile was saved from another hub than this one (another serial
// number where both are known, or another user name), the sentence that says
// so: "saved from Car 7 (serial 0001A2); this hub is Car 12 (serial 0001B9)".
// Nothing when it is this hub's.
std::optional<std::string> OtherHub(const Profile& p, const std::string& hub_serial, const std::string& hub_user_name);

enum class Outcome {
  kDone,         // written and read back equal
  kDifferences,  // read back, but the hub holds other settings than the file
  kFailed,       // stopped: the hub went away or did not answer the read-back
  kRefused,      // nothing sent (see Refusal)
};

struct RestoreResult {
  Outcome outcome = Outcome::kFailed;
  std::size_t sent = 0;   // writes the hub took
  std::size_t total = 0;  // writes the plan holds
  std::vector<std::string> differences;  // what the read-back still shows different
  std::string message;                   // one plain sentence for the user
};

// Progress: writes sent of total; verifying once the read-back starts.
struct Progress {
  std::size_t sent = 0, total = 0;
  bool verifying = false;
};

// Sends the plan's writes (each carries the profile's bytes, set in the hub's
// settings just before it is sent) one by one, each waited for, then
// reads the whole configuration back into the image and compares. Stops at
// the first write the hub does not take and says how far it got; a second
// restore after reconnecting plans afresh and completes it. The caller keeps
// the poll loop off the link meanwhile.
RestoreResult Restore(settings::HubSettings& hub, const Profile& p, const Plan& plan, int code_page,
                      bool other_firmware_confirmed,
                      const std::function<void(const Progress&)>& progress = {});
// The same on the settings of `link`.
RestoreResult Restore(CKelvane& link, const Profile& p, const Plan& plan, int code_page,
                      bool other_firmware_confirmed,
                      const std::function<void(const Progress&)>& progress = {});

}  // namespace profile
