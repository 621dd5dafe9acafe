// A rule that needs the toolkit.
#pragma once

#include <QString>
