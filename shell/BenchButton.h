// The header's "Bench Test" button, which opens the input bench test page.
#pragma once

#include <functional>

class MyLabel;
class QWidget;

// Builds the button at the header's left, on the window's plate.
MyLabel* AddBenchButton(QWidget* background, std::function<void()> open);
