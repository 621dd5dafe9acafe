#include "lights/rules/AnsiCodec.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace ansi {
namespace {

struct LanguagePage {
  std::string_view language;
  int code_page;
};

// Language -> ANSI code page, as Windows assigns them. Chinese, Serbian and
// Uzbek depend on the territory or script and are decided before this table.
constexpr LanguagePage kLanguages[] = {
    {"ja", 932},   {"ko", 949},   {"th", 874},   {"vi", 1258},
    // Central European
    {"cs", 1250},  {"sk", 1250},  {"pl", 1250},  {"hu", 1250},  {"sl", 1250},
    {"hr", 1250},  {"bs", 1250},  {"ro", 1250},  {"sq", 1250},  {"hsb", 1250},
    {"dsb", 1250}, {"tk", 1250},
    // Cyrillic
    {"ru", 1251},  {"uk", 1251},  {"be", 1251},  {"bg", 1251},  {"mk", 1251},
    {"kk", 1251},  {"ky", 1251},  {"tt", 1251},  {"mn", 1251},  {"ba", 1251},
    {"tg", 1251},  {"sah", 1251}, {"cv", 1251},  {"os", 1251},  {"ce", 1251},
    {"el", 1253},
    {"tr", 1254},  {"az", 1254},
    {"he", 1255},  {"iw", 1255},  {"yi", 1255},
    {"ar", 1256},  {"fa", 1256},  {"ur", 1256},  {"ps", 1256},  {"ug", 1256},
    {"sd", 1256},  {"ckb", 1256},
    {"lt", 1257},  {"lv", 1257},  {"et", 1257},
};

constexpr int kWestern = 1252;

// An open iconv conversion, closed on scope exit.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Length of the well-formed UTF-8 character at the start of s, or 0.
std::size_t Utf8CharLength(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  std::size_t n;
  uint32_t min;
  uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    n = 2, min = 0x80, cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, min = 0x800, cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, min = 0x10000, cp = c & 0x07;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// One character through the converter (either way); empty when the other
// side lacks it.
std::string EncodeOne(iconv_t cd, std::string_view ch) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial state
  char in_buf[16];
  if (ch.size() > sizeof in_buf) return {};
  std::copy(ch.begin(), ch.end(), in_buf);
  char out_buf[16];
  char* in = in_buf;
  std::size_t in_left = ch.size();
  char* out = out_buf;
  std::size_t out_left = sizeof out_buf;
  if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0)
    return {};
  // A stateful code page may hold output back until it is flushed.
  if (iconv(cd, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) return {};
  return std::string(out_buf, static_cast<std::size_t>(out - out_buf));
}

std::atomic<int> override_page{0};

}  // namespace

