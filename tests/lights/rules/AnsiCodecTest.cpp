/*
 * Checks how a system locale is turned into a Windows ANSI code page, how UTF-8 text is converted
 * to and from such a page, and how a name fits a zero-filled field of 50 bytes. Most tests are
 * tables: a case goes through the encoder, the result is compared byte by byte and then decoded
 * again, so both directions are held to the same data. Conversions take the code page as an
 * argument and so do not depend on the machine. Only the SystemLocale tests touch process-wide
 * state, namely the environment variables and the code page override.
 */
#include "lights/rules/AnsiCodec.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Writes two lowercase hex digits per byte, high half first, so expected bytes can be given as
// plain text: 0xb7 0xbd becomes "b7bd".
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  // The unsigned type matters: where char is signed, a byte from 0x80 up would shift to a negative
  // index into the digits.
  for (unsigned char c : bytes) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// ---- choosing the code page ----

struct LocaleCase {
  const char* locale;
  int code_page;
};
// GoogleTest prints a parameter through this operator, so a failing case shows its locale rather
// than the raw bytes of the struct.
std::ostream& operator<<(std::ostream& o, const LocaleCase& c) { return o << c.locale; }

class CodePageOfLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(CodePageOfLocale, AsWindowsChoosesIt) {
  EXPECT_EQ(ansi::CodePageForLocale(GetParam().locale), GetParam().code_page);
}

// The codeset after the dot does not count: "ja_JP.eucJP" still gives 932. The modifier after "@"
// can: Serbian is 1251 but 1250 with "@latin", and Uzbek is 1254 but 1251 with "@cyrillic". The
// territory separates Chinese 936 from 950, letter case is ignored, and whatever has no rule ends
// at 1252.
INSTANTIATE_TEST_SUITE_P(
    Locales, CodePageOfLocale,
    ::testing::Values(LocaleCase{"zh_CN.UTF-8", 936}, LocaleCase{"zh_SG.GBK", 936},
                      LocaleCase{"zh", 936}, LocaleCase{"zh_TW.UTF-8", 950},
                      LocaleCase{"zh_HK", 950}, LocaleCase{"ZH_tw", 950},
                      LocaleCase{"ja_JP.eucJP", 932}, LocaleCase{"ko_KR.UTF-8", 949},
                      LocaleCase{"ru_RU.UTF-8", 1251}, LocaleCase{"uk_UA", 1251},
                      LocaleCase{"bg_BG", 1251}, LocaleCase{"sr_RS", 1251},
                      LocaleCase{"sr_RS@latin", 1250}, LocaleCase{"uz_UZ@cyrillic", 1251},
                      LocaleCase{"uz_UZ", 1254}, LocaleCase{"pl_PL.ISO-8859-2", 1250},
                      LocaleCase{"cs_CZ", 1250}, LocaleCase{"el_GR", 1253},
                      LocaleCase{"tr_TR", 1254}, LocaleCase{"he_IL", 1255},
                      LocaleCase{"ar_EG.UTF-8", 1256}, LocaleCase{"fa_IR", 1256},
                      LocaleCase{"lt_LT", 1257}, LocaleCase{"et_EE", 1257},
                      LocaleCase{"vi_VN", 1258}, LocaleCase{"th_TH.TIS-620", 874},
                      LocaleCase{"de_DE@euro", 1252}, LocaleCase{"en_US.UTF-8", 1252},
                      LocaleCase{"hi_IN", 1252},  // no ANSI code page of its own
                      LocaleCase{"C", 1252}, LocaleCase{"C.UTF-8", 1252},
                      LocaleCase{"POSIX", 1252}, LocaleCase{"", 1252}));

TEST(SystemLocale, LcAllThenLcCtypeThenLang) {
  // A null value removes the variable, so one helper covers both setting and unsetting.
  const auto put = [](const char* name, const char* value) {
#ifdef _WIN32
    // Windows drops a variable set to "": the same as unset here.
    _putenv_s(name, value ? value : "");
#else
    if (value) setenv(name, value, 1);
    else unsetenv(name);
#endif
  };
  // All three are cleared first so that the settings of the machine running the test cannot show
  // through. They are then set from the weakest to the strongest, and each new one has to win over
  // those already set.
  put("LC_ALL", nullptr);
  put("LC_CTYPE", nullptr);
  put("LANG", nullptr);
  EXPECT_EQ(ansi::SystemLocaleName(), "C");
  put("LANG", "ru_RU.UTF-8");
  EXPECT_EQ(ansi::SystemLocaleName(), "ru_RU.UTF-8");
  put("LC_CTYPE", "ja_JP.UTF-8");
  EXPECT_EQ(ansi::SystemLocaleName(), "ja_JP.UTF-8");
  put("LC_ALL", "zh_TW.UTF-8");
  EXPECT_EQ(ansi::SystemLocaleName(), "zh_TW.UTF-8");
  put("LC_ALL", "");  // set but empty counts as unset
  EXPECT_EQ(ansi::SystemLocaleName(), "ja_JP.UTF-8");
}

