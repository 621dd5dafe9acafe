/*
 * Holds the geometry of the elements over the wheel picture and turns an input's state into what
 * is painted there. Spots gives the rectangles, Selectable filters the numbers a click may choose,
 * and the marker functions return finished shapes or picture names without touching a widget.
 * ColorAt supplies the stored colour that callers pass to the markers.
 */
#include "editor/Hotspots.h"

#include "lights/color/Cled_panel.h"
#include "lights/color/LedColorEdit.h"
#include "lights/widgets/Paint.h"
#include "lights/rules/ColorModel.h"

namespace hotspots {

const std::vector<Spot>& Spots() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const std::vector<Spot> spots = [] {
    std::vector<Spot> s = {
        {13, {138, 19, 36, 36}},  {14, {173, 255, 36, 36}}, {15, {153, 326, 36, 36}},
        {16, {571, 326, 36, 36}}, {17, {552, 255, 36, 36}}, {18, {588, 19, 36, 36}},
        {19, {214, 26, 24, 24}},  {20, {524, 26, 24, 24}},
        {21, {2, 0, 86, 318}},    {22, {671, 3, 86, 318}},
        {23, {221, 312, 60, 60}}, {24, {487, 312, 60, 60}},
        {25, {221, 312, 60, 60}}, {26, {487, 312, 60, 60}},
        {27, {251, 35, 28, 14}},  {28, {259, 21, 28, 14}},  {29, {473, 21, 28, 14}},
        {30, {479, 35, 28, 14}},
    };
    // Trigger LEDs reuse the squares' rectangles. The list starts at number 13, so 31 reads s[31 -
    // 4 - 13] = s[14], which is element 27, and 34 reads s[17], element 30. Inserting an entry
    // before them would shift this index.
    for (int n = 31; n <= 34; ++n) s.push_back({n, s[n - 4 - 13].rect});
    s.push_back({46, {287, 7, 186, 42}});
    return s;
  }();
  return spots;
}

// Leaves out 25..30 and 46, which have spots but are not inputs to select.
bool Selectable(int n) { return (n >= 13 && n <= 24) || (n >= 31 && n <= 34); }

DrawnShape ButtonMarker(int w, bool selected, const QColor& c) {
  return selected ? PaintCircle(w, 2, Qt::white, c) : PaintCircle(w, 0, c, c);
}

DrawnShape ToggleMarker(int w, bool selected, const QColor& c) {
  return selected ? PaintDonut(w, 4, 2, c, Qt::white, Qt::transparent) : PaintCircle(w, 4, c, Qt::transparent);
}

DrawnShape ToggleSlotMarker(int w, const QColor& c) { return PaintCircle(w, 3, c, Qt::transparent); }

DrawnShape KnobRing() { return PaintCircle(60, 3, Qt::white, Qt::transparent); }

QString TriggerPicture(int n, bool selected) {
  return QStringLiteral("%1_%2.png").arg(selected ? "selected" : "unselected").arg(n - 30);
}

QColor ColorAt(const SKelvane_Flash& image, std::size_t offset) {
  return ToQColor(ToRgb(LoadColor(image, EditedColor{.offset = offset})));
}

}  // namespace hotspots
