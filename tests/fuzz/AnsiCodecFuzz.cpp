// The ANSI code page conversion fed arbitrary name fields and arbitrary
// UTF-8. The first byte picks the code page, the rest is the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "lights/rules/AnsiCodec.h"

namespace {

constexpr std::array<int, 14> kPages = {874, 932, 936, 949, 950, 1250, 1251,
                                        1252, 1253, 1254, 1255, 1256, 1257, 1258};

[[noreturn]] void Fail(const char* what, int page) {
  std::fprintf(stderr, "ANSI codec fuzz: %s (code page %d)\n", what, page);
  std::abort();
}

bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    uint32_t cp;
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
    else return false;
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n;
  }
  return true;
}

// Bytes of the character starting at s[i] in a code page: 2 for a lead byte
// of a double-byte code page, else 1.
std::size_t CharBytes(const std::string& s, std::size_t i, int page) {
  const auto c = static_cast<unsigned char>(s[i]);
  switch (page) {
    case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
    case 936: case 949: case 950: return c >= 0x81 && c <= 0xFE ? 2 : 1;
    default: return 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider fdp(data, size);
  const int page = kPages[fdp.ConsumeIntegralInRange<std::size_t>(0, kPages.size() - 1)];
  const std::string text = fdp.ConsumeRemainingBytesAsString();

  // Decoding: a 50-byte field on its own heap block, so a read past it is seen.
  auto field = std::make_unique<uint8_t[]>(ansi::kFieldBytes);
  std::fill_n(field.get(), ansi::kFieldBytes, uint8_t{0});
  std::copy_n(text.data(), std::min(text.size(), ansi::kFieldBytes), field.get());
  const std::string decoded = ansi::DecodeNameField(field.get(), page);
  if (!ValidUtf8(decoded)) Fail("decoded field is not UTF-8", page);
  if (!ValidUtf8(ansi::Decode(text, page))) Fail("decoded text is not UTF-8", page);

  // Encoding: whole, cut to the field, and as a field.
  const std::string full = ansi::Encode(text, page);
  const std::string cut = ansi::Encode(text, page, ansi::kMaxNameBytes);
  if (cut.size() > ansi::kMaxNameBytes) Fail("encoded name longer than 49 bytes", page);
  if (full.compare(0, cut.size(), cut) != 0) Fail("cut name is not a prefix of the whole", page);
  if (full.find('\0') != std::string::npos) Fail("encoded name holds a zero", page);
  std::size_t i = 0;
  while (i < full.size()) {
    const std::size_t n = CharBytes(full, i, page);
    if (i + n > full.size()) Fail("encoded text ends inside a double-byte character", page);
    if (i < cut.size() && i + n > cut.size()) Fail("cut splits a double-byte character", page);
    i += n;
  }
  // The cut stops only before a character that would not fit whole (in 1258
  // one character may become a letter and a tone mark: two units).
  if (page != 1258 && cut.size() < full.size() && cut.size() + CharBytes(full, cut.size(), page) <= ansi::kMaxNameBytes)
    Fail("cut earlier than needed", page);

  const ansi::NameField f = ansi::EncodeNameField(text, page);
  if (!std::equal(cut.begin(), cut.end(), f.begin(),
                  [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; }))
    Fail("field does not start with the name", page);
  if (std::any_of(f.begin() + static_cast<std::ptrdiff_t>(cut.size()), f.end(), [](uint8_t b) { return b != 0; }))
    Fail("field not zero after the name", page);
  if (f[ansi::kMaxNameBytes] != 0) Fail("field lacks its terminator", page);
  return 0;
}