#ifdef _WIN32
TEST(SystemLocale, WindowsUsesItsAnsiCodePage) { EXPECT_EQ(ansi::AnsiCodePage(), static_cast<int>(GetACP())); }
#endif

// Page 0 is no code page here but ends the override. The system page is read beforehand, so the
// test holds whatever page the machine uses.
TEST(SystemLocale, OverrideAndBack) {
  const int system_page = ansi::AnsiCodePage();
  ansi::SetAnsiCodePage(936);
  EXPECT_EQ(ansi::AnsiCodePage(), 936);
  ansi::SetAnsiCodePage(0);
  EXPECT_EQ(ansi::AnsiCodePage(), system_page);
}

// ---- converting ----

struct TextCase {
  // The label also becomes part of the test name, so it may hold only letters and digits and must
  // be unique within its table.
  const char* label;
  // A std::string rather than a char pointer, because one case carries a zero byte in the middle
  // of its text.
  std::string utf8;
  int code_page;
  std::string bytes;  // hex
  std::string back;   // what decoding the bytes gives
};
std::ostream& operator<<(std::ostream& o, const TextCase& c) { return o << c.label; }

class Conversion : public ::testing::TestWithParam<TextCase> {};

// Decoding starts from the bytes just encoded, not from the expected ones, so this is a true round
// trip. The result equals the input only where the code page has every character.
TEST_P(Conversion, EncodesAndDecodes) {
  const TextCase& c = GetParam();
  const std::string bytes = ansi::Encode(c.utf8, c.code_page);
  EXPECT_EQ(Hex(bytes), c.bytes);
  EXPECT_EQ(ansi::Decode(bytes, c.code_page), c.back);
}

// Each lost character costs one "?", not one per UTF-8 byte: "a方向b" in 1252 becomes 61 3f 3f 62.
// Malformed input is replaced byte by byte, so 0xff and the unfinished 0xc3 give two. The explicit
// lengths keep the zero inside the string, where a plain literal would end at it.
INSTANTIATE_TEST_SUITE_P(
    Texts, Conversion,
    ::testing::Values(
        TextCase{"Gbk", "方向盘", 936, "b7bdcff2c5cc", "方向盘"},
        TextCase{"ShiftJis", "日本", 932, "93fa967b", "日本"},
        TextCase{"Korean", "한", 949, "c7d1", "한"},
        TextCase{"Big5", "臺灣", 950, "bb4fc657", "臺灣"},
        TextCase{"Cyrillic", "Привет", 1251, "cff0e8e2e5f2", "Привет"},
        TextCase{"Western", "Ä€", 1252, "c480", "Ä€"},
        TextCase{"AsciiEverywhere", "Gear 1", 936, "476561722031", "Gear 1"},
        // Characters the code page lacks become "?", one each.
        TextCase{"HanInWestern", "a方向b", 1252, "613f3f62", "a??b"},
        TextCase{"EmojiInGbk", "x😀", 936, "783f", "x?"},
        TextCase{"CyrillicInGreek", "Жα", 1253, "3fe1", "?α"},
        // Malformed UTF-8 and an embedded zero never reach the field as such.
        TextCase{"MalformedUtf8", std::string("a\xff\xc3", 3), 1252, "613f3f", "a??"},
        TextCase{"EmbeddedZero", std::string("a\0b", 3), 1252, "613f62", "a?b"}),
    [](const auto& info) { return std::string(info.param.label); });

struct BadBytesCase {
  const char* label;
  std::string bytes;
  int code_page;
  std::string text;
};
std::ostream& operator<<(std::ostream& o, const BadBytesCase& c) { return o << c.label; }

// These byte strings are not valid text in their page, so they are decoded only, without a way
// back to compare.
class InvalidBytes : public ::testing::TestWithParam<BadBytesCase> {};

TEST_P(InvalidBytes, DecodeAsQuestionMarks) {
  EXPECT_EQ(ansi::Decode(GetParam().bytes, GetParam().code_page), GetParam().text);
}

