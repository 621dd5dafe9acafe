// main() of the hidraw tier's GoogleTest programs: under libumockdev-preload.
#include <gtest/gtest.h>

#include "tests/hidraw/HidrawHub.h"

int main(int argc, char** argv) {
  EnsureUmockdevPreload(argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
