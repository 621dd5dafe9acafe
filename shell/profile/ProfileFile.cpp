#include "shell/profile/ProfileFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <unordered_set>

#include "device/RegularFile.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/profile/ProfileKeys.h"
#include "shell/profile/ProfileValues.h"
#include "shell/profile/SystemFile.h"

#ifndef KELVANE_STUDIO_VERSION
#define KELVANE_STUDIO_VERSION "0"
#endif

namespace profile {

namespace {

const char* const kHeaderKeys[] = {"format", "format_version", "studio_version", "firmware_release",
                                   "saved_at", "owner", "settings"};
const char* const kOwnerKeys[] = {"user_name", "distributor", "factory_date", "car"};

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The member k of an object, or null when it has none (already reported as missing).
const Json& Get(const Json& object, const std::string& k) {
  static const Json none;
  const auto it = object.find(k);
  return it == object.end() ? none : *it;
}

// A key as a reason shows it: a long one cut at a character's start.
std::string ShownKey(const std::string& k) {
  constexpr std::size_t kMost = 60;
  if (k.size() <= kMost) return k;
  std::size_t cut = kMost;
  while (cut > 0 && (static_cast<unsigned char>(k[cut]) & 0xC0) == 0x80) --cut;
  return k.substr(0, cut) + "…";
}

// The members of an object by key, looked up in constant time: a file may
// hold many thousands of keys, and the object's own find looks at each.
class Members {
 public:
  explicit Members(const Json& object) {
    by_key_.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) by_key_.emplace(it.key(), &*it);
  }
  const Json& Get(const std::string& k) const {
    static const Json none;
    const auto it = by_key_.find(k);
    return it == by_key_.end() ? none : *it->second;
  }
  bool Has(const std::string& k) const { return by_key_.count(k) != 0; }

 private:
  std::unordered_map<std::string_view, const Json*> by_key_;
};

// Unknown and missing keys of an object, each as "<where>: ...".
void CheckKeys(const Json& object, const std::set<std::string>& expected, const std::string& where,
               std::vector<std::string>& errors) {
  const std::string prefix = where.empty() ? "" : where + ".";
  std::size_t known = 0;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (expected.count(it.key())) ++known;
    else errors.push_back(prefix + ShownKey(it.key()) + ": unknown key");
  }
  if (known == expected.size()) return;  // keys are unique, so every one is there
  const Members members(object);
  for (const std::string& k : expected)
    if (!members.Has(k)) errors.push_back(prefix + k + ": missing");
}

