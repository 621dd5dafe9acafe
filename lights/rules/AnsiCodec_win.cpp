// Windows side of the code-page conversions: the system's ANSI code page
// and its own conversions, held to the same rules as on Linux: what the code
// page cannot hold is "?", and a byte it does not decode is "?".
#include <windows.h>

#include <cstdint>

#include "lights/rules/AnsiCodecPlatform.h"

namespace ansi::platform {
namespace {

constexpr UINT kUtf8 = 65001;  // the system's "Unicode UTF-8" option

// One well-formed UTF-8 character as one or two UTF-16 units.
int ToUtf16(std::string_view ch, wchar_t out[2]) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(ch[i]); };
  uint32_t cp = 0;
  if (ch.size() == 2) cp = (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
  else if (ch.size() == 3) cp = (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
  else if (ch.size() == 4)
    cp = (b(0) & 0x07u) << 18 | (b(1) & 0x3Fu) << 12 | (b(2) & 0x3Fu) << 6 | (b(3) & 0x3Fu);
  else return 0;
  if (cp < 0x10000) {
    out[0] = static_cast<wchar_t>(cp);
    return 1;
  }
  cp -= 0x10000;
  out[0] = static_cast<wchar_t>(0xD800 + (cp >> 10));
  out[1] = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
  return 2;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Windows decodes unassigned bytes to C1 controls (1252's 0x81) or private-use
// characters (932's 0xFD): neither is a character of the code page.
bool Unassigned(uint32_t cp) { return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0xE000 && cp <= 0xF8FF); }

// UTF-16 units as UTF-8; false when one of them is an unassigned value.
bool AppendWide(std::string& out, const wchar_t* w, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    uint32_t cp = static_cast<uint16_t>(w[i]);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n) {
      const uint32_t low = static_cast<uint16_t>(w[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (Unassigned(cp) || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    AppendUtf8(text, cp);
  }
  out += text;
  return true;
}

}  // namespace

int SystemCodePage() { return static_cast<int>(GetACP()); }

struct Encoder::State {
  UINT code_page;
  bool valid;
};

Encoder::Encoder(int code_page)
    : state_(std::make_unique<State>(State{static_cast<UINT>(code_page),
                                           code_page > 0 && IsValidCodePage(static_cast<UINT>(code_page)) != 0})) {}
Encoder::~Encoder() = default;

std::string Encoder::One(std::string_view ch) const {
  if (!state_->valid) return {};
  if (state_->code_page == kUtf8) return std::string(ch);
  wchar_t wide[2];
  const int n = ToUtf16(ch, wide);
  if (n == 0) return {};
  char out[16];
  BOOL used_default = FALSE;
  // No best fit: a character the code page lacks must not turn into a look-alike.
  const int len = WideCharToMultiByte(state_->code_page, WC_NO_BEST_FIT_CHARS, wide, n, out,
                                      static_cast<int>(sizeof out), nullptr, &used_default);
  if (len <= 0 || used_default) return {};
  return std::string(out, static_cast<std::size_t>(len));
}

std::string Decode(std::string_view bytes, int code_page) {
  std::string out;
  const UINT page = static_cast<UINT>(code_page);
  CPINFO info{};
  if (code_page <= 0 || !GetCPInfo(page, &info)) {
    for (char c : bytes) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {  // ASCII is the same in every ANSI code page
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::size_t len = 1;
    if (page == kUtf8) {
      len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    } else if (info.MaxCharSize == 2 && IsDBCSLeadByteEx(page, b)) {
      len = 2;
    }
    wchar_t wide[4];
    const int n = i + len <= bytes.size()
                      ? MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data() + i,
                                            static_cast<int>(len), wide, 4)
                      : 0;
    if (n > 0 && AppendWide(out, wide, n)) {
      i += len;
    } else {
      // Not a character here: this one byte is "?", and the next may start one.
      out += '?';
      ++i;
    }
  }
  return out;
}

}  // namespace ansi::platform
