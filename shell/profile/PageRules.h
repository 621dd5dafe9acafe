// The rules the pages apply when a setting is edited, applied to a loaded
// profile before it is restored: a value a page would correct is corrected
// here by the page's own rule and said in words, so that nothing is written
// until the user has agreed to it.
//
// What the hub already holds is never corrected: a value (an RPM step, a
// colour cell) equal to the hub's is kept as it is, so that a profile
// exported from a hub restores onto that hub unchanged. The factory's RPM
// steps (all ten 0) are kept too.
#pragma once

#include <string>
#include <vector>

#include "device/SKelvane_Flash.h"
#include "shell/profile/ProfileFile.h"

namespace profile {

// One value corrected: "RPM step 3:" "7777" → "6999", "steps fall from the top row down".
struct Correction {
  std::size_t key = 0;  // its KeyId
  std::string label, from, to, rule;
};

struct Ruling {
  Profile profile;                       // with every correction made
  std::vector<std::string> corrections;  // "RPM step 3: 7777 → 6999 — steps fall from the top row down"
  std::vector<std::string> keys;         // the key of each correction: "settings.rpm_steps"
  std::vector<Correction> details;       // each correction in its parts
  std::vector<std::string> warnings;     // kept as written, but worth a look (a CAN ID beyond 11 bits)
};

// `hub`: the image the profile is to be restored onto; null without a hub.
Ruling ApplyPageRules(const Profile& p, const SKelvane_Flash* hub, int code_page);

}  // namespace profile
