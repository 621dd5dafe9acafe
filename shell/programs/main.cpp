// The Kelvane studio.
#include "shell/Studio.h"

int main(int argc, char** argv) { return RunStudio(argc, argv); }
