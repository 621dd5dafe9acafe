// --simulate --profile FILE [--save]: a rehearsal on the simulated hub that
// holds a profile, written back after the command so that the next call
// carries on from it.
#include <cstdio>

#include "CliCommands.h"
#include "device/CKelvane.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/profile/ProfileEdit.h"

namespace cli {

int SimulatedProfile::Load(const std::string& path, sim::SimHub& hub) {
  profile::LoadResult r = profile::LoadFile(path, ansi::AnsiCodePage());
  if (!r.profile) {
    std::fprintf(stderr, "kelvane-cli: %s is refused:\n", path.c_str());
    for (const std::string& e : r.errors) std::fprintf(stderr, "  %s\n", e.c_str());
    return kBadProfile;
  }
  path_ = path;
  loaded_ = std::move(r.profile);
  hub.SetConfiguration(profile::HubImage(*loaded_, ansi::AnsiCodePage()));
  // The hub the file came from, as far as the file knows it: its serial number too.
  if (!loaded_->header.hub_serial.empty()) hub.SetIdentity(sim::kHubPath, loaded_->header.hub_serial);
  return kOk;
}

int SimulatedProfile::Save(sim::SimHub& hub) {
  if (!loaded_) return kOk;
  // Writes handed to the link reach the hub before its settings are taken.
  kelvane.FlushWrites(3000);
  const int code_page = ansi::AnsiCodePage();
  const profile::Profile now = profile::WithSettings(*loaded_, hub.Configuration(), code_page);
  const auto changed = profile::ChangedKeys(loaded_->image, now.image);
  if (changed.empty()) {
    std::fprintf(stderr, "kelvane-cli: %s is unchanged.\n", path_.c_str());
    return kOk;
  }
  std::string error;
  if (!profile::SaveFile(path_, profile::ToJson(now, code_page), &error)) {
    std::fprintf(stderr, "kelvane-cli: %s\n", error.c_str());
    return kBadProfile;
  }
  std::fprintf(stderr, "kelvane-cli: saved the simulated hub's settings to %s (%zu %s changed).\n", path_.c_str(),
               changed.size(), changed.size() == 1 ? "setting" : "settings");
  return kOk;
}

}  // namespace cli
