// See-through windows: opaque, with the see-through parts cut out by a mask
// that follows the pictures of their plates.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include "editor/widgets/Cconfirm_form.h"
#include "shell/Kelvane.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Pictures.h"
#include "shell/widgets/Resources.h"
#include "shell/widgets/WindowShape.h"
#include "tests/support/StudioWindow.h"

namespace {

// The mask keeps exactly the frame's pixels of alpha 128 and more, and the
// frame has see-through pixels to cut.
void ExpectMaskFollowsAlpha(const QRegion& mask, const QImage& frame) {
  int wrong = 0, see_through = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const bool opaque = qAlpha(frame.pixel(x, y)) >= 128;
      see_through += !opaque;
      wrong += mask.contains(QPoint(x, y)) != opaque;
    }
  EXPECT_GT(see_through, 0);
  EXPECT_EQ(wrong, 0);
}

// The dialog frame's rounded corners show the desktop, and nothing else does.
TEST(WindowShape, RoundedCornersAreSeeThroughAndNothingElse) {
  QWidget dialog;
  Transparent(&dialog);
  dialog.resize(330, 210);
  auto* plate = new MyLabel(&dialog);
  plate->setGeometry(0, 0, 330, 210);
  plate->setPicture(pictures::Get(QStringLiteral("message_box.png")));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  EXPECT_FALSE(dialog.testAttribute(Qt::WA_TranslucentBackground));
  const QRegion mask = dialog.mask();
  for (const QPoint corner : {QPoint(0, 0), QPoint(329, 0), QPoint(0, 209), QPoint(329, 209)})
    EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
  const QImage frame = QImage(resources::ImagePath(QStringLiteral("message_box.png")));
  ExpectMaskFollowsAlpha(mask, frame);
}

// The confirmation box is opaque like the other dialogs: its frame's rounded
// corners (and the strip right and below it that the frame leaves) show the
// desktop, the rest is the frame's.
TEST(WindowShape, TheConfirmationBoxIsCutToItsFrame) {
  Cconfirm_form form(nullptr, QStringLiteral("Import profile"), QStringLiteral("Write the profile to the hub?"),
                     QStringLiteral("Write"));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_FALSE(form.testAttribute(Qt::WA_TranslucentBackground));
  const QRegion mask = form.mask();
  ASSERT_FALSE(mask.isEmpty());
  const QImage frame = form.l[0]->image();
  ASSERT_EQ(frame.size(), form.size());
  ExpectMaskFollowsAlpha(mask, frame);
  for (const QPoint corner : {QPoint(0, 0), QPoint(form.width() - 2, 0), QPoint(0, form.height() - 2)})
    EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
  // What the mask keeps is painted opaque: the frame over the key colour.
  const QImage shown = form.grab().toImage();
  for (const QPoint p : {QPoint(form.width() / 2, 1), QPoint(form.width() / 2, form.height() / 2),
                         QPoint(1, form.height() / 2)})
    EXPECT_EQ(shown.pixelColor(p).alpha(), 255) << p.x() << "," << p.y();
}

// The main window's background covers it all: nothing is see-through, so it
// needs neither a mask nor a translucent surface.
TEST(WindowShape, TheMainWindowIsOpaqueThroughout) {
  Kelvane window(QStringList{}, DrivenOptions());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(window.mask().isEmpty());
  const QImage shown = window.grab().toImage();
  for (const QPoint p : {QPoint(0, 0), QPoint(1199, 0), QPoint(0, 699), QPoint(1199, 699), QPoint(600, 350)})
    EXPECT_EQ(shown.pixelColor(p).alpha(), 255) << p.x() << "," << p.y();
}

}  // namespace
