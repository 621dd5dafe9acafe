// Which file holds a picture drawn for a screen ratio: the generator writes
// each picture at every ratio below, and the studio picks among them.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>

namespace pictures {

// Device pixels per device-independent pixel the pictures are drawn for.
inline constexpr std::array<double, 3> kDrawnRatios = {1.0, 1.5, 2.0};

// "home.png" at 1, "home@1.5x.png" at 1.5, "home@2x.png" at 2.
inline std::string FileName(std::string_view name, double ratio) {
  if (ratio == 1.0) return std::string(name);
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string_view suffix = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  std::string times = std::to_string(ratio);  // "1.500000"
  times.erase(times.find_last_not_of('0') + 1);
  if (times.back() == '.') times.pop_back();
  return std::string(stem) + '@' + times + 'x' + std::string(suffix);
}

// The pixel size of `logical` device-independent pixels drawn at `ratio`.
inline int PixelsAt(int logical, double ratio) { return static_cast<int>(std::lround(logical * ratio)); }

}  // namespace pictures
