#include "shell/profile/ProfileFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <set>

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

// Unknown and missing keys of an object, each as "<where>: ...".
void CheckKeys(const Json& object, const std::set<std::string>& expected, const std::string& where,
               std::vector<std::string>& errors) {
  const std::string prefix = where.empty() ? "" : where + ".";
  for (const auto& [k, _] : object.items())
    if (!expected.count(k)) errors.push_back(prefix + k + ": unknown key");
  for (const std::string& k : expected)
    if (!object.contains(k)) errors.push_back(prefix + k + ": missing");
}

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

void ReadSettings(const Json& settings, SKelvane_Flash& image, int code_page,
                  std::vector<std::string>& errors) {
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
  std::set<std::string> bad_groups;
  for (const auto& [g, names] : groups) {
    const Json& object = Get(settings, g);
    if (object.is_null()) continue;
    if (!object.is_object()) {
      errors.push_back("settings." + g + ": must be an object");
      bad_groups.insert(g);
      continue;
    }
    CheckKeys(object, names, "settings." + g, errors);
  }
  for (const Key& k : Keys()) {
    if (bad_groups.count(k.group)) continue;
    const Json& holder = k.group.empty() ? settings : Get(settings, k.group);
    if (!holder.is_object() || !holder.contains(k.name)) continue;
    if (auto why = FromValue(k, Get(holder, k.name), image, code_page))
      errors.push_back("settings." + k.Path() + ": " + *why);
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
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    const auto colon = what.find("] ");
    if (colon != std::string::npos) what = what.substr(colon + 2);
    r.errors.push_back("not a profile: the file is not JSON (" + what + ")");
    return r;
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
  {
    Json header = doc;
    header.erase("hub_serial");  // the one header key a file may lack
    CheckKeys(header, {std::begin(kHeaderKeys), std::end(kHeaderKeys)}, "", r.errors);
  }
  Profile p;
  ReadHeader(doc, p.header, r.errors);
  if (doc.contains("settings")) ReadSettings(Get(doc, "settings"), p.image, code_page, r.errors);
  if (r.errors.empty()) r.profile = std::move(p);
  return r;
}

LoadResult LoadFile(const std::string& path, int code_page) {
  LoadResult r;
  std::ifstream in(path, std::ios::binary);
  struct stat st{};
  if (!in || ::stat(path.c_str(), &st) != 0) {
    r.errors.push_back(path + ": cannot be read (" + std::strerror(errno) + ")");
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.errors.push_back(path + ": not a file");
    return r;
  }
  // Read one byte beyond the limit, so that a larger file is seen as such.
  std::string text(kMaxFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    r.errors.push_back(path + ": cannot be read");
    return r;
  }
  if (text.size() > kMaxFileBytes) {
    r.errors.push_back(path + ": the file is larger than 1 MB; a profile is never that large");
    return r;
  }
  return Parse(text, code_page);
}

bool SaveFile(const std::string& path, const std::string& text, std::string* error) {
  const std::string temp = path + ".part";
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + " " + temp + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  };
  const int fd = sys::CreateForWrite(temp.c_str());
  if (fd < 0) {
    if (error) *error = "cannot write " + temp + ": " + std::strerror(errno);
    return false;
  }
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
    ::unlink(temp.c_str());
    if (error) *error = "cannot write " + path + ": " + std::strerror(e);
    return false;
  }
  return true;
}

}  // namespace profile
