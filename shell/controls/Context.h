// What a page reads and writes: the device link and the configuration image
// it holds. The main window hands its own to every page; a page built
// without one works on the program's link and image.
#pragma once

#include "device/CKelvane.h"

struct Context {
  CKelvane* link = &kelvane;

  CKelvane& Link() const { return *link; }
  SKelvane_Flash& Image() const { return link->image(); }
};
