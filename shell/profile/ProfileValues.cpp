/*
 * Translates one setting at a time between the image's bytes, the file's JSON and the words shown
 * to the user, choosing the method by the key's kind. Two-way settings go through a pair of words,
 * channels and the CAN rate through a list in which the byte is the position, and the other kinds
 * have their own code. Normalise has to run before ToValue, which writes numbers and colours
 * without limiting them. FromValue is more lenient than the pages: it mostly asks only whether the
 * bytes can hold the value.
 */
#include "shell/profile/ProfileValues.h"

#include <algorithm>
#include <cstring>

#include "editor/rules/CanId.h"
#include "editor/rules/FunctionLists.h"
#include "lights/rules/AnsiCodec.h"
#include "lights/rules/RpmRules.h"
#include "shell/profile/RuleTexts.h"

namespace profile {

namespace {

// Brightness the sliders let the user set (the settings page's).
using settings::kMaxBrightness;
using settings::kMinBrightness;
// What a colour byte may hold.
constexpr int kMaxHue = 360;
constexpr int kMaxPercent = 100;

// A two-way choice: the file's word for 0 and for 1.
struct Choice {
  const char* zero;
  const char* one;
};
// Callers try this first and go on to their own switch when it is empty, so the kinds listed here
// need no case there.
std::optional<Choice> ChoiceOf(Kind kind) {
  switch (kind) {
    case Kind::kKnobMode: return Choice{"analog", "switch"};
    case Kind::kHold: return Choice{"press", "lock"};
    case Kind::kEffect: return Choice{"on", "flash"};
    case Kind::kLockState: return Choice{"keep", "reset"};
    case Kind::kProtocolMode: return Choice{"general", "motec"};
    default: return std::nullopt;
  }
}

// The list a channel key takes its texts from.
const std::vector<std::string>& ListOf(const Key& key, const SKelvane_Flash& image) {
  switch (key.kind) {
    case Kind::kOutputChannel: return OutputTexts();
    case Kind::kInputChannel: return InputTexts();
    case Kind::kCanRate: return CanRateTexts();
    case Kind::kKnobChannel:  // the mode byte follows the channel byte
      return image.at(key.offset + 1) == 0 ? KnobAnalogTexts() : KnobSwitchTexts();
    default: {
      // Static, so that the returned reference outlives the call.
      static const std::vector<std::string> none;
      return none;
    }
  }
}

// Quotes inside the text are not escaped: this is for messages, not for JSON.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A value from the file as a reason quotes it, cut short at a character's start.
std::string Shown(const Json& v) {
  constexpr std::size_t kMost = 60;
  // With the default handler dump throws on text that is not valid UTF-8; `replace` puts a
  // substitute character there, so a reason can still be given.
  std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (s.size() <= kMost) return s;
  // A byte of the form 10xxxxxx continues a UTF-8 character. Stepping back over such bytes leaves
  // out a character that straddles the limit: with a two-byte character at bytes 59 and 60, the
  // cut moves from 60 to 59.
  std::size_t cut = kMost;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut) + "…";
}

// Up to six entries are listed in full. A longer list gives its first three, an ellipsis and its
// last two: with 7 entries, i jumps from 3 to 5, so entries 4 and 5 are left out.
std::string ListRange(const std::vector<std::string>& list) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list.size() > 6 && i == 3) {
      out += ", …";
      i = list.size() - 2;
    }
    out += (i ? ", " : "") + Quoted(list[i]);
  }
  return out;
}

// "15": a list position written as its number, 0..255.
std::optional<std::size_t> Position(const std::string& s) {
  // Three digits at most keep the sum small, and the check after the loop refuses 256 to 999.
  // Signs and spaces are refused, while leading zeros pass: "007" is 7.
  if (s.empty() || s.size() > 3) return std::nullopt;
  std::size_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  if (v > 0xFF) return std::nullopt;
  return v;
}

uint8_t Clamp(uint8_t v, int lo, int hi) { return static_cast<uint8_t>(std::clamp<int>(v, lo, hi)); }

