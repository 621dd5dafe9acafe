// A page that reaches up to the main window and past its model.
#include "shell/Kelvane.h"

void Store() { flash.at(0) = 1; }
