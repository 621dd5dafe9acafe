#include "SKelvane_Flash.h"

S_Factory_Data::S_Factory_Data()
    : reserved0(0), factory_year(0), factory_month(0), factory_day(0) {
  // Bytes 1..8 carry nothing; zeroed only so that every copy is deterministic.
  std::memset(reserved1, 0, sizeof reserved1);
  std::memset(reserved13, 0, sizeof reserved13);
  std::memset(user_name, 0, sizeof user_name);
  std::memset(distributor_name, 0, sizeof distributor_name);
}

SKelvane_Flash::SKelvane_Flash() {
  // Everything after the owner block starts at zero, except the two brightnesses.
  std::memset(bytes() + img::kCar, 0, img::kSize - img::kCar);
  led_brightness = 255;
  button_brightness = 255;
}

SKelvane_Flash flash;
