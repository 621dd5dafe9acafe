// The LED colour editor against the simulated hub: which bytes a drag on the
// wheel writes, which LED it sends, the off-to-on rule, the rim, and the
// colour slots applied, filled and emptied across the four editors.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QAction>
#include <QMouseEvent>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <cstring>

#include "device/CKelvane.h"
#include "lights/color/Ccolor_slot.h"
#include "lights/color/Cled_panel.h"
#include "lights/color/ColorSlots.h"
#include "lights/color/LedColorEdit.h"
#include "lights/widgets/Paint.h"
#include "lights/rules/ColorModel.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/HubFrames.h"
#include "tests/support/QtInput.h"

namespace {

constexpr uint8_t kWrite = 18;
constexpr uint8_t kLedSub = 1;

std::vector<std::string> Messages;
void Capture(const QString& m) { Messages.push_back(m.toStdString()); }

class LedEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    old_cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    old_data_home = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());  // the slot file goes here
    slot_data = BuiltInSlots();
    color_id = 0;
    Messages.clear();
    SetSlotFileErrorReporter(&Capture);

    hub = std::make_shared<sim::SimHub>();
    SetHidPort(hub);
    link = std::make_unique<CKelvane>(&image);
    ASSERT_TRUE(link->GetKelvaneHandle());
    sim::SimHub::SetSettleHook([this] { link->FlushWrites(); });  // the editors' own link

    window.resize(4 * Cled_panel::kWidth, Cled_panel::kHeight);
    for (int i = 0; i < 4; ++i) {
      editors[i].parent = &window;
      editors[i].location = {i * Cled_panel::kWidth, 0};
      editors[i].compact = i == 3;  // the RPM page's block
      editors[i].Set();
    }
    model = std::make_unique<HubModel>(*link);
    ColorEditing e;
    e.model = model.get();
    e.repaint_marker = [this](const QColor& c, MarkerLook look) {
      marker = c;
      marker_look = look;
      ++marker_paints;
    };
    e.editors = {&toggle(), &button(), &respond(), &rpm()};
    ctx = WireColorEditors(e).get();
    hub->ClearReceived();
  }
  void TearDown() override {
    sim::SimHub::SetSettleHook([] { kelvane.FlushWrites(); });
    link.reset();
    SetHidPort(nullptr);
    SetSlotFileErrorReporter(nullptr);
    QDir::setCurrent(old_cwd);
    qputenv("XDG_DATA_HOME", old_data_home);
  }

  Cled_panel& toggle() { return editors[0]; }
  Cled_panel& button() { return editors[1]; }
  Cled_panel& respond() { return editors[2]; }
  Cled_panel& rpm() { return editors[3]; }
  MyLabel* wheel(Cled_panel& e) { return e.l[6]; }
  MyLabel* cursor(Cled_panel& e) { return e.l[7]; }

  // Every SetLED the hub received, as LED numbers.
  std::vector<int> LedsSent() const {
    return SentValues(*hub, kWrite, kLedSub, [](const HidData_t& f) { return int{f.param}; });
  }
  // The last SetLED carried the LED's eight colour bytes as the image holds them.
  void ExpectLastSendCarriesImage(int led) {
    const auto frames = hub->ReceivedFrames();
    ASSERT_FALSE(frames.empty());
    const HidData_t& f = frames.back();
    ASSERT_EQ(int{f.param}, led);
    for (std::size_t i = 0; i < 8; ++i)
      EXPECT_EQ(f.data[i], image.at(img::LedLightingOffset(led) + i)) << "byte " << i;
  }
  // Selects an input as the settings page does: index and current colour.
  void Select(int n, Cled_panel& editor, bool is_input) {
    Sel().index = n;
    editor.is_input = is_input;
    const auto c = EditedColorOf(n, is_input);
    ASSERT_TRUE(c);
    const SLedData d = LoadColor(image, *c);
    Sel().H = d.H;
    Sel().S = d.S;
    Sel().V = d.V;
    editor.ShowColor(d);
  }
  QByteArray SlotFile() const {
    QFile f(ColorSlotsPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  QString old_cwd;
  QByteArray old_data_home;
  SKelvane_Flash image;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<CKelvane> link;
  std::unique_ptr<HubModel> model;  // over the editors' own link
  QWidget window;
  Cled_panel editors[4];
  ColorEditing* ctx = nullptr;  // belongs to the window
  // The colour being edited: the model's selection.
  ColorSelection& Sel() { return model->selection; }
  QColor marker;
  MarkerLook marker_look = MarkerLook::kDrag;
  int marker_paints = 0;
};

struct DragCase {
  const char* name;
  int index;
  int editor;  // 0 toggle, 1 button, 2 trigger LED
  bool is_input;
  std::size_t first_byte;
  int led;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class LedDragTest : public LedEditorTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(LedDragTest, WritesTheEditedColourAndSendsItsLed) {
  const DragCase& c = GetParam();
  Cled_panel& e = editors[c.editor];
  image.at(c.first_byte + 3) = 100;
  Select(c.index, e, c.is_input);
  const SKelvane_Flash before = image;

  Press(wheel(e), {120, 40});
  Move(wheel(e), {130, 50});
  Move(wheel(e), {60, 140});
  Release(wheel(e), {60, 140});

  // The cursor corner is the pointer less the grab offset of the press.
  EXPECT_EQ(e.CursorAt(), (CursorCorner{50, 130}));
  double x = 50, y = 130, h = 0, s = 0;
  Location2HSV(x, y, h, s);
  EXPECT_DOUBLE_EQ(Sel().H, h);
  EXPECT_DOUBLE_EQ(Sel().S, s);
  EXPECT_EQ(image.u16(c.first_byte), static_cast<uint16_t>(h));
  EXPECT_EQ(image.at(c.first_byte + 2), static_cast<uint8_t>(s));
  EXPECT_EQ(image.at(c.first_byte + 3), 100);
  for (std::size_t i = 0; i < img::kSize; ++i)
    if (i < c.first_byte || i >= c.first_byte + 4) {
      ASSERT_EQ(image.at(i), before.at(i)) << "offset " << i;
    }

  EXPECT_EQ(ArrivedValues(*hub, kWrite, kLedSub, 2, [](const HidData_t& f) { return int{f.param}; }),
            (std::vector<int>{c.led, c.led}))
      << "without a flush";
  EXPECT_EQ(LedsSent(), (std::vector<int>{c.led, c.led}));  // one per move
  ExpectLastSendCarriesImage(c.led);
  const Rgb rgb = ToRgb(Sel().H, Sel().S, Sel().V);
  EXPECT_EQ(Sel().color, QColor(rgb.r, rgb.g, rgb.b));
  EXPECT_EQ(marker, Sel().color);
  EXPECT_EQ(marker_look, MarkerLook::kDrag);
  EXPECT_EQ(marker_paints, 2);
  EXPECT_FALSE(e.drag.mouse_down);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, LedDragTest,
    ::testing::Values(DragCase{"Button3Trigger", 15, 1, true, 152, 2},
                      DragCase{"Button3Lighting", 15, 1, false, 148, 2},
                      DragCase{"TriggerLed2Lighting", 32, 2, false, 228, 19},
                      DragCase{"TriggerLed4Trigger", 34, 2, true, 252, 21},
                      DragCase{"Toggle20Trigger", 20, 0, true, 212, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LedEditorTest, FirstMoveOverAnOffColourSendsTwice) {
  image.set_u16(152, 90);
  image.at(154) = 50;
  image.at(155) = 0;  // button 3's trigger colour is off
  Select(15, button(), true);
  EXPECT_FALSE(button().SwitchShowsOn());

  // A drag that starts on the cursor: the press itself changes nothing.
  const QPoint start = cursor(button())->pos();
  Press(cursor(button()), {11, 11});
  EXPECT_TRUE(LedsSent().empty());
  Move(cursor(button()), {15, 11});
  EXPECT_EQ(LedsSent(), (std::vector<int>{2, 2}));
  EXPECT_EQ(image.at(155), 100);
  EXPECT_DOUBLE_EQ(Sel().V, 100);
  EXPECT_TRUE(button().SwitchShowsOn());
  // The pointer stays where it grabbed the cursor: the corner moved by 4.
  EXPECT_EQ(button().CursorAt(), (CursorCorner{start.x() + 4, start.y()}));
  // Moves reach the pressed cursor relative to where it is now.
  Move(cursor(button()), {13, 9});
  EXPECT_EQ(LedsSent().size(), 3u);
  EXPECT_EQ(button().CursorAt(), (CursorCorner{start.x() + 6, start.y() - 2}));
  ExpectLastSendCarriesImage(2);
}

TEST_F(LedEditorTest, PressWithoutMoveSwitchesOnButKeepsHueAndSaturation) {
  image.set_u16(128 + 12 * 4, 200);
  image.at(130 + 12 * 4) = 40;
  image.at(131 + 12 * 4) = 0;
  Select(17, button(), true);

  Press(wheel(button()), {100, 30});
  Release(wheel(button()), {100, 30});
  EXPECT_EQ(button().CursorAt(), (CursorCorner{90, 20}));
  EXPECT_DOUBLE_EQ(Sel().H, 200);
  EXPECT_DOUBLE_EQ(Sel().S, 40);
  EXPECT_EQ(image.u16(176), 200);
  EXPECT_EQ(image.at(178), 40);
  EXPECT_EQ(image.at(179), 100);
  EXPECT_EQ(LedsSent(), (std::vector<int>{4}));
  EXPECT_TRUE(button().SwitchShowsOn());

  // A lit colour: a press sends nothing.
  hub->ClearReceived();
  Press(wheel(button()), {50, 50});
  EXPECT_TRUE(LedsSent().empty());
}

TEST_F(LedEditorTest, FarOutsideTheWheelStaysOnTheRim) {
  image.at(151) = 100;
  Select(15, button(), false);
  Press(wheel(button()), {80, 80});
  // The pressed wheel keeps the pointer: moves far off it still arrive.
  for (QPointF p : {QPointF(2000, 86), QPointF(-900, -700), QPointF(85, 5000)}) {
    Move(wheel(button()), p);
    EXPECT_DOUBLE_EQ(Sel().S, 100);
    EXPECT_EQ(image.at(150), 100);
    const CursorCorner at = button().CursorAt();
    EXPECT_LE(std::hypot(at.x - 75.0, at.y - 75.0), 75.0 + 1.5) << at.x << "," << at.y;
  }
  // Straight down: the bottom of the rim, hue 270.
  double x = 75, y = 4990, h = 0, s = 0;
  Location2HSV(x, y, h, s);
  EXPECT_EQ(button().CursorAt(), (CursorCorner{75, static_cast<int>(y)}));
  EXPECT_GE(y, 149.0);
  EXPECT_EQ(image.u16(148), 270);
}

TEST_F(LedEditorTest, NothingHappensWithoutASelectedInputOrAHeldButton) {
  const SKelvane_Flash before = image;
  // A knob is selected: none of the three editors is at work.
  Sel().index = 23;
  Press(wheel(button()), {50, 50});
  Move(wheel(button()), {60, 60});
  // The button editor while a toggle switch is selected.
  Sel().index = 19;
  Move(wheel(button()), {70, 60});
  Press(wheel(button()), {50, 50});
  Move(wheel(button()), {70, 60});
  // The toggle's own editor, hovering with no button held.
  Move(wheel(toggle()), {70, 60}, Qt::NoButton);
  EXPECT_TRUE(LedsSent().empty());
  EXPECT_EQ(std::memcmp(image.bytes(), before.bytes(), img::kSize), 0);
  EXPECT_EQ(marker_paints, 0);
}

// What a choice mark draws (its picture's inked centre, stretched to the
// mark) sits on the point the mark is placed by, chosen or not.
TEST(ChoiceMark, DrawnDotSitsOnItsCentre) {
  const QPoint centre(24, 150);
  for (bool chosen : {false, true}) {
    const QImage picture = chosen ? PaintCircle(12, 3, QColor(73, 73, 73), Qt::white)
                                  : PaintCircle(12, 0, QColor(73, 73, 73), QColor(73, 73, 73));
    const QRect r = ChoiceMarkRect(centre, chosen);
    double sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const double a = qAlpha(picture.pixel(x, y));
        sum += a;
        sx += a * (r.x() + (x + 0.5) * r.width() / picture.width());
        sy += a * (r.y() + (y + 0.5) * r.height() / picture.height());
      }
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(sx / sum, centre.x(), 0.5) << "chosen " << chosen;
    EXPECT_NEAR(sy / sum, centre.y(), 0.5) << "chosen " << chosen;
  }
}

TEST_F(LedEditorTest, UpdateShowsTheChoicesOnlyForTheTriggerColour) {
  Cled_panel& e = button();
  window.show();
  e.is_input = false;
  e.Update();
  EXPECT_TRUE(e.l[3]->isVisible());
  EXPECT_FALSE(e.l[4]->isVisible());
  for (int i : {8, 9, 10, 11}) EXPECT_FALSE(e.l[i]->isVisible()) << i;

  e.is_input = true;
  e.is_blink = false;
  e.Update();
  EXPECT_FALSE(e.l[3]->isVisible());
  EXPECT_TRUE(e.l[4]->isVisible());
  for (int i : {8, 9, 10, 11}) EXPECT_TRUE(e.l[i]->isVisible()) << i;
  EXPECT_EQ(e.l[10]->size(), QSize(16, 16));  // "On" chosen
  EXPECT_EQ(e.l[11]->size(), QSize(12, 12));
  EXPECT_EQ(e.l[8]->name(), "0");
  EXPECT_EQ(e.l[11]->name(), "1");

  // The RPM page's block shows only the switch, the wheel and the slots.
  for (int i : {1, 2, 3, 4, 8, 9, 10, 11}) EXPECT_FALSE(rpm().l[i]->isVisible()) << i;
  for (int i : {5, 6, 7}) EXPECT_TRUE(rpm().l[i]->isVisible()) << i;
  EXPECT_TRUE(rpm().color_slot[13].base->isVisible());
  EXPECT_EQ(rpm().color_slot[13].base->pos(), QPoint(5 + 51 * 6, 270 + 42));
  window.hide();
}

// ---- Colour slots across the four editors ----

TEST_F(LedEditorTest, StartUpShowsABlackFirstSlotAndThirteenEmpty) {
  EXPECT_EQ(color_id, 13);
  for (Cled_panel& e : editors) {
    EXPECT_FALSE(e.color_slot[0].slot->isHidden());
    EXPECT_EQ(e.color_slot[0].color, QColor(0, 0, 0));
    for (int i = 1; i < kSlotCount; ++i) EXPECT_TRUE(e.color_slot[i].slot->isHidden()) << i;
  }
}

TEST_F(LedEditorTest, AddingToAFilledSlotOnlyDropsTheSelection) {
  Select(15, button(), true);
  // Select slot 0 (filled) by applying it; the file does not exist yet.
  PickColor(*ctx, 0, false);
  for (Cled_panel& e : editors) EXPECT_TRUE(e.color_slot[0].ShowsSelected());
  ASSERT_TRUE(SaveColorSlots());
  const QByteArray file = SlotFile();
  const SlotArray kept = slot_data;

  Sel().H = 123;
  Sel().S = 45;
  AddColor(*ctx, 0, false);
  EXPECT_EQ(color_id, 0);
  EXPECT_EQ(std::memcmp(&kept, &slot_data, sizeof kept), 0);
  EXPECT_EQ(SlotFile(), file);
  for (Cled_panel& e : editors)
    for (const Ccolor_slot& s : e.color_slot) EXPECT_FALSE(s.ShowsSelected());
}

TEST_F(LedEditorTest, DeleteThenAddStoresTheCurrentColourAndCursor) {
  slot_data[5] = {0, 10, 20, 30, 0x5A, 7, 8};
  for (Cled_panel& e : editors) e.color_slot[5].Update();

  DeleteColor(*ctx, 5);
  EXPECT_EQ(color_id, 5);
  EXPECT_EQ(slot_data[5].empty, 1);
  EXPECT_EQ(int{slot_data[5].H}, 10);  // the other bytes stay
  for (Cled_panel& e : editors) EXPECT_TRUE(e.color_slot[5].slot->isHidden());
  QByteArray file = SlotFile();
  ASSERT_EQ(file.size(), 140);
  EXPECT_EQ(file[50], 1);

  image.at(155) = 100;
  Select(15, button(), true);
  Sel().H = 200.9;
  Sel().S = 50.7;
  Sel().V = 100;
  button().PlaceCursor({40, 60});
  AddColor(*ctx, 5, true);  // the right button only opens the menu
  EXPECT_EQ(slot_data[5].empty, 1);
  AddColor(*ctx, 5, false);
  const Sslot& s = slot_data[5];
  EXPECT_EQ(s.empty, 0);
  EXPECT_EQ(int{s.H}, 200);
  EXPECT_EQ(s.S, 50);
  EXPECT_EQ(s.V, 100);
  EXPECT_EQ(s.spare, 0x5A);
  EXPECT_EQ(int{s.left}, 40);
  EXPECT_EQ(int{s.top}, 60);
  file = SlotFile();
  ASSERT_EQ(file.size(), 140);
  EXPECT_EQ(static_cast<uint8_t>(file[51]), 200);  // H, little-endian
  EXPECT_EQ(static_cast<uint8_t>(file[55]), 0x5A);
  for (Cled_panel& e : editors) {
    EXPECT_TRUE(e.color_slot[5].ShowsSelected());
    EXPECT_FALSE(e.color_slot[5].slot->isHidden());
  }
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(LedsSent().empty());  // filling a slot sends nothing
}

TEST_F(LedEditorTest, ApplyingADarkSlotKeepsTheInputLitAndUsesTheSavedCursor) {
  slot_data[2] = {0, 120, 80, 0, 0, 33, 44};  // stored while the light was off
  for (Cled_panel& e : editors) e.color_slot[2].Update();
  EXPECT_EQ(toggle().color_slot[2].color, QColor(0, 0, 0));

  image.at(203) = 100;
  Select(19, toggle(), true);
  PickColor(*ctx, 2, false);
  EXPECT_EQ(image.u16(200), 120);
  EXPECT_EQ(image.at(202), 80);
  EXPECT_EQ(image.at(203), 100);
  EXPECT_EQ(LedsSent(), (std::vector<int>{6}));
  ExpectLastSendCarriesImage(6);
  const Rgb rgb = HSVtoRGB(120, 80, 100);
  EXPECT_EQ(Sel().color, QColor(rgb.r, rgb.g, rgb.b));
  EXPECT_EQ(marker_look, MarkerLook::kSlot);
  // Every editor's cursor goes to the saved place, not to where 120/80 lies.
  for (Cled_panel& e : editors) EXPECT_EQ(e.CursorAt(), (CursorCorner{44, 33}));
  EXPECT_NE(CornerOf(120, 80), (CursorCorner{44, 33}));
  for (Cled_panel& e : editors) EXPECT_TRUE(e.color_slot[2].ShowsSelected());
}

TEST_F(LedEditorTest, ApplyingASlotToAnOffInputSwitchesItOn) {
  slot_data[1] = {0, 300, 90, 100, 0, 10, 10};
  image.at(225) = 0;
  Select(31, respond(), true);
  PickColor(*ctx, 1, false);
  EXPECT_EQ(image.at(225), 100);
  EXPECT_TRUE(respond().SwitchShowsOn());
  EXPECT_EQ(LedsSent(), (std::vector<int>{18, 18}));

  // A right click on the swatch opens its menu only.
  hub->ClearReceived();
  PickColor(*ctx, 0, true);
  EXPECT_EQ(color_id, 1);
  EXPECT_TRUE(LedsSent().empty());
}

TEST_F(LedEditorTest, ADamagedSlotIsShownAndAppliedSafely) {
  slot_data[7] = {0, 0xFFFF, 255, 255, 0xFF, -32768, 32767};
  for (Cled_panel& e : editors) e.color_slot[7].Update();
  EXPECT_FALSE(button().color_slot[7].slot->isHidden());
  image.at(155) = 100;
  Select(15, button(), true);
  PickColor(*ctx, 7, false);
  EXPECT_EQ(image.u16(152), 360);  // pulled into range on the way to the hub
  EXPECT_EQ(image.at(154), 100);
  EXPECT_EQ(image.at(155), 100);
  // The cursor stays where a press on the wheel could have put it.
  for (Cled_panel& e : editors) EXPECT_EQ(e.CursorAt(), (CursorCorner{161, -10}));
}

TEST_F(LedEditorTest, SlotGesturesReachTheHandlers) {
  Select(15, button(), true);
  Ccolor_slot& s = button().color_slot[4];
  Sel().H = 10;
  Sel().S = 20;
  EXPECT_EQ(s.menu_add, nullptr);  // built at the first right click
  Release(s.base, {2, 2}, Qt::RightButton);  // opens "Add" only
  EXPECT_EQ(slot_data[4].empty, 1);
  ASSERT_TRUE(s.menu_add && s.menu_add->isVisible());
  EXPECT_EQ(s.menu_add->actions(), QList<QAction*>{s.item_add});
  s.menu_add->hide();
  Release(s.base, {2, 2});
  EXPECT_EQ(slot_data[4].empty, 0);
  EXPECT_EQ(int{slot_data[4].H}, 10);
  s.item_delete->trigger();
  EXPECT_EQ(slot_data[4].empty, 1);
  s.item_add->trigger();
  EXPECT_EQ(slot_data[4].empty, 0);
  EXPECT_EQ(s.menu_delete, nullptr);
  Release(s.slot, {2, 2}, Qt::RightButton);  // opens "Delete" only
  EXPECT_EQ(slot_data[4].empty, 0);
  ASSERT_TRUE(s.menu_delete && s.menu_delete->isVisible());
  EXPECT_EQ(s.menu_delete->actions(), QList<QAction*>{s.item_delete});
  s.menu_delete->hide();
  EXPECT_EQ(s.base->name(), "4");
  EXPECT_EQ(s.item_delete->objectName(), "4");
}

TEST_F(LedEditorTest, AFailedSlotWriteIsReportedAndTheSlotStaysAsShown) {
  // The slot file's folder is a plain file here: the slot file cannot be written.
  QFile blocker(QFileInfo(ColorSlotsPath()).absolutePath());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Select(15, button(), true);
  Sel().H = 77;
  AddColor(*ctx, 6, false);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("color_slots"), std::string::npos);
  EXPECT_EQ(slot_data[6].empty, 0);
  EXPECT_EQ(int{slot_data[6].H}, 77);
  for (Cled_panel& e : editors) EXPECT_FALSE(e.color_slot[6].slot->isHidden());
}

}  // namespace
