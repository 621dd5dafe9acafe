/*
 * Thin wrappers through which the editor's panels get their font weights and shared pictures.
 */
#include "editor/Look.h"

#include "shell/Fonts.h"
#include "shell/Resources.h"

namespace look {

QFont Font(double point_size, bool medium) { return StudioFont(point_size, medium ? QFont::Medium : QFont::Normal); }

QImage Picture(const QString& name) { return resources::Image(name); }

}  // namespace look
