// The 28 channel names: their captions, the display strings the channel lists
// show, and the name fields of the image. No widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

struct SKelvane_Flash;

inline constexpr int kNameCount = 28;
using NameTexts = std::array<QString, kNameCount>;

// "OUT1".."OUT12" (fields 0..11), "IN1".."IN12" (12..23), "AN1", "AN2",
// "OUT13-20", "OUT21-28".
QString NameCaption(int i);

// caption + " " + name; an empty name leaves the caption and one space.
QString NameDisplayString(int i, const QString& name);

// The display strings of the four channel lists.
struct NameLists {
  QStringList output;  // output-channel list entries 0..11
  QStringList input;   // input-channel list entries 1..12
  QStringList an;      // knob analogue-output list, 2 entries
  QStringList di;      // knob switch-output list, 2 entries
};
NameLists BuildNameLists(const NameTexts& names);

// Puts the display strings into the settings page's lists: output_str 0..11,
// motec_str 1..12 (its "Off" and the ECU conditions stay), en_an_str and
// en_di_str whole. A list shorter than its named entries is filled up.
void ApplyNameLists(const NameLists& lists, QStringList& output_str, QStringList& motec_str,
                    QStringList& en_an_str, QStringList& en_di_str);

// Name i of the image in the given code page.
QString ReadName(const SKelvane_Flash& image, int i, int code_page);
// Writes a name into field i: encoded, cut to 49 bytes at a character
// boundary, zero-filled to 50.
void WriteName(SKelvane_Flash& image, int i, const QString& name, int code_page);
