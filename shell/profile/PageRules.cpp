/*
 * Applies the pages' correction rules to a copy of a profile and records in words what changed. A
 * Rules object serves one call: it first corrects positions in the function lists and the CAN
 * rate, then goes through the keys and treats them by kind. Before a value is corrected, Held
 * compares the bytes as written in the file with the hub's and leaves equal ones alone. Say
 * collects the corrections, while a doubtful CAN ID only gives a warning.
 */
#include "shell/profile/PageRules.h"

#include <array>
#include <cstring>
#include <optional>

#include "editor/rules/CanId.h"
#include "editor/rules/FunctionLists.h"
#include "lights/rules/AnsiCodec.h"
#include "lights/rules/RpmRules.h"
#include "shell/profile/ProfileKeys.h"
#include "shell/profile/ProfileValues.h"

namespace profile {

namespace {

constexpr const char* kArrow = " → ";
constexpr const char* kDash = " — ";

// Every byte the function lists' range rule checks, as the panels check them.
std::vector<functions::RangeCheck> ListChecks() {
  std::vector<functions::RangeCheck> all = functions::PaddleChecks();
  auto add = [&all](const std::vector<functions::RangeCheck>& more) { all.insert(all.end(), more.begin(), more.end()); };
  for (int r = 0; r < 6; ++r) add(functions::ButtonChecks(r));
  for (int t = 0; t < 2; ++t) add(functions::ToggleChecks(t));
  for (int k = 0; k < 2; ++k) add(functions::KnobChecks(k));
  for (int j = 0; j < 4; ++j) add(functions::TriggerLedChecks(j));
  return all;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Why the names page stores a name otherwise than it is written.
std::string NameRule(const std::string& text, int code_page) {
  const ansi::NameLoss loss = ansi::LossOf(text, code_page);
  std::string why;
  // Both losses can apply to one name and are then joined by "; ". With code page 1252, a name
  // containing Ж gives "code page 1252 cannot hold Ж".
  if (!loss.unencodable.empty()) {
    why = "code page " + std::to_string(code_page) + " cannot hold";
    for (const std::string& c : loss.unencodable) why += " " + c;
  }
  if (!loss.cut.empty())
    why += (why.empty() ? "" : "; ") + std::string("the hub keeps ") + std::to_string(ansi::kMaxNameBytes) +
           " bytes of a name";
  return why.empty() ? "stored as the names page stores it" : why;
}

class Rules {
 public:
  // The profile is copied twice in part: r_ takes the corrections, while written_ keeps the image
  // as the file has it.
  Rules(const Profile& p, const SKelvane_Flash* hub, int code_page)
      : written_(p.image), hub_(hub), code_page_(code_page), r_{p, {}, {}, {}, {}} {}

  Ruling Apply() {
    // Keys that are only positions in a list are dealt with here, which is why the switch below
    // passes over the remaining kinds.
    Lists();
    for (settings::KeyId id = 0; id < Keys().size(); ++id) {
      const Key& k = Keys()[id];
      switch (k.kind) {
        case Kind::kBrightness:
        case Kind::kShiftLevel:
        case Kind::kColor: Shown(k, RuleOf(k.kind)); break;
        case Kind::kRpmMap: Map(k); break;
        case Kind::kRpmSteps: Steps(k); break;
        case Kind::kName: Name(id, k); break;
        case Kind::kCanId:
          // The ID itself is left as written; the user only gets a warning, and none when the hub
          // already holds it.
          if (!Held(k.offset, k.width))
            if (const std::string w = can::IdWarning(image().u16(k.offset)); !w.empty())
              r_.warnings.push_back(Label(k) + " " + Describe(k, image(), code_page_) + kDash + w);
          break;
        default: break;
      }
    }
    // Moves the result out of the member, so Apply can run only once on an object.
    return std::move(r_);
  }

 private:
  SKelvane_Flash& image() { return r_.profile.image; }

  // The hub holds these bytes as the file writes them.
  bool Held(std::size_t at, std::size_t n) const {
    // Without a hub nothing counts as held and the rules apply everywhere. The comparison uses
    // written_, so corrections already made cannot influence it.
    return hub_ && std::memcmp(written_.bytes() + at, hub_->bytes() + at, n) == 0;
  }

  void Say(const Key& k, const std::string& what, const std::string& from, const std::string& to,
           const std::string& rule) {
    // The three lists grow together, so the same index in corrections, keys and details means the
    // same correction.
    r_.corrections.push_back(what + " " + from + kArrow + to + kDash + rule);
    r_.keys.push_back("settings." + k.Path());
    // The id is worked out from the address, so `k` must refer to an element of Keys() and not to
    // a copy.
    r_.details.push_back({static_cast<std::size_t>(&k - Keys().data()), what, from, to, rule});
  }

  static const char* RuleOf(Kind kind) {
    switch (kind) {
      case Kind::kBrightness: return "the brightness slider runs from 50 to 255";
      case Kind::kShiftLevel: return "the shift indicator's highest level is 10";
      // Also the answer for kColor, which Shown and Map both ask for.
      default: return "hue runs from 0 to 360, saturation and value from 0 to 100";
    }
  }

  // The range rule of the function lists and the CAN bit rate's: a position
  // beyond its list becomes the list's last.
  void Lists() {
    for (const functions::RangeCheck& c : ListChecks()) {
      if (Held(c.offset, 1)) continue;
      const auto id = settings::KeyAt(c.offset);
      // A byte that belongs to no key is left unchanged, as there would be no label to report it
      // under.
      if (!id) continue;
      const Key& k = settings::KeyOf(*id);
      // The wording has to be taken before the rule overwrites the byte.
      const std::string from = Describe(k, image(), code_page_);
      // Passing one check at a time ties a change to its own key; an empty result means the byte
      // was within its list.
      if (functions::ApplyRangeRule(image().bytes(), std::span(&c, 1)).empty()) continue;
      Say(k, Label(k), from, Describe(k, image(), code_page_), "a position beyond the list is its last entry");
    }
    if (Held(img::kCanRate, 1)) return;
    const auto id = settings::KeyAt(img::kCanRate);
    if (!id) return;
    const Key& k = settings::KeyOf(*id);
    const std::string from = Describe(k, image(), code_page_);
    const uint8_t before = image().at(img::kCanRate);
    if (functions::CorrectCanRate(image().bytes()) != before)
      Say(k, Label(k), from, Describe(k, image(), code_page_), "a position beyond the list is its last entry");
  }

  // A value the page shows corrected when it reads it.
  void Shown(const Key& k, const char* rule) {
    if (Held(k.offset, k.width)) return;
    const std::string from = Describe(k, image(), code_page_);
    if (Normalise(k, image(), code_page_)) Say(k, Label(k), from, Describe(k, image(), code_page_), rule);
  }

  void Map(const Key& k) {
    // Normalise works on the whole map, so it runs on a copy, from which only the cells that the
    // hub does not already hold are taken over.
    SKelvane_Flash shown = image();
    if (!Normalise(k, shown, code_page_)) return;
    for (int y = 0; y < rpm::kRows; ++y)
      for (int x = 0; x < rpm::kColumns; ++x) {
        const std::size_t at = img::RpmCellOffset(x, y);
        // A cell is four bytes: two for the hue, then one each for saturation and value.
        if (std::memcmp(shown.bytes() + at, image().bytes() + at, 4) == 0 || Held(at, 4)) continue;
        auto hsv = [](const SKelvane_Flash& im, std::size_t a) {
          return "H " + std::to_string(im.u16(a)) + " S " + std::to_string(im.at(a + 2)) + " V " +
                 std::to_string(im.at(a + 3));
        };
        const std::string from = hsv(image(), at);
        std::memcpy(image().bytes() + at, shown.bytes() + at, 4);
        Say(k, "RPM map row " + std::to_string(y + 1) + ", light " + std::to_string(x + 1) + ":", from,
            hsv(image(), at), RuleOf(Kind::kColor));
      }
  }

  // The steps fall from the top row down: each row is corrected as its box
  // is when it loses the focus, against the row above as corrected and the
  // row below as written (when that one still lies below the bound above).
  void Steps(const Key& k) {
    std::array<int, rpm::kSteps> v{};
    bool factory = true;
    for (int y = 0; y < rpm::kSteps; ++y) {
      v[static_cast<std::size_t>(y)] = image().u16(At(k, y));
      factory = factory && v[static_cast<std::size_t>(y)] == 0;
    }
    // All steps at 0 is the factory state and is kept, although equal steps do not fall.
    if (factory) return;
    for (int y = 0; y < rpm::kSteps; ++y) {
      const auto i = static_cast<std::size_t>(y);
      // A held step is not changed but stays in `v`, so it still bounds its neighbours.
      if (Held(At(k, y), 2)) continue;
      const std::optional<int> above = y > 0 ? std::optional<int>(v[i - 1]) : std::nullopt;
      const int upper = y > 0 ? v[i - 1] : rpm::kStepCeiling;
      std::optional<int> below;
      // The row below counts only if it leaves room for a value in between. Under an upper bound
      // of 7000, a 6998 below is used because 6999 still fits; a 6999 below is ignored and will be
      // corrected in its own turn unless held.
      if (y + 1 < rpm::kSteps && v[i + 1] < upper - 1) below = v[i + 1];
      const int corrected = rpm::CorrectStep(y, v[i], above, below);
      if (corrected == v[i]) continue;
      Say(k, "RPM step " + std::to_string(y + 1) + ":", std::to_string(v[i]), std::to_string(corrected),
          "steps fall from the top row down");
      // The next row takes its upper bound from here: if 7777 became 6999, the row below is
      // checked against 6999.
      v[i] = corrected;
      image().set_u16(At(k, y), static_cast<uint16_t>(corrected));
    }
  }

  // Steps are two bytes each, so step 3 (y = 2) lies 4 bytes after the key's offset.
  static std::size_t At(const Key& k, int y) { return k.offset + 2 * static_cast<std::size_t>(y); }

  void Name(settings::KeyId id, const Key& k) {
    const auto it = r_.profile.names_as_written.find(id);
    // The image already holds the stored form of the name, so this only reports the difference and
    // changes no bytes.
    if (it == r_.profile.names_as_written.end()) return;
    Say(k, Label(k), Quoted(it->second), Describe(k, image(), code_page_), NameRule(it->second, code_page_));
  }

  const SKelvane_Flash written_;
  // Not owned, may be null, and has to stay valid until Apply returns.
  const SKelvane_Flash* hub_;
  int code_page_;
  Ruling r_;
};

}  // namespace

Ruling ApplyPageRules(const Profile& p, const SKelvane_Flash* hub, int code_page) {
  // Apply still reads names_as_written to report the names, so the list may be cleared only
  // afterwards.
  Ruling r = Rules(p, hub, code_page).Apply();
  r.profile.names_as_written.clear();  // now the names as stored
  return r;
}

}  // namespace profile
