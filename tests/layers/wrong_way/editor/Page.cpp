// A page that reaches up to the main window.
#include "shell/Kelvane.h"
