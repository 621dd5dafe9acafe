// The system side of the code-page conversions: iconv on Linux
// (AnsiCodec_iconv.cpp), the Windows API on Windows (AnsiCodec_win.cpp).
// Both give "?" for what the code page cannot hold, so a name is stored as
// the same bytes on either system.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ansi::platform {

// The ANSI code page of this system.
int SystemCodePage();

// Encodes single characters into one code page.
class Encoder {
 public:
  explicit Encoder(int code_page);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // One well-formed UTF-8 character of two to four bytes; empty when the
  // code page lacks it.
  std::string One(std::string_view utf8_char) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Code-page bytes as UTF-8; each byte the code page does not decode is "?".
std::string Decode(std::string_view bytes, int code_page);

}  // namespace ansi::platform
