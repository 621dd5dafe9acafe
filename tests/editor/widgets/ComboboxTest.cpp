// The drop-down: its measures, entries built when first opened, opening and
// closing by focus, thumb dragging and wheel scrolling.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <vector>

#include "editor/rules/FunctionLists.h"
#include "editor/widgets/Ccombobox.h"
#include "editor/widgets/ListTexts.h"
#include "shell/widgets/MyControls.h"
#include "tests/support/QtInput.h"

TEST(ComboGeometry, FortyOneEntries) {
  const combo::Geometry g = combo::Measure(155, 32, 41);
  EXPECT_EQ(g.base_w, 155);
  EXPECT_EQ(g.base_h, 38 * 5);
  EXPECT_EQ(g.box_w, 130);
  EXPECT_EQ(g.box_h, 36 * 5);
  EXPECT_EQ(g.strip_h, 37 * 41 - 5);
  EXPECT_EQ(g.bar_x, 5 + 130 + 5);
  EXPECT_EQ(g.bar_h, 180 * 5 / 41);
  // The last thumb place shows the last entry whole.
  const int last = combo::ClampThumb(g, 10000);
  EXPECT_EQ(last, 180 - 21);
  EXPECT_GE(combo::StripTop(g, last) + g.box_h, g.strip_h);
  EXPECT_EQ(combo::ClampThumb(g, -3), 0);
}

TEST(ComboGeometry, FiveEntriesDoNotScroll) {
  const combo::Geometry g = combo::Measure(240, 32, 5);
  EXPECT_EQ(g.bar_h, 0);
  EXPECT_EQ(combo::ClampThumb(g, 50), 0);  // nothing to scroll
  EXPECT_EQ(combo::Measure(240, 32, 6).bar_h, 180 * 5 / 6);
  EXPECT_EQ(combo::Measure(240, 32, 0).strip_h, 0);
}

TEST(ComboGeometry, WheelStepsAreSymmetric) {
  for (int lines : {1, 3, 7}) {
    for (int delta : {120, 240, 40, 360}) {
      EXPECT_EQ(combo::WheelStep(delta, lines), -combo::WheelStep(-delta, lines)) << delta << " " << lines;
    }
  }
  EXPECT_EQ(combo::WheelStep(120, 3), 15);
  EXPECT_EQ(combo::WheelStep(30, 3), 0);  // too small a turn is ignored
}

// Whether entry i of height h shows whole at thumb offset y. The strip moves
// by strip height x offset / viewport height, so at the thumb's end the last
// entry may lose up to 5 px of its bottom edge.
bool ShowsWhole(const combo::Geometry& g, int h, int i, int y) {
  const int top = (h + 5) * i - combo::StripTop(g, y);
  const int n = (g.strip_h + 5) / (h + 5);
  return top >= 0 && top + h <= g.box_h + (i == n - 1 ? 5 : 0);
}

TEST(ComboGeometry, EveryEntryCanBeScrolledIntoView) {
  for (int n : {6, 12, 41}) {
    const combo::Geometry g = combo::Measure(155, 32, n);
    for (int i = 0; i < n; ++i) {
      const int centred = combo::ThumbCentring(g, 32, i);
      EXPECT_TRUE(ShowsWhole(g, 32, i, centred)) << n << " entries, entry " << i;
      EXPECT_EQ(centred, combo::ClampThumb(g, centred));
      // From either end of the list, the nearest offset that shows it.
      for (int from : {0, 10000}) {
        const int y = combo::ThumbShowing(g, 32, i, from);
        EXPECT_TRUE(ShowsWhole(g, 32, i, y)) << n << " entries, entry " << i << " from " << from;
        EXPECT_FALSE(i < n - 1 && from == 0 && y > 0 && ShowsWhole(g, 32, i, y - 1));
      }
    }
  }
  const combo::Geometry g = combo::Measure(155, 32, 41);
  EXPECT_EQ(combo::ThumbCentring(g, 32, 0), 0);
  EXPECT_EQ(combo::ThumbCentring(g, 32, 40), combo::ClampThumb(g, 10000));
  // In the middle of the list, the entry stands in the middle of the view.
  const int top = 37 * 20 - combo::StripTop(g, combo::ThumbCentring(g, 32, 20));
  EXPECT_NEAR(top, (g.box_h - 32) / 2, 5);
  EXPECT_EQ(combo::ThumbCentring(combo::Measure(240, 32, 5), 32, 4), 0);  // no scrolling
}