// Builds the document from the parser's events, as the library's own builder
// does, but refuses a key given twice in an object, names the key of a
// number too large for any type, and adds each member without looking for
// it first (the ordered object's insert is linear, so a file of many keys
// would take quadratic time).
class Builder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit Builder(Json& root) : root_(root) {}

  bool null() { return Value(nullptr); }
  bool boolean(bool v) { return Value(v); }
  bool number_integer(number_integer_t v) { return Value(v); }
  bool number_unsigned(number_unsigned_t v) { return Value(v); }
  bool number_float(number_float_t v, const string_t&) { return Value(v); }
  bool string(string_t& v) { return Value(std::move(v)); }
  bool binary(binary_t&) { return Value(nullptr); }  // not in JSON text
  bool start_object(std::size_t) { return Start(Json::object()); }
  bool key(string_t& k) {
    Open& o = open_.back();
    o.key = k;
    if (!o.keys.insert(k).second) {
      errors.push_back(Path() + ": the key is given twice");
      o.skip = true;
      return true;
    }
    o.skip = false;
    auto& members = static_cast<Json::object_t::Container&>(*o.json->get_ptr<Json::object_t*>());
    members.emplace_back(std::move(k), nullptr);
    next_ = &members.back().second;
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Start(Json::array()); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string& token, const Json::exception& e) {
    if (e.id == 406) {  // a number beyond every type: 1e309, 400 digits
      const std::string where = open_.empty() ? std::string("the file") : Path();
      errors.push_back(where + ": the number " + ShownKey(token) + " is out of range");
    } else {
      std::string what = e.what();
      const auto colon = what.find("] ");
      if (colon != std::string::npos) what = what.substr(colon + 2);
      errors.push_back("not a profile: the file is not JSON (" + what + ")");
    }
    failed = true;
    return false;
  }

  std::vector<std::string> errors;
  bool failed = false;

 private:
  struct Open {
    Json* json;
    std::unordered_set<std::string> keys;  // an object's keys so far
    std::string key;                       // its member being read
    std::size_t index;                     // an array's element being read
    bool skip = false;                     // the member is a repeated key
  };

  // A profile nests five deep (the RPM map's colours); far deeper is refused
  // before it costs memory.
  static constexpr std::size_t kMostDepth = 16;

  bool Start(Json v) {
    if (open_.size() >= kMostDepth) {
      errors.push_back("not a profile: the file nests values deeper than a profile does");
      failed = true;
      return false;
    }
    Json* j = Place(std::move(v));
    open_.push_back({j, {}, {}, 0});
    return true;
  }
  template <typename V>
  bool Value(V&& v) {
    Place(Json(std::forward<V>(v)));
    return true;
  }
  // Puts a value where the parser is: the root, the member just named, or
  // the next element of an array. A repeated key's value goes to a scratch.
  Json* Place(Json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Open& o = open_.back();
    if (o.json->is_array()) {
      o.json->get_ptr<Json::array_t*>()->push_back(std::move(v));
      ++o.index;
      return &o.json->get_ptr<Json::array_t*>()->back();
    }
    if (o.skip) {
      scratch_.push_back(std::make_unique<Json>(std::move(v)));
      return scratch_.back().get();
    }
    *next_ = std::move(v);
    return next_;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }
  // "settings.names.OUT7", "settings.rpm_map[2][3].h": where the parser is,
  // counting elements from 0.
  std::string Path() const {
    std::string out;
    for (std::size_t i = 0; i < open_.size(); ++i) {
      const Open& parent = open_[i];
      if (parent.json->is_array()) {
        // An element holding a deeper value is already placed; the innermost is the next.
        const std::size_t at = i + 1 < open_.size() ? parent.index - 1 : parent.index;
        out += "[" + std::to_string(at) + "]";
      } else {
        if (!out.empty()) out += ".";
        out += ShownKey(parent.key);
      }
    }
    return out;
  }

  Json& root_;
  Json* next_ = nullptr;
  std::vector<Open> open_;
  std::vector<std::unique_ptr<Json>> scratch_;
};