int CodePageForLocale(std::string_view locale) {
  const std::size_t lang_end = std::min(locale.find_first_of("_.@"), locale.size());
  std::string language(locale.substr(0, lang_end));
  std::transform(language.begin(), language.end(), language.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string territory;
  if (lang_end < locale.size() && locale[lang_end] == '_') {
    const std::string_view rest = locale.substr(lang_end + 1);
    territory = std::string(rest.substr(0, std::min(rest.find_first_of(".@"), rest.size())));
    std::transform(territory.begin(), territory.end(), territory.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  }
  const std::size_t at = locale.find('@');
  const std::string_view modifier = at == std::string_view::npos ? "" : locale.substr(at + 1);

  if (language == "zh") {
    return territory == "TW" || territory == "HK" || territory == "MO" ? 950 : 936;
  }
  if (language == "sr") return modifier == "latin" ? 1250 : 1251;
  if (language == "uz") return modifier == "cyrillic" ? 1251 : 1254;
  for (const auto& entry : kLanguages)
    if (entry.language == language) return entry.code_page;
  return kWestern;
}

std::string SystemLocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

int AnsiCodePage() {
  if (const int forced = override_page.load(); forced != 0) return forced;
  static const int system_page = CodePageForLocale(SystemLocaleName());
  return system_page;
}

void SetAnsiCodePage(int code_page) { override_page.store(code_page); }

std::string IconvName(int code_page) { return "CP" + std::to_string(code_page); }

std::string Encode(std::string_view utf8, int code_page, std::size_t max_bytes) {
  Converter cd(IconvName(code_page), "UTF-8");
  std::string out;
  while (!utf8.empty()) {
    const std::size_t n = Utf8CharLength(utf8);
    std::string bytes;
    if (n == 0) {
      bytes = "?";  // one malformed byte
    } else if (n == 1) {
      // ASCII is the same in every ANSI code page; a zero would end the name.
      bytes = utf8[0] == '\0' ? "?" : std::string(1, utf8[0]);
    } else if (cd.ok()) {
      bytes = EncodeOne(cd.get(), utf8.substr(0, n));
      if (bytes.empty()) bytes = "?";
    } else {
      bytes = "?";
    }
    if (out.size() + bytes.size() > max_bytes) break;
    out += bytes;
    utf8.remove_prefix(n == 0 ? 1 : n);
  }
  return out;
}

std::string Decode(std::string_view bytes, int code_page) {
  Converter cd("UTF-8", IconvName(code_page));
  std::string out;
  if (!cd.ok()) {
    for (char c : bytes) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  std::string in_copy(bytes);
  char* in = in_copy.data();
  std::size_t in_left = in_copy.size();
  char buf[256];
  while (true) {
    char* o = buf;
    std::size_t o_left = sizeof buf;
    const std::size_t r = in_left == 0 ? iconv(cd.get(), nullptr, nullptr, &o, &o_left)
                                       : iconv(cd.get(), &in, &in_left, &o, &o_left);
    out.append(buf, static_cast<std::size_t>(o - buf));
    if (r != static_cast<std::size_t>(-1)) {
      if (in_left == 0 && o == buf) break;  // flushed and nothing more
      continue;
    }
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: the byte here is not a character of this code page.
    // What a stateful code page still holds comes before it.
    o = buf;
    o_left = sizeof buf;
    iconv(cd.get(), nullptr, nullptr, &o, &o_left);
    out.append(buf, static_cast<std::size_t>(o - buf));
    out += '?';
    ++in;
    --in_left;
  }
  return out;
}

NameLoss LossOf(std::string_view utf8, int code_page) {
  NameLoss loss;
  // Plain ASCII that fits is what most names are: every code page holds it.
  if (utf8.size() <= kMaxNameBytes &&
      std::all_of(utf8.begin(), utf8.end(), [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; }))
    return loss;
  Converter to(IconvName(code_page), "UTF-8");
  Converter back("UTF-8", IconvName(code_page));
  std::size_t used = 0;
  while (!utf8.empty()) {
    const std::size_t n = Utf8CharLength(utf8);
    const std::string_view ch = utf8.substr(0, n == 0 ? 1 : n);
    // A lost character becomes the one byte "?"; ASCII is one byte too.
    bool lost = n == 0 || (n == 1 && ch[0] == '\0');
    std::size_t width = 1;
    if (n > 1) {
      const std::string bytes = to.ok() ? EncodeOne(to.get(), ch) : std::string();
      // Kept only if it comes back from the hub as it went.
      lost = bytes.empty() || !back.ok() || EncodeOne(back.get(), bytes) != ch;
      if (!lost) width = bytes.size();
    }
    if (used + width > kMaxNameBytes) {
      loss.cut = std::string(utf8);
      break;
    }
    const std::string c(ch);
    if (lost && std::find(loss.unencodable.begin(), loss.unencodable.end(), c) == loss.unencodable.end())
      loss.unencodable.push_back(c);
    used += width;
    utf8.remove_prefix(ch.size());
  }
  return loss;
}

NameField EncodeNameField(std::string_view utf8, int code_page) {
  NameField field{};
  const std::string bytes = Encode(utf8, code_page, kMaxNameBytes);
  std::copy(bytes.begin(), bytes.end(), field.begin());
  return field;
}

std::string DecodeNameField(const uint8_t* field, int code_page) {
  const uint8_t* end = std::find(field, field + kFieldBytes, uint8_t{0});
  return Decode(std::string_view(reinterpret_cast<const char*>(field),
                                 static_cast<std::size_t>(end - field)),
                code_page);
}

}  // namespace ansi