class ComboboxTest : public testing::Test {
 protected:
  void SetUp() override {
    window.resize(600, 500);
    other = new MyLabel(&window);  // an unnamed plate elsewhere takes the focus
    other->setGeometry(400, 400, 50, 50);
    box.parent = &window;
    box.size = QSize(155, 32);
    box.location = QPoint(20, 30);
    box.id = 2;
    box.str = functions::DefaultInputList();
    box.Set();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  void Wheel(QWidget* over, int delta) {
    const QPointF at(5, 5);
    QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &e);
  }

  QWidget window;
  MyLabel* other = nullptr;
  Ccombobox box;
};

TEST_F(ComboboxTest, EntriesArePlatesNamedWithTheirPosition) {
  ASSERT_EQ(box.Entries().size(), 41u);
  EXPECT_EQ(box.item1.l[1]->text(), "Off");
  for (int i : {0, 1, 35, 40}) {
    const Citem& e = *box.Entries()[i];
    EXPECT_EQ(e.l[0]->geometry(), QRect(0, 37 * i, 130, 32));
    for (auto& label : e.l) EXPECT_EQ(label->name(), QString::number(i));
  }
  EXPECT_EQ(box.Entries()[35]->l[1]->text(), "1st Gear");
  EXPECT_EQ(box.Entries()[0]->l[1]->foreColor(), QColor(122, 122, 122));
  EXPECT_EQ(box.bar->height(), 180 * 5 / 41);
  EXPECT_EQ(box.base->geometry(), QRect(20, 30, 155, 190));
  box.Show(40);
  EXPECT_EQ(box.item1.l[1]->text(), "6th Gear");
  box.Show(41);  // beyond the list: unchanged
  EXPECT_EQ(box.item1.l[1]->text(), "6th Gear");
}

// A list's entries are built when it first opens, all of one size share one
// background picture (and one lit one), and a click on an entry reaches the
// owner's handler; a change of length builds them again at the next opening.
TEST_F(ComboboxTest, EntriesAreBuiltWhenFirstOpenedAndShareTheirPictures) {
  std::vector<int> choices;
  QObject::connect(&box, &Ccombobox::entryUp,
                   [&](MyLabel* sender, QMouseEvent*) { choices.push_back(sender->name().toInt()); });
  EXPECT_FALSE(box.EntriesBuilt());
  EXPECT_TRUE(box.list->findChildren<MyLabel*>().isEmpty());
  QTest::mouseClick(box.item1.l[0], Qt::LeftButton);
  ASSERT_TRUE(box.EntriesBuilt());
  EXPECT_EQ(box.list->findChildren<MyLabel*>().size(), 41 * 3);

  const auto& entries = box.Entries();
  const QImage rest = entries[1]->l[0]->image();
  ASSERT_FALSE(rest.isNull());
  EXPECT_EQ(rest.size(), QSize(130, 32));
  for (int i : {2, 20, 40}) EXPECT_EQ(entries[i]->l[0]->image().constBits(), rest.constBits()) << i;
  ASSERT_TRUE(entries[0]->IsLit());  // the chosen one, lit for the keyboard
  entries[5]->SetLit(true);
  EXPECT_NE(entries[5]->l[0]->image().constBits(), rest.constBits());
  EXPECT_EQ(entries[5]->l[0]->image().constBits(), entries[0]->l[0]->image().constBits());
  // Another list of the same entry size shares them too.
  Ccombobox other_list;
  other_list.parent = &window;
  other_list.size = box.size;
  other_list.location = QPoint(200, 30);
  other_list.str = functions::CanRateList();
  other_list.Set();
  EXPECT_EQ(other_list.Entries()[2]->l[0]->image().constBits(), rest.constBits());

  QTest::mouseClick(entries[7]->l[1], Qt::LeftButton);
  EXPECT_EQ(choices, std::vector<int>{7});

  box.str = functions::CanRateList();
  box.Update();
  EXPECT_FALSE(box.EntriesBuilt());
  EXPECT_EQ(box.item1.l[1]->text(), "1Mbps");
  QTest::mouseClick(other, Qt::LeftButton);
  QTest::mouseClick(box.item1.l[0], Qt::LeftButton);
  ASSERT_EQ(box.Entries().size(), 5u);
  EXPECT_EQ(box.Entries()[4]->l[1]->text(), box.str[4]);
  QTest::mouseClick(box.Entries()[3]->l[0], Qt::LeftButton);
  EXPECT_EQ(choices, (std::vector<int>{7, 3}));
}

