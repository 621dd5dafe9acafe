// An opaque plate that stands behind a full page while it is shown, so that
// nothing of the settings page below peeks out around the page's rounded
// frame. It follows the page's visibility and stacking on its own.
#pragma once

#include <QColor>
#include <QRect>

#include "shell/widgets/Palette.h"

class QWidget;

// The area below the header of the 1200 x 700 window.
inline constexpr QRect kPageArea{0, 50, 1200, 650};

void AttachBackdrop(QWidget* page, const QRect& area = kPageArea, const QColor& color = look::kBackdrop);
