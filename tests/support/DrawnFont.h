// A small TrueType font made in memory for the text tests: a space, a full
// stop, the digits and "V", each glyph a block of its own height, with the
// digit widths and kerning pairs the test asks for. It lets a test show
// what the studio does with a font whose digits are not all alike, which
// the fonts of a test machine cannot be relied on to have.
#pragma once

#include <QByteArray>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace drawn_font {

struct Spec {
  QString family;
  std::array<int, 10> digit_advance{};  // font units of 1000 to the em
  // Kerning between two of the font's characters, in font units.
  std::vector<std::pair<std::pair<char, char>, int>> kerning;
};

namespace detail {

class Bytes {
 public:
  void U8(int v) { b_.push_back(static_cast<char>(v & 0xFF)); }
  void U16(int v) { U8(v >> 8); U8(v); }
  void U32(uint32_t v) { U16(static_cast<int>(v >> 16)); U16(static_cast<int>(v & 0xFFFF)); }
  void Zeros(int n) { b_.append(n, '\0'); }
  void Append(const QByteArray& other) { b_.append(other); }
  void Pad4() { while (b_.size() % 4) U8(0); }
  const QByteArray& data() const { return b_; }
  int size() const { return static_cast<int>(b_.size()); }

 private:
  QByteArray b_;
};

inline uint32_t Checksum(const QByteArray& table) {
  uint32_t sum = 0;
  for (qsizetype i = 0; i < table.size(); i += 4) {
    uint32_t word = 0;
    for (int k = 0; k < 4; ++k)
      word = (word << 8) | static_cast<uint8_t>(i + k < table.size() ? table[i + k] : 0);
    sum += word;
  }
  return sum;
}

struct Glyph {
  int advance = 0;
  int width = 0, height = 0;  // the block; none when 0
};

}  // namespace detail