std::optional<int> ParseRelease(const std::string& s) {
  if (s.size() < 3 || s.size() > 6 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return std::nullopt;
  int v = 0;
  for (std::size_t i = 2; i < s.size(); ++i) {
    const char c = s[i];
    int d = 0;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * 16 + d;
  }
  return v;
}

void ReadHeader(const Json& doc, Header& h, std::vector<std::string>& errors) {
  auto text = [&](const Json& v, const std::string& where, std::string& out) {
    if (v.is_string()) out = v.get<std::string>();
    else if (!v.is_null()) errors.push_back(where + ": must be text");
  };
  text(Get(doc, "studio_version"), "studio_version", h.studio_version);
  text(Get(doc, "saved_at"), "saved_at", h.saved_at);
  std::string release;
  text(Get(doc, "firmware_release"), "firmware_release", release);
  if (Get(doc, "firmware_release").is_string()) {
    if (auto r = ParseRelease(release)) h.firmware_release = *r;
    else errors.push_back("firmware_release: " + Quoted(release) + " is not a release such as \"0x0300\"");
  }
  text(Get(doc, "hub_serial"), "hub_serial", h.hub_serial);  // optional: older files lack it
  const Json& owner = Get(doc, "owner");
  if (owner.is_null()) return;
  if (!owner.is_object()) {
    errors.push_back("owner: must be an object");
    return;
  }
  CheckKeys(owner, {std::begin(kOwnerKeys), std::end(kOwnerKeys)}, "owner", errors);
  text(Get(owner, "user_name"), "owner.user_name", h.owner.user_name);
  text(Get(owner, "distributor"), "owner.distributor", h.owner.distributor);
  text(Get(owner, "factory_date"), "owner.factory_date", h.owner.factory_date);
  const Json& car = Get(owner, "car");
  if (car.is_number_unsigned() && car.get<unsigned long long>() <= 255) h.owner.car = car.get<int>();
  else if (!car.is_null()) errors.push_back("owner.car: must be a whole number from 0 to 255");
}

// The names object with each key as the table spells it ("OUT 7" read as
// "OUT7"); a name given in both spellings is refused.
Json NamesSpelt(const Json& names, std::vector<std::string>& errors) {
  Json out = Json::object();
  auto& members = static_cast<Json::object_t::Container&>(*out.get_ptr<Json::object_t*>());
  std::unordered_set<std::string> seen;
  for (auto it = names.begin(); it != names.end(); ++it) {
    std::string k = ChannelSpelling(it.key());
    if (!seen.insert(k).second) {
      errors.push_back("settings.names." + ShownKey(it.key()) + ": the name " + ShownKey(k) + " is given twice");
      continue;
    }
    members.emplace_back(std::move(k), *it);
  }
  return out;
}

void ReadSettings(const Json& settings, Profile& profile, int code_page, std::vector<std::string>& errors) {
  SKelvane_Flash& image = profile.image;
  if (!settings.is_object()) {
    errors.push_back("settings: must be an object");
    return;
  }
  // The keys each object must hold, from the table.
  std::set<std::string> top;
  std::map<std::string, std::set<std::string>> groups;
  for (const Key& k : Keys()) {
    if (k.group.empty()) top.insert(k.name);
    else {
      top.insert(k.group);
      groups[k.group].insert(k.name);
    }
  }
  CheckKeys(settings, top, "settings", errors);
  const Members in_settings(settings);
  std::map<std::string, Members> in_groups;
  Json names_spelt;
  for (const auto& [g, names] : groups) {
    const Json* found = &in_settings.Get(g);
    if (found->is_null()) continue;
    if (g == "names" && found->is_object()) {
      names_spelt = NamesSpelt(*found, errors);
      found = &names_spelt;
    }
    const Json& object = *found;
    if (!object.is_object()) {
      errors.push_back("settings." + g + ": must be an object");
      continue;
    }
    CheckKeys(object, names, "settings." + g, errors);
    in_groups.emplace(g, Members(object));
  }
  for (const Key& k : Keys()) {
    const Members* holder = &in_settings;
    if (!k.group.empty()) {
      const auto it = in_groups.find(k.group);
      if (it == in_groups.end()) continue;  // missing or not an object: already said
      holder = &it->second;
    }
    if (!holder->Has(k.name)) continue;
    std::string as_written;
    if (auto why = FromValue(k, holder->Get(k.name), image, code_page, &as_written))
      errors.push_back("settings." + k.Path() + ": " + *why);
    else if (!as_written.empty())
      profile.names_as_written[static_cast<std::size_t>(&k - Keys().data())] = std::move(as_written);
  }
}

// Indented JSON in which a colour and an array of plain values (the steps)
// stay on one line, so that the file reads and diffs by setting.
void Pretty(const Json& j, int depth, std::string& out) {
  auto scalar = [](const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); };
  const bool structured = j.is_object() || j.is_array();
  if (!structured) {
    out += scalar(j);
    return;
  }
  bool flat = true;
  for (const auto& v : j) flat = flat && !v.is_object() && !v.is_array();
  flat = flat && (j.is_array() || j.size() <= 3);
  const char open = j.is_object() ? '{' : '[', close = j.is_object() ? '}' : ']';
  if (j.empty()) {
    out += open;
    out += close;
    return;
  }
  const std::string pad(static_cast<std::size_t>(2 * (depth + 1)), ' ');
  out += open;
  bool first = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    out += first ? "" : ",";
    out += flat ? (first ? "" : " ") : "\n" + pad;
    first = false;
    if (j.is_object()) out += scalar(it.key()) + ": ";
    Pretty(*it, depth + 1, out);
  }
  if (!flat) out += "\n" + std::string(static_cast<std::size_t>(2 * depth), ' ');
  out += close;
}