TEST_F(ComboboxTest, OpensOnTheMainEntryAndClosesWhenTheFocusLeaves) {
  combobox_id = 0;
  QTest::mouseClick(box.item1.l[0], Qt::LeftButton);
  EXPECT_TRUE(box.IsOpen());
  EXPECT_EQ(combobox_id, 2);
  // The thumb and the entries are named: clicking them keeps it open.
  QTest::mouseClick(box.Entries()[1]->l[0], Qt::LeftButton);
  EXPECT_TRUE(box.IsOpen());
  box.bar->resize(10, 21);
  QTest::mouseClick(box.bar, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(box.IsOpen());
  QTest::mouseClick(other, Qt::LeftButton);
  EXPECT_FALSE(box.IsOpen());
}

TEST_F(ComboboxTest, WheelMovesTheThumbAndTheStripTogether) {
  QTest::mouseClick(box.item1.l[0], Qt::LeftButton);
  const int step = combo::WheelStep(120, QApplication::wheelScrollLines());
  ASSERT_GT(step, 0);
  Wheel(box.Entries()[2]->l[1], -120);  // towards the user: down the list
  EXPECT_EQ(box.ThumbOffset(), step);
  EXPECT_EQ(box.bar->y(), 5 + step);
  EXPECT_EQ(box.list->y(), -(1512 * step / 180));
  Wheel(box.Entries()[2]->l[0], 120);
  EXPECT_EQ(box.ThumbOffset(), 0);
  Wheel(box.base, 120);  // already at the top
  EXPECT_EQ(box.ThumbOffset(), 0);
  for (int i = 0; i < 100; ++i) Wheel(box.base, -120);
  EXPECT_EQ(box.ThumbOffset(), 180 - 21);
}

TEST_F(ComboboxTest, DraggingTheThumbKeepsTheGrabPoint) {
  QTest::mouseClick(box.item1.l[0], Qt::LeftButton);
  QTest::mousePress(box.bar, Qt::LeftButton, {}, QPoint(5, 4));
  EXPECT_TRUE(box.mouse_down);
  Move(box.bar, {5, 4 + 50});
  EXPECT_EQ(box.ThumbOffset(), 50);
  EXPECT_EQ(box.list->y(), -(1512 * 50 / 180));
  Move(box.bar, {5, 900});
  EXPECT_EQ(box.ThumbOffset(), 180 - 21);
  QTest::mouseRelease(box.bar, Qt::LeftButton, {}, QPoint(5, 4));
  EXPECT_FALSE(box.mouse_down);
  EXPECT_TRUE(box.IsOpen());
}

TEST_F(ComboboxTest, ShortAndEmptyListsDoNotScroll) {
  box.str = functions::CanRateList();
  box.Update();
  EXPECT_EQ(box.Entries().size(), 5u);
  EXPECT_EQ(box.bar->height(), 0);
  EXPECT_EQ(box.item1.l[1]->text(), "1Mbps");
  QTest::mouseClick(box.item1.l[0], Qt::LeftButton);
  Wheel(box.base, -120);
  EXPECT_EQ(box.ThumbOffset(), 0);
  EXPECT_EQ(box.list->y(), 0);

  box.str.clear();
  box.Update();
  EXPECT_TRUE(box.Entries().empty());
  EXPECT_EQ(box.item1.l[1]->text(), "  ");
}

TEST_F(ComboboxTest, RebuildingResetsTheMainEntryAndTheScroll) {
  QTest::mouseClick(box.item1.l[0], Qt::LeftButton);
  Wheel(box.base, -120);
  box.Show(7);
  box.Update();
  EXPECT_EQ(box.item1.l[1]->text(), "Off");
  EXPECT_EQ(box.ThumbOffset(), 0);
  EXPECT_EQ(box.Entries().size(), 41u);
}

TEST_F(ComboboxTest, HoverLightsAnEntry) {
  Citem& e = *box.Entries()[3];
  const QImage normal = e.l[0]->image();
  e.OnEnter(e.l[1]);
  EXPECT_EQ(e.l[1]->foreColor(), QColor(Qt::white));
  EXPECT_NE(e.l[0]->image(), normal);
  e.OnLeave(e.l[1]);
  EXPECT_EQ(e.l[1]->foreColor(), QColor(122, 122, 122));
  EXPECT_EQ(e.l[0]->image(), normal);
  box.item1.OnEnter(box.item1.l[0]);
  box.item1.OnLeave(box.item1.l[0]);
  EXPECT_EQ(box.item1.l[1]->foreColor(), QColor(Qt::white));  // the main entry stays white
}

TEST_F(ComboboxTest, OpensScrolledToTheChosenEntryAndMarksIt) {
  box.Show(35);
  QTest::mouseClick(box.item1.l[0], Qt::LeftButton);
  ASSERT_TRUE(box.IsOpen());
  const combo::Geometry g = combo::Measure(155, 32, 41);
  EXPECT_TRUE(ShowsWhole(g, 32, 35, box.ThumbOffset()));
  EXPECT_EQ(box.list->y(), -combo::StripTop(g, box.ThumbOffset()));
  for (int i = 0; i < 41; ++i) EXPECT_EQ(box.Entries()[i]->IsChosen(), i == 35) << i;
  EXPECT_EQ(box.Entries()[35]->l[1]->foreColor(), QColor(255, 187, 0));
  EXPECT_EQ(box.Entries()[34]->l[1]->foreColor(), QColor(122, 122, 122));
  EXPECT_EQ(box.Current(), 35);
  // The mark follows the choice; the pointer over it keeps it.
  QTest::mouseClick(other, Qt::LeftButton);
  box.Show(2);
  QTest::mouseClick(box.item1.l[0], Qt::LeftButton);
  EXPECT_EQ(box.ThumbOffset(), 0);
  EXPECT_TRUE(box.Entries()[2]->IsChosen());
  EXPECT_FALSE(box.Entries()[35]->IsChosen());
  EXPECT_EQ(box.Entries()[35]->l[1]->foreColor(), QColor(122, 122, 122));
  box.Entries()[2]->OnEnter(box.Entries()[2]->l[1]);
  box.Entries()[2]->OnLeave(box.Entries()[2]->l[1]);
  EXPECT_EQ(box.Entries()[2]->l[1]->foreColor(), QColor(255, 187, 0));
}

TEST_F(ComboboxTest, KeysChooseWhileOpenAndEscapeClosesWithoutChoosing) {
  // An owner's choice handler, as the panels attach it: the position from the
  // plate's name, then the focus to the page.
  std::vector<int> choices;
  QObject::connect(&box, &Ccombobox::entryUp, [&](MyLabel* sender, QMouseEvent* e) {
    ASSERT_NE(e, nullptr);
    if (e->button() != Qt::LeftButton || !sender->rect().contains(e->position().toPoint())) return;
    choices.push_back(sender->name().toInt());
    box.Show(choices.back());
    other->setFocus(Qt::OtherFocusReason);
  });
  const auto open = [&] {
    QTest::mouseClick(box.item1.l[0], Qt::LeftButton);
    ASSERT_TRUE(box.IsOpen());
    ASSERT_TRUE(box.base->hasFocus());
  };

  box.Show(3);
  open();
  QTest::keyClick(box.base, Qt::Key_Down);
  QTest::keyClick(box.base, Qt::Key_Down);
  QTest::keyClick(box.base, Qt::Key_Up);
  EXPECT_EQ(box.Current(), 4);
  EXPECT_TRUE(box.Entries()[4]->IsLit());
  EXPECT_FALSE(box.Entries()[3]->IsLit());
  QTest::keyClick(box.base, Qt::Key_Return);
  EXPECT_EQ(choices, std::vector<int>{4});
  EXPECT_FALSE(box.IsOpen());
  EXPECT_EQ(box.item1.l[1]->text(), "IN 4");

  // Escape: closed, nothing chosen, the focus off the pop-up.
  open();
  QTest::keyClick(box.base, Qt::Key_Down);
  QTest::keyClick(box.base, Qt::Key_Escape);
  EXPECT_FALSE(box.IsOpen());
  EXPECT_FALSE(box.base->hasFocus());
  EXPECT_EQ(choices, std::vector<int>{4});
  EXPECT_EQ(box.item1.l[1]->text(), "IN 4");

  // Moving beyond the view scrolls it along; the ends stop the keys.
  open();
  QTest::keyClick(box.base, Qt::Key_End);
  EXPECT_EQ(box.Current(), 40);
  EXPECT_TRUE(ShowsWhole(combo::Measure(155, 32, 41), 32, 40, box.ThumbOffset()));
  QTest::keyClick(box.base, Qt::Key_Down);
  EXPECT_EQ(box.Current(), 40);
  QTest::keyClick(box.base, Qt::Key_Home);
  QTest::keyClick(box.base, Qt::Key_Up);
  EXPECT_EQ(box.Current(), 0);
  EXPECT_EQ(box.ThumbOffset(), 0);
  QTest::keyClick(box.base, Qt::Key_PageDown);
  EXPECT_EQ(box.Current(), 5);
  EXPECT_TRUE(ShowsWhole(combo::Measure(155, 32, 41), 32, 5, box.ThumbOffset()));
  // The pointer over an entry takes the keyboard's place once it moves.
  box.Entries()[2]->l[1]->entered(box.Entries()[2]->l[1]);
  EXPECT_EQ(box.Current(), 5);
  QCursor::setPos(QCursor::pos() + QPoint(3, 3));
  box.Entries()[2]->l[1]->entered(box.Entries()[2]->l[1]);
  EXPECT_EQ(box.Current(), 2);
  EXPECT_FALSE(box.Entries()[5]->IsLit());
  QTest::keyClick(box.base, Qt::Key_Down);
  EXPECT_EQ(box.Current(), 3);
  QTest::keyClick(box.base, Qt::Key_Enter);
  EXPECT_EQ(choices, (std::vector<int>{4, 3}));
}

TEST(ComboboxLife, AWindowClosedWithTheListOpenTakesItAlong) {
  Ccombobox box;
  {
    QWidget window;
    window.resize(300, 300);
    box.parent = &window;
    box.size = QSize(155, 32);
    box.location = QPoint(10, 10);
    box.str = functions::DefaultOutputList();
    box.Set();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(box.item1.l[0], Qt::LeftButton);
    ASSERT_TRUE(box.base->hasFocus());
  }  // the pop-up loses the focus while it is being destroyed
  EXPECT_TRUE(box.base.isNull());
  EXPECT_FALSE(box.IsOpen());
  box.Update();  // nothing left to rebuild
}