// The font's file bytes.
inline QByteArray Build(const Spec& spec) {
  using detail::Bytes;
  // Glyphs: 0 .notdef, 1 space, 2 full stop, 3..12 the digits, 13 V.
  const std::string chars = " .0123456789V";
  std::vector<detail::Glyph> glyphs = {{500, 400, 700}, {300, 0, 0}, {250, 120, 120}};
  for (int d = 0; d < 10; ++d) {
    const int a = spec.digit_advance[static_cast<std::size_t>(d)];
    glyphs.push_back({a, std::max(a - 120, 40), 300 + 40 * d});
  }
  glyphs.push_back({650, 520, 700});
  const int count = static_cast<int>(glyphs.size());
  auto glyph_of = [&](char c) { return static_cast<int>(chars.find(c)) + 1; };

  std::map<std::string, QByteArray> tables;
  // glyf and loca: one clockwise rectangle per glyph with a block.
  Bytes glyf, loca;
  for (const detail::Glyph& g : glyphs) {
    loca.U32(static_cast<uint32_t>(glyf.size()));
    if (g.width == 0) continue;
    const int x0 = 60, y0 = 0, x1 = 60 + g.width, y1 = g.height;
    glyf.U16(1);
    glyf.U16(x0); glyf.U16(y0); glyf.U16(x1); glyf.U16(y1);
    glyf.U16(3);  // the contour's last point
    glyf.U16(0);  // no instructions
    for (int i = 0; i < 4; ++i) glyf.U8(1);  // on the curve, both coordinates as words
    const int xs[] = {x0, x0, x1, x1}, ys[] = {y0, y1, y1, y0};
    for (int i = 0, last = 0; i < 4; last = xs[i], ++i) glyf.U16(xs[i] - last);
    for (int i = 0, last = 0; i < 4; last = ys[i], ++i) glyf.U16(ys[i] - last);
    glyf.Pad4();
  }
  loca.U32(static_cast<uint32_t>(glyf.size()));
  tables["glyf"] = glyf.data();
  tables["loca"] = loca.data();

  int widest = 0;
  for (const detail::Glyph& g : glyphs) widest = std::max(widest, g.advance);
  Bytes head;
  head.U32(0x00010000); head.U32(0x00010000);
  head.U32(0);  // checksum adjustment, set below
  head.U32(0x5F0F3CF5);
  head.U16(0x0003); head.U16(1000);
  head.Zeros(16);  // created, modified
  head.U16(0); head.U16(0); head.U16(widest); head.U16(800);
  head.U16(0); head.U16(8); head.U16(2);
  head.U16(1);  // long offsets in loca
  head.U16(0);
  tables["head"] = head.data();

  Bytes hhea;
  hhea.U32(0x00010000);
  hhea.U16(800); hhea.U16(-200 & 0xFFFF); hhea.U16(0);
  hhea.U16(widest); hhea.U16(0); hhea.U16(0); hhea.U16(widest);
  hhea.U16(1); hhea.U16(0); hhea.U16(0);
  hhea.Zeros(8);
  hhea.U16(0); hhea.U16(count);
  tables["hhea"] = hhea.data();

  Bytes hmtx;
  for (const detail::Glyph& g : glyphs) {
    hmtx.U16(g.advance);
    hmtx.U16(g.width ? 60 : 0);
  }
  tables["hmtx"] = hmtx.data();

  Bytes maxp;
  maxp.U32(0x00010000); maxp.U16(count); maxp.U16(4); maxp.U16(1);
  maxp.U16(0); maxp.U16(0); maxp.U16(2);
  maxp.Zeros(18);
  tables["maxp"] = maxp.data();

  // cmap: format 4, one segment per run of characters.
  std::vector<std::pair<int, int>> segments = {{' ', ' '}, {'.', '.'}, {'0', '9'}, {'V', 'V'}, {0xFFFF, 0xFFFF}};
  const int seg_count = static_cast<int>(segments.size());
  int search = 1, selector = 0;
  while (search * 2 <= seg_count) search *= 2, ++selector;
  Bytes sub;
  sub.U16(4); sub.U16(16 + 8 * seg_count); sub.U16(0);
  sub.U16(2 * seg_count); sub.U16(2 * search); sub.U16(selector); sub.U16(2 * seg_count - 2 * search);
  for (const auto& s : segments) sub.U16(s.second);
  sub.U16(0);
  for (const auto& s : segments) sub.U16(s.first);
  for (const auto& s : segments)
    sub.U16(s.first == 0xFFFF ? 1 : (glyph_of(static_cast<char>(s.first)) - s.first) & 0xFFFF);
  for (int i = 0; i < seg_count; ++i) sub.U16(0);
  Bytes cmap;
  cmap.U16(0); cmap.U16(1); cmap.U16(3); cmap.U16(1); cmap.U32(12);
  cmap.Append(sub.data());
  tables["cmap"] = cmap.data();

  // name: family, style, full name and PostScript name, in UTF-16.
  const QString style = QStringLiteral("Regular");
  const QStringList names = {spec.family, style, spec.family, QString(spec.family).remove(u' ')};
  const int ids[] = {1, 2, 4, 6};
  Bytes name, strings;
  name.U16(0); name.U16(static_cast<int>(names.size())); name.U16(6 + 12 * static_cast<int>(names.size()));
  for (int i = 0; i < names.size(); ++i) {
    name.U16(3); name.U16(1); name.U16(0x0409); name.U16(ids[i]);
    name.U16(static_cast<int>(names[i].size() * 2)); name.U16(strings.size());
    for (QChar c : names[i]) strings.U16(c.unicode());
  }
  name.Append(strings.data());
  tables["name"] = name.data();

  Bytes os2;
  os2.U16(4); os2.U16(500); os2.U16(400); os2.U16(5); os2.U16(0);
  os2.Zeros(20);  // sub- and superscripts, strikeout
  os2.U16(0); os2.Zeros(10);  // family class, PANOSE
  os2.U32(1); os2.Zeros(12);  // Basic Latin
  os2.Append("KLVN");
  os2.U16(0x40); os2.U16(' '); os2.U16('V');
  os2.U16(800); os2.U16(-200 & 0xFFFF); os2.U16(0);
  os2.U16(800); os2.U16(200);
  os2.U32(1); os2.U32(0);
  os2.U16(500); os2.U16(700); os2.U16(0); os2.U16(' '); os2.U16(2);
  tables["OS/2"] = os2.data();

  Bytes post;
  post.U32(0x00030000); post.U32(0); post.U16(-100 & 0xFFFF); post.U16(50);
  post.Zeros(20);
  tables["post"] = post.data();

  if (!spec.kerning.empty()) {
    std::vector<std::pair<uint32_t, int>> pairs;
    for (const auto& [chars_pair, value] : spec.kerning)
      pairs.push_back({static_cast<uint32_t>(glyph_of(chars_pair.first)) << 16 |
                           static_cast<uint32_t>(glyph_of(chars_pair.second)),
                       value});
    std::sort(pairs.begin(), pairs.end());
    const int n = static_cast<int>(pairs.size());
    int range = 1, level = 0;
    while (range * 2 <= n) range *= 2, ++level;
    Bytes kern;
    kern.U16(0); kern.U16(1);
    kern.U16(0); kern.U16(14 + 6 * n); kern.U16(0x0001);
    kern.U16(n); kern.U16(6 * range); kern.U16(level); kern.U16(6 * (n - range));
    for (const auto& [key, value] : pairs) {
      kern.U32(key);
      kern.U16(value & 0xFFFF);
    }
    tables["kern"] = kern.data();
  }

  // The file: the table directory, in tag order, then the tables.
  const int n = static_cast<int>(tables.size());
  int range = 1, level = 0;
  while (range * 2 <= n) range *= 2, ++level;
  Bytes file;
  file.U32(0x00010000); file.U16(n); file.U16(16 * range); file.U16(level); file.U16(16 * (n - range));
  int offset = 12 + 16 * n;
  std::vector<int> offsets;
  for (const auto& [tag, table] : tables) {
    file.Append(QByteArray::fromStdString(tag));
    file.U32(detail::Checksum(table));
    file.U32(static_cast<uint32_t>(offset));
    file.U32(static_cast<uint32_t>(table.size()));
    offsets.push_back(offset);
    offset += static_cast<int>((table.size() + 3) / 4 * 4);
  }
  int head_at = 0, i = 0;
  for (const auto& [tag, table] : tables) {
    if (tag == "head") head_at = offsets[static_cast<std::size_t>(i)];
    file.Append(table);
    file.Pad4();
    ++i;
  }
  QByteArray bytes = file.data();
  const uint32_t adjust = 0xB1B0AFBAu - detail::Checksum(bytes);
  for (int k = 0; k < 4; ++k) bytes[head_at + 8 + k] = static_cast<char>(adjust >> (24 - 8 * k));
  return bytes;
}

// Builds the font and adds it to the application's fonts; its family as
// the font database knows it, or empty when the font was refused.
inline QString Install(const Spec& spec) {
  const int id = QFontDatabase::addApplicationFontFromData(Build(spec));
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QString() : families.front();
}

}  // namespace drawn_font
