// Where the pictures and files are found: beside the program in the build
// tree, share/kelvane relative to it once installed, and what is said when
// neither holds them.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "shell/widgets/ResourceLookup.h"

namespace {

struct LookupCase {
  const char* name;
  std::vector<const char*> folders;  // made under the temporary root
  const char* program_dir;
  const char* found;  // relative to the root; "" for none
};

const LookupCase kLookupCases[] = {
    {"BuildTree", {"build/bin/images", "build/bin/files"}, "build/bin", "build/bin"},
    {"Installed", {"usr/bin", "usr/share/kelvane/images"}, "usr/bin", "usr/share/kelvane"},
    {"InstalledElsewhere", {"opt/k/bin", "opt/k/share/kelvane/images"}, "opt/k/bin", "opt/k/share/kelvane"},
    {"BesideTheProgramFirst", {"usr/bin/images", "usr/share/kelvane/images"}, "usr/bin", "usr/bin"},
    {"FilesAloneAreNotEnough", {"usr/bin/files", "usr/share/kelvane/files"}, "usr/bin", ""},
    {"Neither", {"usr/bin"}, "usr/bin", ""},
};

class ResourceLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ResourceLookup, FindsTheFirstFolderWithPictures) {
  const LookupCase& c = GetParam();
  QTemporaryDir root;
  for (const char* folder : c.folders) ASSERT_TRUE(QDir().mkpath(root.filePath(folder)));
  const QStringList candidates =
      resources::DataDirCandidates(root.filePath(c.program_dir), QStringLiteral("../share/kelvane"));
  EXPECT_EQ(resources::FindDataDir(candidates), *c.found ? root.filePath(c.found) : QString());
}

INSTANTIATE_TEST_SUITE_P(Layouts, ResourceLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResourceLookupText, NamesEveryFolderLookedIn) {
  const QStringList candidates =
      resources::DataDirCandidates(QStringLiteral("/usr/bin"), QStringLiteral("../share/kelvane"));
  EXPECT_EQ(candidates, (QStringList{"/usr/bin", "/usr/share/kelvane"}));
  EXPECT_EQ(resources::LookedIn(candidates, QStringLiteral("images")),
            QStringLiteral("/usr/bin/images or /usr/share/kelvane/images"));
  // A data folder that is the program's own is looked in once.
  EXPECT_EQ(resources::DataDirCandidates(QStringLiteral("/opt/k"), QStringLiteral(".")), QStringList{"/opt/k"});
}

}  // namespace
