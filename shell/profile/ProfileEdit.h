// A profile edited without a hub: the image a hub holding it would have, the
// profile again from an edited image with its header kept, and settings
// changed by key with the loader's own rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/SKelvane_Flash.h"
#include "shell/profile/ProfileFile.h"
#include "shell/profile/ProfileKeys.h"

namespace profile {

// The key at "push_button_3.output_channel" ("settings." in front allowed), or null.
const Key* FindKey(std::string_view path);

// The configuration of a hub that holds the profile: its settings, with the
// owner block and car byte of its header.
SKelvane_Flash HubImage(const Profile& p, int code_page);

// A hub straight from the factory: every setting at its start value.
Profile FactoryProfile();

// `original` with its settings from `image` (as the studio shows them, see
// FromImage): the header keeps the owner block, the firmware release and
// whatever else identifies the hub; only the time of saving and the
// studio's version are new.
Profile WithSettings(const Profile& original, const SKelvane_Flash& image, int code_page,
                     std::vector<std::string>* notes = nullptr);

// Paths of the keys whose settings differ between two images, in table order.
std::vector<std::string> ChangedKeys(const SKelvane_Flash& a, const SKelvane_Flash& b);

// A key's value as `edit --get` prints it and KEY=VALUE takes it: text
// values bare, everything else as its JSON.
std::string ValueText(const Key& key, const SKelvane_Flash& image, int code_page);

// Settings changed by "KEY=VALUE" assignments, checked as the loader checks
// a file: the profile is written out with the new values and read back
// whole. A value of a text key is the text itself (or a JSON string); others
// are JSON. On refusal `errors` names each key; `changes` says what changed
// ("led_brightness: 200 → 120"), in table order.
struct EditResult {
  std::optional<Profile> profile;
  std::vector<std::string> errors;
  std::vector<std::string> changes;
};
EditResult Edit(const Profile& p, const std::vector<std::string>& assignments, int code_page);

}  // namespace profile
