// Names in the hub are stored in the PC's ANSI code page, the legacy 8-bit or
// double-byte code page Windows picks from the system locale. These functions
// pick it the same way and convert between it and UTF-8 with iconv. Plain C++,
// no Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ansi {

inline constexpr std::size_t kFieldBytes = 50;    // one name field of the image
inline constexpr std::size_t kMaxNameBytes = 49;  // the field keeps its zero
using NameField = std::array<uint8_t, kFieldBytes>;

// The code page Windows uses for a locale given as a POSIX name such as
// "zh_CN.UTF-8", "sr_RS@latin" or "C": 936, 950, 932, 949, 874 or 1250..1258.
// Languages without one of their own, C and POSIX get 1252.
int CodePageForLocale(std::string_view locale);

// The system's locale name for character handling: LC_ALL, else LC_CTYPE,
// else LANG; "C" when none is set.
std::string SystemLocaleName();

// The code page of this system, chosen once from SystemLocaleName().
int AnsiCodePage();
// Replaces the system's choice (tests, or a user who knows better); 0 goes
// back to the system's.
void SetAnsiCodePage(int code_page);

// iconv's name of a code page: "CP936".
std::string IconvName(int code_page);

// UTF-8 text in the code page. Each character the code page cannot hold (and
// each byte of malformed UTF-8) becomes "?". The result is at most max_bytes
// long, cut before the first character that would not fit whole.
std::string Encode(std::string_view utf8, int code_page, std::size_t max_bytes = std::string::npos);

// Code-page bytes as UTF-8. A byte the code page does not decode (a stray
// lead byte, a lead byte without its trail, an unassigned value) becomes "?".
std::string Decode(std::string_view bytes, int code_page);

// What storing a name in a field loses: the characters the code page cannot
// hold (each once, in the order typed), and the text cut off after 49 bytes.
struct NameLoss {
  std::vector<std::string> unencodable;  // UTF-8, one character each
  std::string cut;                        // UTF-8, the end that does not fit
  bool empty() const { return unencodable.empty() && cut.empty(); }
};
NameLoss LossOf(std::string_view utf8, int code_page);

// A name field: the encoded name cut to 49 bytes, then zeros to byte 50.
NameField EncodeNameField(std::string_view utf8, int code_page);

// The name in a field: the bytes up to the first zero, or all 50 without one.
std::string DecodeNameField(const uint8_t* field, int code_page);

}  // namespace ansi
