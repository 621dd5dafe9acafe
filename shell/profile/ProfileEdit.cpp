/*
 * Works on a profile away from the hub, moving between its image, its header and its JSON form.
 * HubImage folds the header's owner data back into the image, and WithSettings goes the other way
 * under a kept header. Edit sends the profile through ToJson, replaces values in the document, and
 * has Parse and then the page rules judge the result. Only an edit that passes both is compared
 * with the original and returned.
 */
#include "shell/profile/ProfileEdit.h"

#include <cstdio>
#include <cstring>

#include "lights/rules/AnsiCodec.h"
#include "shell/profile/PageRules.h"
#include "shell/profile/ProfileValues.h"

#ifndef KELVANE_STUDIO_VERSION
// ProfileFile.cpp has the same fallback and stamps headers too, so a build must define the version
// for both files.
#define KELVANE_STUDIO_VERSION "0"
#endif

namespace profile {

namespace {

constexpr std::string_view kSettingsPrefix = "settings.";

void PutText(SKelvane_Flash& image, std::size_t offset, const std::string& text, int code_page) {
  const auto field = ansi::EncodeNameField(text, code_page);
  std::memcpy(image.bytes() + offset, field.data(), img::kTextLength);
}

}  // namespace

const Key* FindKey(std::string_view path) {
  // The prefix is removed once at most; the rest must equal a table path exactly.
  if (path.substr(0, kSettingsPrefix.size()) == kSettingsPrefix) path.remove_prefix(kSettingsPrefix.size());
  for (const Key& k : Keys())
    if (k.Path() == path) return &k;
  return nullptr;
}

SKelvane_Flash HubImage(const Profile& p, int code_page) {
  SKelvane_Flash image = p.image;
  const Owner& o = p.header.owner;
  PutText(image, img::kUserName, o.user_name, code_page);
  PutText(image, img::kDistributorName, o.distributor, code_page);
  unsigned year = 0, month = 0, day = 0;
  // The bytes are written only if all three numbers parse; otherwise the image keeps its own. %u
  // accepts a minus sign and wraps, which the range tests catch. "2019-03-07" stores 2019 as 16
  // bits, then 3 and 7.
  if (std::sscanf(o.factory_date.c_str(), "%4u-%2u-%2u", &year, &month, &day) == 3 && year <= 0xFFFF &&
      month <= 255 && day <= 255) {
    image.set_u16(img::kFactoryDate, static_cast<uint16_t>(year));
    image.at(img::kFactoryDate + 2) = static_cast<uint8_t>(month);
    image.at(img::kFactoryDate + 3) = static_cast<uint8_t>(day);
  }
  image.at(img::kCar) = static_cast<uint8_t>(o.car);
  return image;
}

Profile FactoryProfile() {
  SKelvane_Flash fresh;  // the start values: zeros, both brightnesses 255
  // Clears the bytes in front of the car byte only, so the start values behind it survive.
  std::memset(fresh.bytes(), 0, img::kCar);
  return FromImage(fresh, 0x0300, NowUtc(), ansi::AnsiCodePage());
}

Profile WithSettings(const Profile& original, const SKelvane_Flash& image, int code_page,
                     std::vector<std::string>* notes) {
  Profile p = FromImage(image, original.header.firmware_release, NowUtc(), code_page, notes);
  // Taken out first, because the next assignment overwrites the whole header, new time included.
  const std::string saved_at = p.header.saved_at;
  p.header = original.header;
  p.header.saved_at = saved_at;
  p.header.studio_version = KELVANE_STUDIO_VERSION;
  return p;
}

std::vector<std::string> ChangedKeys(const SKelvane_Flash& a, const SKelvane_Flash& b) {
  std::vector<std::string> changed;
  for (const Key& k : Keys())
    if (!Same(k, a, b)) changed.push_back(k.Path());
  return changed;
}

std::string ValueText(const Key& key, const SKelvane_Flash& image, int code_page) {
  const Json v = ToValue(key, image, code_page);
  if (v.is_string()) return v.get<std::string>();
  // With replace, invalid UTF-8 becomes a replacement character instead of making dump throw.
  return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

EditResult Edit(const Profile& p, const std::vector<std::string>& assignments, int code_page) {
  EditResult r;
  Json doc = Json::parse(ToJson(p, code_page));
  Json& settings = doc["settings"];
  for (const std::string& a : assignments) {
    // Only the first '=' splits, so a value may contain more of them: "a=b=c" gives key "a" and
    // text "b=c".
    const auto eq = a.find('=');
    if (eq == std::string::npos || eq == 0) {
      r.errors.push_back(a + ": not KEY=VALUE");
      continue;
    }
    const std::string path = a.substr(0, eq), text = a.substr(eq + 1);
    const Key* key = FindKey(path);
    if (!key) {
      r.errors.push_back("settings." + path + ": unknown key");
      continue;
    }
    Json& holder = key->group.empty() ? settings : settings[key->group];
    Json& slot = holder[key->name];
    Json value;
    // ToJson wrote every key, so the value already in the slot tells whether the key takes text.
    if (slot.is_string()) {
      // Text as it is; a JSON string ("\"AN1\"") is taken as the text it holds.
      value = text;
      if (!text.empty() && text.front() == '"') {
        const Json parsed = Json::parse(text, nullptr, false);
        if (parsed.is_string()) value = parsed;
      }
    } else {
      value = Json::parse(text, nullptr, false);
      if (value.is_discarded()) value = text;  // the loader says what it must be
    }
    slot = std::move(value);
  }
  // Bad assignments do not stop the loop, so their errors and the loader's are reported together.
  LoadResult loaded = Parse(doc.dump(), code_page);
  r.errors.insert(r.errors.end(), loaded.errors.begin(), loaded.errors.end());
  // Must come before loaded.profile is used: Parse fills it only when it has no errors.
  if (!r.errors.empty()) return r;
  // A new value a page would correct is refused with the correction; what the file held stays.
  const Ruling ruled = ApplyPageRules(*loaded.profile, &p.image, code_page);
  // keys and corrections run in parallel: entry i of one belongs to entry i of the other.
  for (std::size_t i = 0; i < ruled.corrections.size(); ++i)
    r.errors.push_back(ruled.keys[i] + ": a page would correct it: " + ruled.corrections[i]);
  if (!r.errors.empty()) return r;
  for (const Key& k : Keys()) {
    // A knob's channel byte may stay while its mode, and so its meaning, changes.
    const std::string was = ValueText(k, p.image, code_page), now = ValueText(k, loaded.profile->image, code_page);
    if (Same(k, p.image, loaded.profile->image) && was == now) continue;
    if (k.kind == Kind::kRpmMap) {
      int cells = 0;
      // A cell is four bytes and counts once, however many of them differ.
      for (std::size_t c = 0; c < img::kRpmMapSize; c += 4)
        cells += std::memcmp(p.image.bytes() + k.offset + c, loaded.profile->image.bytes() + k.offset + c, 4) != 0;
      r.changes.push_back(k.Path() + ": " + std::to_string(cells) + (cells == 1 ? " cell" : " cells") + " changed");
      continue;
    }
    r.changes.push_back(k.Path() + ": " + was + " → " + now);
  }
  // Moved last, since the comparison above still reads it; a refused edit therefore returns no
  // profile.
  r.profile = std::move(loaded.profile);
  return r;
}

}  // namespace profile
