// What the model tells the pages: the key after a set, every key once after
// a full read, nothing for a write that only goes out.
#include <gtest/gtest.h>

#include <vector>

#include "device/CKelvane.h"
#include "shell/widgets/HubModel.h"

using settings::At;
using settings::KeySet;
using settings::Origin;

namespace {

struct Notice {
  KeySet keys;
  Origin why;
};

TEST(HubModel, TellsWhatChangedAndWhy) {
  SKelvane_Flash image;
  HubModel model(image);  // no hub: the notices are the same
  std::vector<Notice> heard;
  QObject::connect(&model, &HubModel::changed, [&](const KeySet& keys, Origin why) { heard.push_back({keys, why}); });

  model.Set(At(img::kLedBrightness), 200);
  model.Send(At(img::kCanRate), 2);  // not stored: nothing changed here
  model.Commit({At(img::kRpmSteps), At(img::kShiftLevel)});
  EXPECT_FALSE(model.TakeFullRead());  // no full read yet
  model.FullReadDone().store(true);
  EXPECT_TRUE(model.TakeFullRead());
  EXPECT_FALSE(model.TakeFullRead());  // told once

  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].keys, KeySet{At(img::kLedBrightness)});
  EXPECT_EQ(heard[0].why, Origin::kPage);
  EXPECT_EQ(heard[1].keys, (KeySet{At(img::kRpmSteps), At(img::kShiftLevel)}));
  EXPECT_EQ(heard[2].keys, KeySet::All());
  EXPECT_EQ(heard[2].why, Origin::kHub);
  EXPECT_EQ(image.at(img::kLedBrightness), 200);
}

TEST(HubModel, TheDefaultModelWorksOnTheProgramsLinkAndImage) {
  EXPECT_EQ(HubModel::Default().Link(), &kelvane);
  EXPECT_EQ(&HubModel::Default().Image(), &flash);
}

}  // namespace
