// main() of the GoogleTest programs with widgets.
#include "tests/support/WidgetTests.h"

int main(int argc, char** argv) { return RunWidgetTests(argc, argv); }