// The hue is 16 bits with the low byte first, so it is joined before it is limited. A hue of 400
// (bytes 0x90 0x01) becomes 360 (0x68 0x01). Returns whether one of the four bytes changed.
bool NormaliseColor(uint8_t* c) {
  const uint16_t h = static_cast<uint16_t>(c[0] | (c[1] << 8));
  const uint8_t before[4] = {c[0], c[1], c[2], c[3]};
  const uint16_t hh = std::min<uint16_t>(h, kMaxHue);
  c[0] = static_cast<uint8_t>(hh & 0xFF);
  c[1] = static_cast<uint8_t>(hh >> 8);
  c[2] = Clamp(c[2], 0, kMaxPercent);
  c[3] = Clamp(c[3], 0, kMaxPercent);
  return std::memcmp(before, c, 4) != 0;
}

Json ColorValue(const uint8_t* c) {
  Json j = Json::object();
  j["h"] = c[0] | (c[1] << 8);
  j["s"] = c[2];
  j["v"] = c[3];
  return j;
}

std::string DescribeColor(const uint8_t* c) {
  return "H " + std::to_string(c[0] | (c[1] << 8)) + " S " + std::to_string(c[2]) + " V " +
         std::to_string(c[3]);
}

// A whole number from lo to hi, or the reason it is not one.
std::optional<std::string> Whole(const Json& v, long long lo, long long hi, long long& out) {
  // JSON numbers written with a fraction or exponent, such as 50.0, are not integers here and are
  // refused. `out` may have been set even when a reason is returned, so use it only when there is
  // none.
  if (!v.is_number_integer()) return "must be a whole number from " + std::to_string(lo) + " to " +
                                     std::to_string(hi) + ", not " + Shown(v);
  // Compared as unsigned first, since a number above the signed maximum would turn negative if it
  // were read as long long. This needs a `lo` that is not negative, which holds for the callers
  // here.
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(hi) || u < static_cast<unsigned long long>(lo))
      return std::to_string(u) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
    out = static_cast<long long>(u);
    return std::nullopt;
  }
  out = v.get<long long>();
  if (out < lo || out > hi)
    return std::to_string(out) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
  return std::nullopt;
}

// A whole number the field's bytes hold (0..most), or the reason it is not
// one, which names the page's range lo..hi.
std::optional<std::string> Held(const Json& v, long long most, long long lo, long long hi, long long& out) {
  // The second call only words the refusal, and relies on lo..hi lying within 0..most so that it
  // fails as well. For a saturation (most 255, hi 100), 150 is accepted as it is, while 300 is
  // refused with "300 is outside 0..100".
  if (Whole(v, 0, most, out)) return Whole(v, lo, hi, out);
  return std::nullopt;
}

// {"h", "s", "v"} into 4 bytes; beyond the ranges only as far as the bytes hold.
std::optional<std::string> ReadColor(const Json& v, uint8_t* c) {
  if (!v.is_object()) return "must be a colour {\"h\": 0..360, \"s\": 0..100, \"v\": 0..100}";
  for (const auto& [k, _] : v.items())
    if (k != "h" && k != "s" && k != "v") return "unknown key " + Quoted(k) + " in a colour";
  // Collected in locals first, so a refused colour leaves its four bytes in the image as they
  // were.
  long long h = 0, s = 0, val = 0;
  struct Part {
    const char* name;
    long long most;
    long long hi;
    long long* out;
  };
  for (const Part& p : {Part{"h", 0xFFFF, kMaxHue, &h}, Part{"s", 0xFF, kMaxPercent, &s},
                        Part{"v", 0xFF, kMaxPercent, &val}}) {
    if (!v.contains(p.name)) return std::string("missing key \"") + p.name + "\" in a colour";
    if (auto why = Held(v[p.name], p.most, 0, p.hi, *p.out)) return std::string(p.name) + ": " + *why;
  }
  c[0] = static_cast<uint8_t>(h & 0xFF);
  c[1] = static_cast<uint8_t>(h >> 8);
  c[2] = static_cast<uint8_t>(s);
  c[3] = static_cast<uint8_t>(val);
  return std::nullopt;
}

}  // namespace

// Takes out a single space, and only when a digit follows. "OUT  1" with two spaces comes back
// unchanged, as does "INPUT", which begins with IN but has no number after it.
std::string ChannelSpelling(std::string_view text) {
  for (std::string_view word : {std::string_view("OUT"), std::string_view("IN"), std::string_view("AN")}) {
    if (text.substr(0, word.size()) != word) continue;
    std::string_view rest = text.substr(word.size());
    if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') return std::string(word) + std::string(rest);
  }
  return std::string(text);
}

