// Fonts and pictures of the settings editor's panels.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

namespace look {

// The studio's type: "Source Han Sans SC Normal" or "... Medium".
QFont Font(double point_size, bool medium = false);

// A picture from images/ beside the program, decoded once. A missing picture
// throws, as at start-up every picture must be there.
QImage Picture(const QString& name);

}  // namespace look
