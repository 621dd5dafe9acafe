// Folders and file names as users have them outside English, relative, in
// UTF-8: Latin accents, CJK, a space, and a long path whose UTF-8 is longer
// than Windows' 260-character limit (its UTF-16 is not). On Windows each
// must reach the wide calls; through the ANSI ones they turn into other
// names or into files that are not there.
#pragma once

#include <string>
#include <vector>

namespace test_paths {

inline std::string LongPath() {
  std::string p;
  for (int i = 0; i < 7; ++i) p += "Überlänge-名前-" + std::to_string(i) + "-ééééé/";
  return p + "Ünïcödé 方向盘 profile.kelvane";
}

inline const std::vector<std::string>& UnicodeProfilePaths() {
  static const std::vector<std::string> paths = {
      "José/Zoë-方.kelvane",
      "张伟/文档/车 7.kelvane",
      "with space/car 7.kelvane",
      LongPath(),
  };
  return paths;
}

}  // namespace test_paths