// A bad lead byte must not swallow what follows it: in "\x81 x" the space cannot be a trail byte,
// so only 0x81 turns into "?" and the space stays. With an unknown page ASCII still passes and
// other bytes become "?". The literal "A\x81" "B" is split because B is a hex digit and would
// otherwise join the escape.
INSTANTIATE_TEST_SUITE_P(
    Bytes, InvalidBytes,
    ::testing::Values(BadBytesCase{"UnassignedWestern", "A\x81" "B", 1252, "A?B"},
                      BadBytesCase{"LeadByteAtEnd", "ab\xb7", 936, "ab?"},
                      BadBytesCase{"LeadByteBeforeSpace", "\x81 x", 936, "? x"},
                      BadBytesCase{"StrayTrailJapanese", "\xfd\xfe", 932, "??"},
                      BadBytesCase{"UnknownCodePage", "ok\xe9", 99999, "ok?"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- name fields ----

TEST(NameField, TwentyDoubleByteCharactersFillFortyBytes) {
  const std::string name = Repeat("方", 20);
  const ansi::NameField field = ansi::EncodeNameField(name, 936);
  EXPECT_EQ(Hex(std::string_view(reinterpret_cast<const char*>(field.data()), 40)),
            Repeat("b7bd", 20));
  // The 20 characters take 40 bytes; the other 10 must be zero, since the first zero is where the
  // decoder ends the name.
  for (std::size_t i = 40; i < 50; ++i) EXPECT_EQ(field[i], 0) << i;
  EXPECT_EQ(ansi::DecodeNameField(field.data(), 936), name);
}

TEST(NameField, EmptyNameIsFiftyZeros) {
  const ansi::NameField field = ansi::EncodeNameField("", 936);
  for (uint8_t b : field) EXPECT_EQ(b, 0);
  EXPECT_EQ(ansi::DecodeNameField(field.data(), 936), "");
}

struct CutCase {
  const char* label;
  std::string utf8;
  int code_page;
  std::string kept;  // what the field decodes to
  std::size_t bytes;
};
std::ostream& operator<<(std::ostream& o, const CutCase& c) { return o << c.label; }

class LongNames : public ::testing::TestWithParam<CutCase> {};

TEST_P(LongNames, CutAtACharacterBoundaryKeepingTheZero) {
  const CutCase& c = GetParam();
  const ansi::NameField field = ansi::EncodeNameField(c.utf8, c.code_page);
  // Counts the bytes before the first zero, which is the length of the name as the field holds it.
  std::size_t used = 0;
  while (used < field.size() && field[used] != 0) ++used;
  EXPECT_EQ(used, c.bytes);
  // Looks past the first zero as well, so that half of a dropped character cannot remain further
  // back in the field.
  for (std::size_t i = used; i < field.size(); ++i) EXPECT_EQ(field[i], 0) << i;
  EXPECT_EQ(ansi::DecodeNameField(field.data(), c.code_page), c.kept);
}

// The limit is 49 encoded bytes, as the last of the 50 stays zero. It is counted after conversion:
// 60 Han characters in 1252 are 60 "?" of one byte each, of which 49 stay, however long their
// UTF-8 is.
INSTANTIATE_TEST_SUITE_P(
    Cuts, LongNames,
    ::testing::Values(
        CutCase{"ExactlyFortyNine", "a" + Repeat("方", 24), 936, "a" + Repeat("方", 24), 49},
        // 2 + 24 * 2 = 50: the 24th character would be cut in half, so it goes.
        CutCase{"HalfCharacterDropped", "ab" + Repeat("方", 24), 936, "ab" + Repeat("方", 23), 48},
        CutCase{"LongAscii", Repeat("x", 60), 1252, Repeat("x", 49), 49},
        CutCase{"ReplacementsCountToo", Repeat("方", 60), 1252, Repeat("?", 49), 49}),
    [](const auto& info) { return std::string(info.param.label); });

struct LossCase {
  const char* label;
  std::string utf8;
  int code_page;
  // Each character is listed once, in order of first appearance: "a方向方b" gives 方 and then 向. A
  // malformed byte is listed as it stands.
  std::vector<std::string> unencodable;
  // The end of the typed text that no longer fits, in its original UTF-8 and not as replacements.
  std::string cut;
};
std::ostream& operator<<(std::ostream& o, const LossCase& c) { return o << c.label; }

class NameLosses : public ::testing::TestWithParam<LossCase> {};

TEST_P(NameLosses, NameTheCharactersThatWillBeLost) {
  const LossCase& c = GetParam();
  const ansi::NameLoss loss = ansi::LossOf(c.utf8, c.code_page);
  EXPECT_EQ(loss.unencodable, c.unencodable);
  EXPECT_EQ(loss.cut, c.cut);
  EXPECT_EQ(loss.empty(), c.unencodable.empty() && c.cut.empty());
  // Nothing lost: the field gives the name back as typed.
  if (loss.empty()) {
    // Ties the report to the encoder: if no loss is announced, writing and reading the field must
    // return the very same text.
    const ansi::NameField field = ansi::EncodeNameField(c.utf8, c.code_page);
    EXPECT_EQ(ansi::DecodeNameField(field.data(), c.code_page), c.utf8);
  }
}

// A typed "?" is no loss, so "Gear 1?" reports nothing. Of 60 letters 49 fit and 11 are reported
// as cut. In the last case 49 characters fill the field as "?", so 向 is reported as cut and not as
// unencodable.
INSTANTIATE_TEST_SUITE_P(
    Names, NameLosses,
    ::testing::Values(
        LossCase{"Empty", "", 1252, {}, ""},
        LossCase{"AsciiAnywhere", "Gear 1?", 936, {}, ""},
        LossCase{"HanInGbk", "方向盘", 936, {}, ""},
        LossCase{"WesternInWestern", "Gänge €", 1252, {}, ""},
        LossCase{"HanInWestern", "变速", 1252, {"变", "速"}, ""},
        LossCase{"EachOnceInOrder", "a方向方b", 1252, {"方", "向"}, ""},
        LossCase{"CyrillicInWestern", "Пуск", 1252, {"П", "у", "с", "к"}, ""},
        LossCase{"EmojiInGbk", "x😀", 936, {"😀"}, ""},
        LossCase{"MalformedUtf8", std::string("a\xff", 2), 1252, {std::string("\xff", 1)}, ""},
        LossCase{"ExactlyFortyNine", "a" + Repeat("方", 24), 936, {}, ""},
        LossCase{"HalfCharacterCut", "ab" + Repeat("方", 24), 936, {}, "方"},
        LossCase{"LongAscii", Repeat("x", 60), 1252, {}, Repeat("x", 11)},
        // Only what reaches the field is said to become "?"; the rest is cut.
        LossCase{"BothLosses", Repeat("方", 49) + "向", 1252, {"方"}, "向"}),
    [](const auto& info) { return std::string(info.param.label); });

// The encoder keeps the last byte zero, so a field without any zero has to be filled by hand. The
// decoder must then stop at 50 bytes by itself.
TEST(NameField, WithoutZeroAllFiftyBytesAreTheName) {
  ansi::NameField field;
  field.fill('x');
  EXPECT_EQ(ansi::DecodeNameField(field.data(), 1252), Repeat("x", 50));
  // The last byte is a lead byte whose trail would lie outside the field.
  std::string bytes = "AB" + Repeat("\xb7\xbd", 23) + "x\xb7";
  // 2 + 23 * 2 + 2 = 50. This has to be an ASSERT, because the copy below would write past the
  // field if the string were longer.
  ASSERT_EQ(bytes.size(), 50u);
  std::copy(bytes.begin(), bytes.end(), field.begin());
  EXPECT_EQ(ansi::DecodeNameField(field.data(), 936), "AB" + Repeat("方", 23) + "x?");
}

TEST(NameField, EveryByteValueDecodesWithoutFailure) {
  for (int cp : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    SCOPED_TRACE(cp);
    ansi::NameField field{};
    // Starts at 1, since a field of zeros is an empty name and would fail the check for text.
    for (int lead = 1; lead < 256; ++lead) {
      field.fill(static_cast<uint8_t>(lead));
      const std::string text = ansi::DecodeNameField(field.data(), cp);
      EXPECT_FALSE(text.empty()) << lead;
      // What decoding gives can be written back, cut to the field.
      const ansi::NameField again = ansi::EncodeNameField(text, cp);
      // Decoded text may need more bytes than the field offers, so only the closing zero is
      // required here, not an equal field.
      EXPECT_EQ(again[49], 0) << lead;
    }
  }
}

// A name the fuzzer found: the converter's last flush fails with nothing
// left to read, which once stepped past the end of the input.
TEST(NameField, AFailedLastFlushEndsTheDecoding) {
  const std::string bytes =
      "\xe3\xae" + std::string(30, '\xa0') + "\xa2\xe8";
  for (int cp : {874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
    SCOPED_TRACE(cp);
    const std::string text = ansi::Decode(bytes, cp);
    EXPECT_FALSE(text.empty());
    // A UTF-8 character takes at most 4 bytes, so one character for each of the 34 input bytes
    // stays within 136. A decoder running past its input would be likely to exceed that.
    EXPECT_LE(text.size(), 4 * bytes.size());
  }
}

}  // namespace
