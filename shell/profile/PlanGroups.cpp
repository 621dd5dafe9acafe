/*
 * Sorts every setting key into one of seven groups and turns a list of group names into the keys a
 * partial restore writes. The key's kind alone decides its group, so the groups never overlap and
 * together cover the whole key table. ChooseGroups resolves names to a key set, and Chosen then
 * overlays those keys' bytes on the hub's image.
 */
#include "shell/profile/PlanGroups.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "device/SKelvane_Flash.h"

namespace profile {

namespace {

// InfoOf indexes this table by the enum's value, so the rows must stay in the order of Group.
constexpr std::array<GroupInfo, 7> kGroups = {{
    {Group::kInputs, "inputs", "Inputs and their LEDs"},
    {Group::kBrightness, "brightness", "Brightness"},
    {Group::kLock, "power-up-lock", "Power-up lock"},
    {Group::kCan, "can", "CAN and MoTeC"},
    {Group::kRpmMap, "rpm-map", "RPM map"},
    {Group::kRpmSteps, "rpm-steps", "RPM steps and shift level"},
    {Group::kNames, "names", "Names"},
}};

std::string Trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // For "  can " first is 2 and the last kept character is at 4, so the length is 4 - 2 + 1 = 3.
  return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

}  // namespace

std::span<const GroupInfo> Groups() { return kGroups; }

const GroupInfo& InfoOf(Group g) { return kGroups[static_cast<std::size_t>(g)]; }

Group GroupOf(settings::KeyId id) {
  using settings::Kind;
  switch (settings::KeyOf(id).kind) {
    case Kind::kBrightness: return Group::kBrightness;
    case Kind::kLockState: return Group::kLock;
    case Kind::kCanRate:
    case Kind::kProtocolMode:
    case Kind::kCanId: return Group::kCan;
    case Kind::kRpmMap: return Group::kRpmMap;
    case Kind::kRpmSteps:
    case Kind::kShiftLevel: return Group::kRpmSteps;
    case Kind::kName: return Group::kNames;
    // A new kind lands here silently unless it gets its own case.
    default: return Group::kInputs;  // channels, modes, effects, colours
  }
}

settings::KeySet KeysOf(Group g) {
  settings::KeySet keys;
  for (settings::KeyId id = 0; id < settings::Keys().size(); ++id)
    if (GroupOf(id) == g) keys.Add(id);
  return keys;
}

std::optional<Group> GroupNamed(std::string_view name) {
  for (const GroupInfo& g : kGroups)
    if (name == g.name) return g.group;
  return std::nullopt;
}

std::string GroupNames() {
  std::string out;
  for (const GroupInfo& g : kGroups) out += (out.empty() ? "" : ", ") + std::string(g.name);
  return out;
}

std::optional<settings::KeySet> ChooseGroups(const std::string& list, bool except, std::string* error) {
  settings::KeySet named;
  std::size_t start = 0;
  bool any = false;
  while (start <= list.size()) {
    // The last name has no comma after it, so npos is clamped to the size. For "can,names" comma
    // is 3, then 9; start becomes 10 and the loop ends.
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string name = Trimmed(std::string_view(list).substr(start, comma - start));
    start = comma + 1;
    if (name.empty()) continue;
    const auto g = GroupNamed(name);
    if (!g) {
      if (error) *error = "unknown group \"" + name + "\"; the groups are " + GroupNames();
      return std::nullopt;
    }
    named |= KeysOf(*g);
    any = true;
  }
  // Blank items are skipped, so " , " gets this far with no name at all.
  if (!any) {
    if (error) *error = "no group named; the groups are " + GroupNames();
    return std::nullopt;
  }
  if (!except) return named;
  settings::KeySet rest;
  for (settings::KeyId id = 0; id < settings::Keys().size(); ++id)
    if (!named.Has(id)) rest.Add(id);
  return rest;
}

Profile Chosen(const Profile& p, const SKelvane_Flash& hub, const settings::KeySet& keys) {
  if (keys == settings::KeySet::All()) return p;
  Profile out = p;
  // Bytes that belong to no key also come from the hub here.
  out.image = hub;
  keys.ForEach([&](settings::KeyId id) {
    const settings::Key& k = settings::KeyOf(id);
    std::memcpy(out.image.bytes() + k.offset, p.image.bytes() + k.offset, k.width);
  });
  return out;
}

}  // namespace profile