// At most the first kMostReasons reasons, then how many more there are.
LoadResult Capped(LoadResult r) {
  if (r.errors.size() > kMostReasons) {
    const std::size_t more = r.errors.size() - kMostReasons;
    r.errors.resize(kMostReasons);
    r.errors.push_back("… and " + std::to_string(more) + (more == 1 ? " more reason" : " more reasons"));
  }
  return r;
}

}  // namespace

Profile::Profile() { std::memset(image.bytes(), 0, img::kSize); }

std::string NowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  sys::UtcTime(now, tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string ReleaseText(int release) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%04x (V%d)", static_cast<unsigned>(release) & 0xFFFF,
                (release >> 8) & 0xFF);
  return buf;
}

Profile FromImage(const SKelvane_Flash& hub, int firmware_release, std::string saved_at,
                  int code_page, std::vector<std::string>* notes) {
  Profile p;
  p.header.studio_version = KELVANE_STUDIO_VERSION;
  p.header.firmware_release = firmware_release;
  p.header.saved_at = std::move(saved_at);
  Owner& o = p.header.owner;
  o.user_name = ansi::DecodeNameField(hub.bytes() + img::kUserName, code_page);
  o.distributor = ansi::DecodeNameField(hub.bytes() + img::kDistributorName, code_page);
  char date[32];
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", hub.u16(img::kFactoryDate),
                hub.at(img::kFactoryDate + 2), hub.at(img::kFactoryDate + 3));
  o.factory_date = date;
  o.car = hub.at(img::kCar);

  SKelvane_Flash shown = hub;
  for (const Key& k : Keys()) {
    const std::string before = Describe(k, shown, code_page);
    if (Normalise(k, shown, code_page) && notes) {
      const std::string after = k.kind == Kind::kRpmMap ? "colours within their ranges"
                                                        : Describe(k, shown, code_page);
      notes->push_back("settings." + k.Path() + ": the hub holds " +
                       (k.kind == Kind::kRpmMap ? std::string("colours beyond their ranges") : before) +
                       "; saved as the studio shows it, " + after);
    }
    std::memcpy(p.image.bytes() + k.offset, shown.bytes() + k.offset, k.width);
  }
  return p;
}

std::string ToJson(const Profile& p, int code_page) {
  Json doc = Json::object();
  doc["format"] = kFormatName;
  doc["format_version"] = kFormatVersion;
  doc["studio_version"] = p.header.studio_version;
  char release[16];
  std::snprintf(release, sizeof release, "0x%04x", static_cast<unsigned>(p.header.firmware_release) & 0xFFFF);
  doc["firmware_release"] = release;
  doc["saved_at"] = p.header.saved_at;
  doc["hub_serial"] = p.header.hub_serial;
  Json owner = Json::object();
  owner["user_name"] = p.header.owner.user_name;
  owner["distributor"] = p.header.owner.distributor;
  owner["factory_date"] = p.header.owner.factory_date;
  owner["car"] = p.header.owner.car;
  doc["owner"] = std::move(owner);
  Json settings = Json::object();
  for (const Key& k : Keys()) {
    Json& holder = k.group.empty() ? settings : settings[k.group];
    holder[k.name] = ToValue(k, p.image, code_page);
  }
  doc["settings"] = std::move(settings);
  // Texts decoded from the hub are valid UTF-8; the dump's replace guards the rest.
  std::string out;
  Pretty(doc, 0, out);
  return out + "\n";
}