std::string Label(const Key& k) { return k.owner.empty() ? k.what + ":" : k.owner + ": " + k.what; }

std::string NameBytes(const SKelvane_Flash& image, std::size_t offset) {
  const uint8_t* f = image.bytes() + offset;
  const auto* end = std::find(f, f + img::kTextLength, uint8_t{0});
  return std::string(reinterpret_cast<const char*>(f), static_cast<std::size_t>(end - f));
}

// Kinds wider than one byte return from their own case. The comparison at the end sees only the
// first byte, so a new wide kind must return its own result too.
bool Normalise(const Key& key, SKelvane_Flash& image, int code_page) {
  uint8_t& b = image.at(key.offset);
  const uint8_t before = b;
  switch (key.kind) {
    case Kind::kOutputChannel: b = std::min(b, functions::kLastOutput); break;
    case Kind::kInputChannel: b = std::min(b, functions::kLastInput); break;
    case Kind::kKnobChannel:
    case Kind::kKnobMode: b = std::min(b, functions::kLastKnob); break;
    case Kind::kHold:
    case Kind::kEffect: b = b != 0; break;  // any non-zero shows as "Lock" / "Flash"
    case Kind::kColor: return NormaliseColor(&b);
    case Kind::kBrightness: b = Clamp(b, kMinBrightness, kMaxBrightness); break;
    case Kind::kLockState: b = b != 0; break;     // the lock panel starts at "reset"
    case Kind::kCanRate: b = std::min(b, functions::kLastCanRate); break;
    case Kind::kProtocolMode: b = b == 1; break;  // the mode box starts at "general"
    case Kind::kCanId:
    case Kind::kRpmSteps: return false;  // every u16 is shown and stored back as it is
    case Kind::kRpmMap: {
      bool changed = false;
      // NormaliseColor stands left of the ||, so it runs for each cell; the other way round, the
      // cells after the first changed one would be skipped.
      for (int cell = 0; cell < rpm::kCells; ++cell) changed = NormaliseColor(&b + 4 * cell) || changed;
      return changed;
    }
    case Kind::kShiftLevel: b = rpm::ShownLevel(b); break;
    case Kind::kName: {
      // The field is decoded and encoded again. Only the text up to the first zero decides the
      // result, so a change in the bytes behind it is not reported.
      const std::string before_text = NameBytes(image, key.offset);
      const std::string text = ansi::DecodeNameField(&b, code_page);
      const ansi::NameField field = ansi::EncodeNameField(text, code_page);
      std::copy(field.begin(), field.end(), &b);
      return NameBytes(image, key.offset) != before_text;
    }
  }
  return b != before;
}

Json ToValue(const Key& key, const SKelvane_Flash& image, int code_page) {
  const uint8_t* p = image.bytes() + key.offset;
  if (auto choice = ChoiceOf(key.kind)) return p[0] ? choice->one : choice->zero;
  switch (key.kind) {
    case Kind::kOutputChannel:
    case Kind::kInputChannel:
    case Kind::kKnobChannel:
    case Kind::kCanRate: {
      const auto& list = ListOf(key, image);
      // A byte beyond the list is written as its number in text, the form FromValue reads back
      // through Position. With a list of 13 entries, byte 15 becomes "15".
      return p[0] < list.size() ? list[p[0]] : std::to_string(p[0]);
    }
    case Kind::kColor: return ColorValue(p);
    case Kind::kBrightness:
    case Kind::kShiftLevel: return p[0];
    case Kind::kCanId: return image.u16(key.offset);
    case Kind::kRpmMap: {
      Json rows = Json::array();
      for (int y = 0; y < rpm::kRows; ++y) {
        Json row = Json::array();
        // RpmCellOffset gives an offset in the whole image, so key.offset is not added. FromValue
        // goes through rows and columns in the same way, which keeps the file's layout and the
        // bytes in step.
        for (int x = 0; x < rpm::kColumns; ++x) row.push_back(ColorValue(image.bytes() + img::RpmCellOffset(x, y)));
        rows.push_back(std::move(row));
      }
      return rows;
    }
    case Kind::kRpmSteps: {
      Json steps = Json::array();
      for (int y = 0; y < rpm::kSteps; ++y) steps.push_back(image.u16(key.offset + 2 * static_cast<std::size_t>(y)));
      return steps;
    }
    case Kind::kName: return ansi::DecodeNameField(p, code_page);
    default: return nullptr;
  }
}

