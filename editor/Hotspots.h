// The hot-spots laid over the wheel picture (762 x 399) and how each shows
// its input's state: button discs, toggle rings, trigger-LED squares and
// pictures, knob rings.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

#include "device/SKelvane_Flash.h"
#include "lights/widgets/Paint.h"

namespace hotspots {

struct Spot {
  int number;  // input number, the plate's name; 25..30 are display elements
  QRect rect;  // in the wheel picture's pixels
};

// Every element in number order: 13..24 inputs, 25..26 knob rings, 27..30 LED
// colour squares, 31..34 trigger LEDs (over the squares), 46 the RPM light bar.
const std::vector<Spot>& Spots();

// True for the numbers a click selects (OnSet): 13..24 and 31..34.
bool Selectable(int n);

// A button's disc: its lighting colour, or white-ringed in the active colour.
DrawnShape ButtonMarker(int w, bool selected, const QColor& c);
// A toggle's ring: 4 px of its lighting colour, or ringed in white.
DrawnShape ToggleMarker(int w, bool selected, const QColor& c);
// After a colour slot was applied: a plain 3-px ring.
DrawnShape ToggleSlotMarker(int w, const QColor& c);
// The white ring shown over a selected knob.
DrawnShape KnobRing();
// Picture over trigger LED n (31..34): "selected_N.png" or "unselected_N.png", N = n - 30.
QString TriggerPicture(int n, bool selected);

// Preview colour of the HSV colour stored at `offset`.
QColor ColorAt(const SKelvane_Flash& image, std::size_t offset);

}  // namespace hotspots