LoadResult Parse(std::string_view text, int code_page) {
  LoadResult r;
  if (text.size() > kMaxFileBytes) {
    r.errors.push_back("the file is " + std::to_string(text.size()) +
                       " bytes; a profile is never larger than 1 MB");
    return r;
  }
  Json doc;
  Builder builder(doc);
  try {
    Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const Json::exception& e) {  // the builder reports each; kept as a guard
    builder.errors.push_back(std::string("not a profile: ") + e.what());
    builder.failed = true;
  }
  if (builder.failed) {
    r.errors = std::move(builder.errors);
    return Capped(std::move(r));
  }
  if (!doc.is_object()) {
    r.errors.push_back("not a profile: the file holds JSON, but not an object");
    return r;
  }
  // Format and version first: a file of another kind or version is not read further.
  if (Get(doc, "format") != kFormatName) {
    r.errors.push_back(std::string("format: not a profile (expected \"") + kFormatName + "\")");
    return r;
  }
  if (!Get(doc, "format_version").is_number_integer()) {
    r.errors.push_back("format_version: missing or not a number");
    return r;
  }
  if (doc["format_version"] != kFormatVersion) {
    r.errors.push_back("format_version: the file is version " + doc["format_version"].dump() +
                       "; this studio reads version " + std::to_string(kFormatVersion));
    return r;
  }
  r.errors = std::move(builder.errors);  // keys given twice
  {
    Json header = doc;
    header.erase("hub_serial");  // the one header key a file may lack
    CheckKeys(header, {std::begin(kHeaderKeys), std::end(kHeaderKeys)}, "", r.errors);
  }
  Profile p;
  ReadHeader(doc, p.header, r.errors);
  if (doc.contains("settings")) ReadSettings(Get(doc, "settings"), p, code_page, r.errors);
  if (r.errors.empty()) r.profile = std::move(p);
  return Capped(std::move(r));
}

LoadResult LoadFile(const std::string& path, int code_page) {
  LoadResult r;
  // Checked to be a plain file before anything waits on it: a named pipe
  // would block the open until a writer comes.
  FileContents file = ReadRegularFile(path, kMaxFileBytes);
  switch (file.status) {
    case FileStatus::kRead: break;
    case FileStatus::kMissing:
      r.errors.push_back(path + ": no such file");
      return r;
    case FileStatus::kNotRegular:
      r.errors.push_back(path + ": not a file (a folder, a named pipe or a device)");
      return r;
    case FileStatus::kUnreadable:
      r.errors.push_back(path + ": cannot be read (" + file.error + ")");
      return r;
  }
  if (file.bytes.size() > kMaxFileBytes) {
    r.errors.push_back(path + ": the file is larger than 1 MB; a profile is never that large");
    return r;
  }
  return Parse(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()), code_page);
}

bool SaveFile(const std::string& path, const std::string& text, std::string* error, std::string* note) {
  const std::string temp = path + ".part";
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + temp + ": " + std::strerror(errno);
    sys::Remove(temp.c_str());
    return false;
  };
  // A folder, named pipe or device is never written into nor replaced by a
  // profile (the loader refuses them too); a symbolic link to a file is
  // replaced, as before.
  for (const auto& [at, follow] : {std::pair{&path, true}, std::pair{&temp, false}})
    if (sys::IsOtherThanFile(at->c_str(), follow)) {
      if (error) *error = "cannot write " + *at + ": not a file (a folder, a named pipe or a device)";
      return false;
    }
  // A save that was ended between its write and its rename left its
  // temporary file: it is replaced now, and the caller says so.
  if (note) note->clear();
  if (sys::IsFile(temp.c_str()) && note)
    *note = "removed " + temp + ", left by a save that did not finish";
  const int fd = sys::CreateForWrite(temp.c_str());
  if (fd < 0) {
    if (error) *error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
  // The file replaced keeps its permissions.
  if (const auto mode = sys::ModeOf(path.c_str())) sys::SetMode(fd, *mode);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return fail("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (sys::Sync(fd) != 0) {
    ::close(fd);
    return fail("cannot write");
  }
  if (::close(fd) != 0) return fail("cannot write");
  if (sys::Replace(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    sys::Remove(temp.c_str());
    if (error) *error = "cannot write " + path + ": " + std::strerror(e);
    return false;
  }
  return true;
}

}  // namespace profile