// An empty result means the value was stored. The map and the steps are stored as they are read,
// so a refusal in a later row leaves the earlier rows in the image; an image that got a refusal is
// not fit for use.
std::optional<std::string> FromValue(const Key& key, const Json& value, SKelvane_Flash& image,
                                     int code_page, std::string* name_as_written) {
  uint8_t* p = image.bytes() + key.offset;
  if (auto choice = ChoiceOf(key.kind)) {
    const std::string words = Quoted(choice->zero) + " or " + Quoted(choice->one);
    if (!value.is_string()) return "must be " + words + ", not " + Shown(value);
    const auto& s = value.get_ref<const std::string&>();
    // The words must match exactly: "Lock" is refused where "lock" is meant.
    if (s != choice->zero && s != choice->one) return Quoted(s) + " is not " + words;
    p[0] = s == choice->one;
    return std::nullopt;
  }
  switch (key.kind) {
    case Kind::kOutputChannel:
    case Kind::kInputChannel:
    case Kind::kKnobChannel:
    case Kind::kCanRate: {
      const auto& list = ListOf(key, image);
      if (!value.is_string()) return "must be one of " + ListRange(list) + ", not " + Shown(value);
      const auto& s = value.get_ref<const std::string&>();
      const std::string spelt = ChannelSpelling(s);
      // Both sides are brought to the same spelling, so the space does not matter on either. The
      // first match gives the byte.
      const auto at = std::find_if(list.begin(), list.end(),
                                   [&](const std::string& entry) { return ChannelSpelling(entry) == spelt; });
      if (at != list.end()) {
        p[0] = static_cast<uint8_t>(at - list.begin());
        return std::nullopt;
      }
      // A position beyond the list, as a hub may hold it and a file writes it ("15").
      if (const auto position = Position(s); position && *position >= list.size()) {
        // Only numbers past the end of the list get here. With 13 entries "15" is stored, but "5",
        // unless it is itself an entry, is refused, because ToValue writes that position as its
        // text.
        p[0] = static_cast<uint8_t>(*position);
        return std::nullopt;
      }
      // Tells a channel that belongs to the other mode's list from an unknown one, so the reason
      // can point at output_mode.
      if (key.kind == Kind::kKnobChannel) {
        const bool analog = image.at(key.offset + 1) == 0;
        const auto& other = analog ? KnobSwitchTexts() : KnobAnalogTexts();
        if (std::find(other.begin(), other.end(), s) != other.end())
          return Quoted(s) + (analog ? " is a switch output, but output_mode is \"analog\""
                                     : " is an analog output, but output_mode is \"switch\"");
      }
      return Quoted(s) + " is not one of " + ListRange(list);
    }
    case Kind::kColor: return ReadColor(value, p);
    case Kind::kBrightness:
    case Kind::kShiftLevel: {
      long long v = 0;
      const bool light = key.kind == Kind::kBrightness;
      if (auto why = Held(value, 0xFF, light ? kMinBrightness : 0, light ? kMaxBrightness : rpm::kMaxLevel, v))
        return why;
      p[0] = static_cast<uint8_t>(v);
      return std::nullopt;
    }
    case Kind::kCanId: {
      long long v = 0;
      // The whole 16-bit range is taken without remark; the warning about unusual identifiers
      // comes from Listing.
      if (auto why = Whole(value, 0, 0xFFFF, v)) return why;
      image.set_u16(key.offset, static_cast<uint16_t>(v));
      return std::nullopt;
    }
    case Kind::kRpmMap: {
      if (!value.is_array() || value.size() != rpm::kRows)
        return "must be 10 rows of 9 colours, the highest RPM step first";
      for (int y = 0; y < rpm::kRows; ++y) {
        const Json& row = value[static_cast<std::size_t>(y)];
        // Rows and lights count from 1 in reasons, from 0 in the code.
        const std::string where = "row " + std::to_string(y + 1);
        if (!row.is_array() || row.size() != rpm::kColumns) return where + ": must be 9 colours";
        for (int x = 0; x < rpm::kColumns; ++x)
          if (auto why = ReadColor(row[static_cast<std::size_t>(x)], image.bytes() + img::RpmCellOffset(x, y)))
            return where + ", light " + std::to_string(x + 1) + ": " + *why;
      }
      return std::nullopt;
    }
    case Kind::kRpmSteps: {
      if (!value.is_array() || value.size() != rpm::kSteps)
        return "must be 10 numbers, the highest RPM step first";
      for (int y = 0; y < rpm::kSteps; ++y) {
        long long v = 0;
        if (auto why = Whole(value[static_cast<std::size_t>(y)], 0, 0xFFFF, v))
          return "row " + std::to_string(y + 1) + ": " + *why;
        image.set_u16(key.offset + 2 * static_cast<std::size_t>(y), static_cast<uint16_t>(v));
      }
      return std::nullopt;
    }
    case Kind::kName: {
      if (!value.is_string()) return "must be text, not " + Shown(value);
      const auto& s = value.get_ref<const std::string&>();
      if (s.find('\0') != std::string::npos) return "holds a zero character, which would end the name";
      // Encoding and decoding again shows whether the code page can hold the text: a character it
      // lacks does not come back the same.
      const std::string bytes = ansi::Encode(s, code_page);
      if (name_as_written) {
        // With this pointer a name is not refused for its length or its characters. It is cleared
        // first, so empty afterwards means the hub can hold the name exactly; otherwise it keeps
        // the file's text and the image gets the shortened or altered form.
        name_as_written->clear();
        if (ansi::Decode(bytes, code_page) != s || bytes.size() > ansi::kMaxNameBytes) *name_as_written = s;
        const ansi::NameField field = ansi::EncodeNameField(s, code_page);
        std::copy(field.begin(), field.end(), p);
        return std::nullopt;
      }
      if (ansi::Decode(bytes, code_page) != s)
        return Quoted(s) + " holds characters code page " + std::to_string(code_page) +
               " cannot store";
      // The limit counts bytes in the code page, not characters, so a character that takes two
      // bytes counts twice.
      if (bytes.size() > ansi::kMaxNameBytes)
        return Quoted(s) + " is too long: " + std::to_string(bytes.size()) + " bytes in code page " +
               std::to_string(code_page) + ", the hub holds " + std::to_string(ansi::kMaxNameBytes);
      const ansi::NameField field = ansi::EncodeNameField(s, code_page);
      std::copy(field.begin(), field.end(), p);
      return std::nullopt;
    }
    default: return "cannot be read";
  }
}

