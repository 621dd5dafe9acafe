/*
 * Turns the 28 channel names into list entries and moves them between QStrings and the image's
 * name fields. The caption and display functions are pure. BuildNameLists splits the names by
 * index range into four lists, and ApplyNameLists lays those over lists the caller owns. ReadName
 * and WriteName leave decoding and encoding to the ansi functions and address a field through
 * img::NameOffset; neither checks the index.
 */
#include "lights/names/NameStrings.h"

#include <algorithm>

#include "device/SKelvane_Flash.h"
#include "lights/rules/AnsiCodec.h"

QString NameCaption(int i) {
  if (i >= 0 && i < 12) return QStringLiteral("OUT%1").arg(i + 1);
  // Numbering restarts at 12: i = 12 gives IN1 and i = 23 gives IN12.
  if (i >= 12 && i < 24) return QStringLiteral("IN%1").arg(i - 11);
  switch (i) {
    case 24: return QStringLiteral("AN1");
    case 25: return QStringLiteral("AN2");
    case 26: return QStringLiteral("OUT13-20");
    case 27: return QStringLiteral("OUT21-28");
    default: return {};
  }
}

QString NameDisplayString(int i, const QString& name) {
  return NameCaption(i) + QLatin1Char(' ') + name;
}

NameLists BuildNameLists(const NameTexts& names) {
  NameLists lists;
  for (int i = 0; i < 12; ++i) lists.output << NameDisplayString(i, names[i]);
  for (int i = 12; i < 24; ++i) lists.input << NameDisplayString(i, names[i]);
  for (int i = 24; i < 26; ++i) lists.an << NameDisplayString(i, names[i]);
  for (int i = 26; i < 28; ++i) lists.di << NameDisplayString(i, names[i]);
  return lists;
}

namespace {
// Pads before assigning, so list[first + k] exists: with first = 1 and 12 texts, an empty list
// grows to 13 entries.
void Place(QStringList& list, qsizetype first, const QStringList& texts) {
  while (list.size() < first + texts.size()) list << QString();
  for (qsizetype k = 0; k < texts.size(); ++k) list[first + k] = texts[k];
}
}  // namespace

void ApplyNameLists(const NameLists& lists, QStringList& output_str, QStringList& motec_str,
                    QStringList& en_an_str, QStringList& en_di_str) {
  Place(output_str, 0, lists.output);
  Place(motec_str, 1, lists.input);
  Place(en_an_str, 0, lists.an);
  Place(en_di_str, 0, lists.di);
}

QString ReadName(const SKelvane_Flash& image, int i, int code_page) {
  return QString::fromStdString(
      ansi::DecodeNameField(image.bytes() + img::NameOffset(i), code_page));
}

void WriteName(SKelvane_Flash& image, int i, const QString& name, int code_page) {
  const ansi::NameField field = ansi::EncodeNameField(name.toStdString(), code_page);
  std::copy(field.begin(), field.end(), image.bytes() + img::NameOffset(i));
}
