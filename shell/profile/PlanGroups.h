// The settings of a restore in groups, page by page: what the studio's plan
// shows under one check box and what `kelvane-cli restore --only/--except`
// names. Restoring some groups only writes the profile's values of those
// keys; every other setting stays as the hub holds it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "editor/rules/SettingKeys.h"
#include "shell/profile/ProfileFile.h"

struct SKelvane_Flash;

namespace profile {

enum class Group {
  kInputs,      // channels, modes and effects of every input, and their LEDs' colours
  kBrightness,  // LED and button brightness
  kLock,        // the power-up lock state
  kCan,         // CAN bit rate, protocol mode, MoTeC CAN ID
  kRpmMap,      // the RPM lights' colours
  kRpmSteps,    // the RPM steps and the shift indicator
  kNames,       // the channel names
};

struct GroupInfo {
  Group group;
  const char* name;   // on the command line: "rpm-map"
  const char* words;  // in a plan: "RPM map"
};

// Every group, in the table's order.
std::span<const GroupInfo> Groups();
const GroupInfo& InfoOf(Group g);
Group GroupOf(settings::KeyId id);
settings::KeySet KeysOf(Group g);
std::optional<Group> GroupNamed(std::string_view name);
// "inputs, brightness, power-up-lock, can, rpm-map, rpm-steps, names".
std::string GroupNames();

// The keys that --only (or, with `except`, every key but those of) a list
// of group names such as "rpm-map,names" gives; nothing, with the reason
// naming every group, when a name is unknown or the list is empty.
std::optional<settings::KeySet> ChooseGroups(const std::string& list, bool except, std::string* error);

// What restoring only `keys` of `p` onto `hub` means: the profile with the
// hub's bytes in every other key, so that its plan writes exactly those keys
// and its read-back checks them. With every key chosen it is `p` itself.
Profile Chosen(const Profile& p, const SKelvane_Flash& hub, const settings::KeySet& keys);

}  // namespace profile