// Bytes behind a name's first zero are ignored, so leftovers there do not show up as a change. The
// other kinds compare their full width.
bool Same(const Key& key, const SKelvane_Flash& a, const SKelvane_Flash& b) {
  if (key.kind == Kind::kName) return NameBytes(a, key.offset) == NameBytes(b, key.offset);
  return std::memcmp(a.bytes() + key.offset, b.bytes() + key.offset, key.width) == 0;
}

std::string Describe(const Key& key, const SKelvane_Flash& image, int code_page) {
  const uint8_t* p = image.bytes() + key.offset;
  if (auto choice = ChoiceOf(key.kind)) {
    // A byte above 1 is shown as its number. Same compares raw bytes, so 2 and 1 differ, and with
    // words alone a plan would read "flash → flash".
    if (p[0] <= 1) return p[0] ? choice->one : choice->zero;
    return std::to_string(p[0]);
  }
  switch (key.kind) {
    case Kind::kOutputChannel:
    case Kind::kInputChannel:
    case Kind::kKnobChannel:
    case Kind::kCanRate: {
      const auto& list = ListOf(key, image);
      if (p[0] < list.size()) return list[p[0]];
      return std::to_string(p[0]) + " (not in the list)";
    }
    case Kind::kColor: return DescribeColor(p);
    case Kind::kBrightness: return std::to_string(p[0]);
    case Kind::kShiftLevel: return p[0] == 0 ? "off" : "level " + std::to_string(p[0]);
    case Kind::kCanId: return can::IdText(image.u16(key.offset));
    case Kind::kName: return Quoted(ansi::DecodeNameField(p, code_page));
    default: return {};
  }
}

}  // namespace profile
