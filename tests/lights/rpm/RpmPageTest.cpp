// The RPM light map page against the simulated hub: selecting cells with the
// pointer, colouring them with the block, clear and restore, the colour slots
// on this page, and what "Done" sends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "device/CKelvane.h"
#include "lights/color/Ccolor_slot.h"
#include "lights/color/ColorSlots.h"
#include "lights/color/LedColorEdit.h"
#include "lights/color/Cled_panel.h"
#include "lights/rpm/Crpm_panel.h"
#include "lights/rules/ShiftLights.h"
#include "lights/rules/ColorModel.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"
#include "tests/support/HubFrames.h"

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr uint8_t kWrite = 18;
constexpr uint8_t kRpmSub = 8;
constexpr uint8_t kRpmIntervalSub = 9;

std::size_t Cell(int x, int y) { return img::RpmCellOffset(x, y); }

void SetCell(SKelvane_Flash& f, int x, int y, uint16_t H, uint8_t S, uint8_t V) {
  f.set_u16(Cell(x, y), H);
  f.at(Cell(x, y) + 2) = S;
  f.at(Cell(x, y) + 3) = V;
}

QByteArray MapBytes(const SKelvane_Flash& f) {
  return QByteArray(reinterpret_cast<const char*>(f.bytes() + img::kRpmMap), img::kRpmMapSize);
}

// The hub's configuration: every cell with a colour of its own, rows 0..4 lit.
SKelvane_Flash HubConfiguration() {
  SKelvane_Flash f;
  std::memset(f.bytes(), 0, img::kSize);
  for (int y = 0; y < rpm::kRows; ++y)
    for (int x = 0; x < rpm::kColumns; ++x)
      SetCell(f, x, y, static_cast<uint16_t>(40 * x), static_cast<uint8_t>(50 + 5 * y),
              y < 5 ? 100 : 0);
  for (int y = 0; y < rpm::kSteps; ++y)
    f.set_u16(img::kRpmSteps + 2 * y, static_cast<uint16_t>(9000 - 800 * y));
  f.at(img::kShiftLevel) = 3;
  return f;
}

class RpmPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    old_cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());  // the colour-slot file lands here
    slot_data = BuiltInSlots();
    color_id = 0;

    hub = std::make_shared<sim::SimHub>();
    hub->SetConfiguration(HubConfiguration());
    SetHidPort(hub);
    ASSERT_TRUE(kelvane.GetKelvaneHandle());
    ReadFromHub();

    window = std::make_unique<QWidget>();
    window->resize(1200, 700);
    background = new MyLabel(window.get());
    background->setGeometry(0, 0, 1200, 700);
    page = std::make_unique<Crpm_panel>();
    page->parent = background;
    page->Set();
    page->Translate();
    Crpm_panel::UpdateSettings();

    // The settings page's selection while the RPM page is open.
    HubModel::Default().selection = {46, 0, 0, 100, QColor()};
    ColorEditing e;
    e.editors = {nullptr, nullptr, nullptr, &page->led_panel};
    e.rpm = page->SlotHooks();
    ctx = WireColorEditors(e);

    page->Show();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    hub->ClearReceived();
  }

  void TearDown() override {
    ctx.reset();
    page.reset();
    window.reset();
    kelvane.CloseHandle();
    SetHidPort(nullptr);
    QDir::setCurrent(old_cwd);
  }

  // The full read's RPM part, as the poll loop runs it.
  void ReadFromHub() {
    for (int p = 0; p < 7; ++p) ASSERT_TRUE(kelvane.GetRpm(p));
    ASSERT_TRUE(kelvane.GetRpmInterval());
  }

  QWindow* win() { return window->windowHandle(); }
  // A point of the grid's back plane (or beyond it) in window coordinates.
  QPoint OnGrid(int X, int Y) { return page->map.base->mapTo(window.get(), QPoint(X, Y)); }
  QPoint CellCentre(int x, int y) { return OnGrid(45 * x + 15, 40 * y + 15); }
  QPoint Centre(QWidget* w) { return w->mapTo(window.get(), w->rect().center()); }

  void Click(QPoint at, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mousePress(win(), b, {}, at);
    QTest::mouseRelease(win(), b, {}, at);
  }
  void Drag(QPoint from, std::initializer_list<QPoint> via, QPoint to) {
    QTest::mousePress(win(), Qt::LeftButton, {}, from);
    for (QPoint p : via) QTest::mouseMove(win(), p);
    QTest::mouseMove(win(), to);
    QTest::mouseRelease(win(), Qt::LeftButton, {}, to);
  }
  // Selects the rectangle from (ax, ay) to (bx, by) by dragging over the grid.
  void SelectCells(int ax, int ay, int bx, int by) {
    Drag(CellCentre(ax, ay), {}, CellCentre(bx, by));
    ASSERT_TRUE(BlockShown());
  }
  // A drag on the block's wheel, in wheel coordinates.
  void DragOnWheel(QPoint from, QPoint to) {
    MyLabel* wheel = page->led_panel.l[6];
    Drag(wheel->mapTo(window.get(), from), {}, wheel->mapTo(window.get(), to));
  }

  bool BlockShown() { return page->led_panel.l[0]->isVisible(); }
  bool FrameSelected(int x, int y) {
    return page->map.lbase[static_cast<std::size_t>(9 * y + x)]->image().cacheKey() ==
           page->map.bmp2.At(1).cacheKey();
  }
  std::vector<int> SelectedCells() {
    std::vector<int> cells;
    for (int y = 0; y < rpm::kRows; ++y)
      for (int x = 0; x < rpm::kColumns; ++x)
        if (FrameSelected(x, y)) cells.push_back(9 * y + x);
    return cells;
  }
  static std::vector<int> Rect(int l, int t, int r, int b) {
    std::vector<int> cells;
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) cells.push_back(9 * y + x);
    return cells;
  }
  QColor Lamp(int x, int y) {
    const QImage& im = page->map.l[static_cast<std::size_t>(9 * y + x)]->image();
    return im.pixelColor(im.width() / 2, im.height() / 2);
  }

  QTemporaryDir dir;
  QString old_cwd;
  std::shared_ptr<sim::SimHub> hub;
  std::unique_ptr<QWidget> window;
  MyLabel* background = nullptr;
  std::unique_ptr<Crpm_panel> page;
  std::shared_ptr<ColorEditing> ctx;
};

// ---- Selecting ----

struct PressCase {
  const char* name;
  int X, Y;  // on the grid's back plane
  int x, y;  // the cell selected
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class RpmPressTest : public RpmPageTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(RpmPressTest, APressAndReleaseSelectsTheHitCell) {
  const PressCase& c = GetParam();
  Click(OnGrid(c.X, c.Y));
  EXPECT_EQ(page->x1, c.x);
  EXPECT_EQ(page->y1, c.y);
  EXPECT_EQ(page->x2, c.x);
  EXPECT_EQ(page->y2, c.y);
  EXPECT_EQ(SelectedCells(), Rect(c.x, c.y, c.x, c.y));
  EXPECT_TRUE(BlockShown());
}

INSTANTIATE_TEST_SUITE_P(
    Grid, RpmPressTest,
    ::testing::Values(PressCase{"gap_right_of_3_2", 170, 95, 4, 2},
                      PressCase{"gap_below_3_2", 150, 115, 3, 3},
                      PressCase{"strip_below_the_last_row", 200, 432, 4, 9},
                      PressCase{"on_the_lamp_of_5_6", 45 * 5 + 15, 40 * 6 + 15, 5, 6},
                      PressCase{"frame_edge_of_8_0", 45 * 8 + 1, 1, 8, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RpmPageTest, ADragPastTheLowerLeftCornerStaysOnTheGrid) {
  Drag(CellCentre(7, 8), {CellCentre(5, 9), OnGrid(-10, 420)}, OnGrid(-80, 520));
  EXPECT_EQ(page->x1, 7);
  EXPECT_EQ(page->y1, 8);
  EXPECT_EQ(page->x2, 0);
  EXPECT_EQ(page->y2, 9);
  EXPECT_EQ(SelectedCells(), Rect(0, 8, 7, 9));
  EXPECT_TRUE(BlockShown());
  EXPECT_TRUE(page->led_panel.l[0]->hasFocus());
  EXPECT_TRUE(page->l[6]->isVisible());
}

TEST_F(RpmPageTest, TheBlockHidesWhenTheFocusMovesElsewhereOnThePage) {
  // The block's own wheel keeps it; the rest of the page hides it.
  struct Target {
    const char* name;
    QWidget* widget;
    bool keeps;
  };
  const Target targets[] = {
      {"wheel", page->led_panel.l[6], true},
      {"switch", page->led_panel.l[5], true},
      {"slot", page->led_panel.color_slot[3].base, true},
      {"page background", page->base, false},
      {"heading", page->l[2], false},
      {"step box", page->rpm_interval.textbox[4], false},
      {"shift indicator knob", page->sparkle.l[3], false},
      {"Clear Configuration", page->l[10], false},
  };
  for (const Target& t : targets) {
    SelectCells(1, 1, 2, 3);
    const QByteArray map = MapBytes(flash);
    QPoint at = Centre(t.widget);
    if (t.widget == page->base) at = page->base->mapTo(window.get(), QPoint(700, 30));
    if (t.widget == page->led_panel.color_slot[3].base) at = t.widget->mapTo(window.get(), QPoint(2, 2));
    // The switch would change the map: click it twice.
    Click(at);
    if (t.widget == page->led_panel.l[5]) Click(at);
    EXPECT_EQ(BlockShown(), t.keeps) << t.name;
    EXPECT_EQ(page->l[6]->isVisible(), t.keeps) << t.name;
    EXPECT_EQ(SelectedCells().empty(), !t.keeps) << t.name;
    if (t.widget != page->l[10]) {
      EXPECT_EQ(MapBytes(flash), map) << t.name;
    }
  }
  // A cell: the click hides the block and selects again at once.
  SelectCells(1, 1, 2, 3);
  Click(CellCentre(6, 6));
  EXPECT_TRUE(BlockShown());
  EXPECT_EQ(SelectedCells(), Rect(6, 6, 6, 6));
}

// ---- Colouring ----

TEST_F(RpmPageTest, ADarkAnchorSwitchesTheSelectionOnBeforeColouring) {
  SetCell(flash, 2, 6, 10, 20, 0);   // the anchor, dark
  SetCell(flash, 3, 6, 10, 20, 100);
  SetCell(flash, 2, 7, 10, 20, 37);  // neither 0 nor 100, from the hub
  page->map.Update(0, 0, 8, 9);
  SelectCells(2, 6, 4, 7);
  EXPECT_FALSE(page->led_panel.SwitchShowsOn());
  const QByteArray before = MapBytes(flash);

  DragOnWheel({100, 40}, {130, 60});
  double cx = 120, cy = 50, h = 0, s = 0;  // the corner: pointer less the grab (10, 10)
  Location2HSV(cx, cy, h, s);
  EXPECT_TRUE(page->led_panel.SwitchShowsOn());
  for (int y = 0; y < rpm::kRows; ++y)
    for (int x = 0; x < rpm::kColumns; ++x) {
      const std::size_t at = Cell(x, y);
      if (x >= 2 && x <= 4 && y >= 6 && y <= 7) {
        EXPECT_EQ(flash.u16(at), static_cast<uint16_t>(h)) << x << "," << y;
        EXPECT_EQ(flash.at(at + 2), static_cast<uint8_t>(s)) << x << "," << y;
        EXPECT_EQ(flash.at(at + 3), 100) << x << "," << y;
      } else {
        for (std::size_t i = 0; i < 4; ++i)
          ASSERT_EQ(flash.at(at + i), static_cast<uint8_t>(before[static_cast<int>(at - img::kRpmMap + i)]))
              << x << "," << y;
      }
    }
  const Rgb rgb = HSVtoRGB(static_cast<int>(h), static_cast<int>(s), 100);
  EXPECT_EQ(Lamp(4, 7), QColor(rgb.r, rgb.g, rgb.b));
  EXPECT_TRUE(hub->Received().empty());  // nothing goes out while editing
}

TEST_F(RpmPageTest, ALitAnchorLeavesDarkCellsDarkInTheImage) {
  SetCell(flash, 0, 0, 0, 0, 100);
  SetCell(flash, 1, 0, 0, 0, 0);
  page->map.Update(0, 0, 8, 9);
  SelectCells(0, 0, 1, 0);
  DragOnWheel({150, 90}, {20, 90});
  const uint16_t h = flash.u16(Cell(0, 0));
  const uint8_t s = flash.at(Cell(0, 0) + 2);
  EXPECT_EQ(flash.u16(Cell(1, 0)), h);
  EXPECT_EQ(flash.at(Cell(1, 0) + 2), s);
  EXPECT_EQ(flash.at(Cell(1, 0) + 3), 0);
  // It shows the colour until the grid is repainted from the image.
  const Rgb rgb = HSVtoRGB(h, s, 100);
  EXPECT_EQ(Lamp(1, 0), QColor(rgb.r, rgb.g, rgb.b));
  page->map.Update(0, 0, 8, 9);
  EXPECT_EQ(Lamp(1, 0), QColor(0, 0, 0));
}

TEST_F(RpmPageTest, TheSwitchFollowsTheAnchor) {
  SelectCells(3, 3, 5, 6);  // rows 3, 4 lit, 5, 6 dark
  ASSERT_TRUE(page->led_panel.SwitchShowsOn());
  Click(Centre(page->led_panel.l[5]));
  EXPECT_FALSE(page->led_panel.SwitchShowsOn());
  for (int y = 3; y <= 6; ++y) EXPECT_EQ(flash.at(Cell(4, y) + 3), 0);
  EXPECT_EQ(flash.at(Cell(2, 3) + 3), 100);  // outside the selection
  EXPECT_EQ(Lamp(4, 3), QColor(0, 0, 0));
  Click(Centre(page->led_panel.l[5]));
  EXPECT_TRUE(page->led_panel.SwitchShowsOn());
  for (int y = 3; y <= 6; ++y) EXPECT_EQ(flash.at(Cell(5, y) + 3), 100);
  EXPECT_TRUE(BlockShown());
}

TEST_F(RpmPageTest, SlotsFillFromTheAnchorAndColourTheSelection) {
  // Filling an empty slot on this page takes the anchor cell's colour.
  SetCell(flash, 6, 2, 123, 45, 100);
  SelectCells(6, 2, 7, 5);
  const CursorCorner cursor = page->led_panel.CursorAt();
  Ccolor_slot& slot = page->led_panel.color_slot[4];
  Click(slot.base->mapTo(window.get(), QPoint(2, 2)));
  ASSERT_EQ(int{slot_data[4].empty}, 0);
  EXPECT_EQ(int{slot_data[4].H}, 123);
  EXPECT_EQ(int{slot_data[4].S}, 45);
  EXPECT_EQ(int{slot_data[4].V}, 100);
  EXPECT_EQ(int{slot_data[4].left}, cursor.x);
  EXPECT_EQ(int{slot_data[4].top}, cursor.y);
  EXPECT_TRUE(BlockShown());

  // Applying a slot to a selection with a dark anchor: on, then its hue and saturation.
  slot_data[9] = Sslot{0, 200, 80, 0, 0, 30, 40};
  page->led_panel.color_slot[9].Update();
  SelectCells(2, 8, 3, 9);
  ASSERT_EQ(flash.at(Cell(2, 8) + 3), 0);
  Click(Centre(page->led_panel.color_slot[9].slot));
  for (int y = 8; y <= 9; ++y)
    for (int x = 2; x <= 3; ++x) {
      EXPECT_EQ(flash.u16(Cell(x, y)), 200);
      EXPECT_EQ(flash.at(Cell(x, y) + 2), 80);
      EXPECT_EQ(flash.at(Cell(x, y) + 3), 100);
    }
  EXPECT_EQ(page->led_panel.CursorAt(), (CursorCorner{40, 30}));
  EXPECT_TRUE(page->led_panel.SwitchShowsOn());
  const Rgb rgb = HSVtoRGB(200, 80, 100);
  EXPECT_EQ(Lamp(3, 9), QColor(rgb.r, rgb.g, rgb.b));
  EXPECT_TRUE(hub->Received().empty());
}

// ---- Clear, restore, done ----

TEST_F(RpmPageTest, ClearThenRestoreGivesBackTheMapLastRead) {
  const QByteArray read = MapBytes(hub->Configuration());
  ASSERT_EQ(MapBytes(flash), read);
  SelectCells(0, 0, 8, 2);
  DragOnWheel({40, 40}, {100, 120});
  Click(Centre(page->l[10]));  // "Clear Configuration"
  for (int i = 0; i < rpm::kCells; ++i) {
    EXPECT_EQ(flash.at(img::kRpmMap + 4 * i + 3), 0);
    EXPECT_EQ(Lamp(i % 9, i / 9), QColor(0, 0, 0));
  }
  // Hue and saturation stay.
  EXPECT_EQ(flash.u16(Cell(4, 6)), 160);
  Click(Centre(page->l[11]));  // "Restore to Previous Settings"
  EXPECT_EQ(MapBytes(flash), read);
  const Rgb rgb = ToRgb(SLedData{80, 60, 100});
  EXPECT_EQ(Lamp(2, 2), QColor(rgb.r, rgb.g, rgb.b));
}

TEST_F(RpmPageTest, DoneSendsTheEightPagesThenTheSteps) {
  SelectCells(0, 9, 8, 9);
  DragOnWheel({40, 40}, {60, 20});
  // A step typed and still in its box when the page closes: it is corrected
  // (below row 1's 8200) and stored only after the map went out.
  MyTextBoxA* box = page->rpm_interval.textbox[2];
  box->setFocus(Qt::MouseFocusReason);
  box->selectAll();
  QTest::keyClicks(box, "9999");
  flash.at(img::kShiftLevel) = 7;

  Click(Centre(page->l[9]));  // "Done"
  EXPECT_FALSE(page->base->isVisible());
  EXPECT_FALSE(BlockShown());
  EXPECT_EQ(box->text(), "8199");

  EXPECT_EQ(ArrivedValues(*hub, kWrite, kRpmSub, 8, [](const HidData_t& f) { return int{f.sub}; }).size(), 8u)
      << "without a flush";
  const std::vector<HidData_t> frames = hub->ReceivedFrames();
  ASSERT_EQ(frames.size(), 9u);
  // Each page is followed by its pause, frame to frame at the hub.
  const auto times = hub->ReceivedTimes();
  for (std::size_t p = 0; p < 8; ++p)
    EXPECT_GE(times[p + 1] - times[p], std::chrono::milliseconds(Crpm_panel::kPagePauseMs)) << "after page " << p;
  for (int p = 0; p < 8; ++p) {
    const HidData_t& f = frames[static_cast<std::size_t>(p)];
    EXPECT_EQ(f.command, kWrite);
    EXPECT_EQ(f.sub, kRpmSub);
    EXPECT_EQ(int32_t{f.value_b}, p);
    const int bytes = p < 7 ? 48 : 24;
    EXPECT_EQ(std::memcmp(f.data, flash.bytes() + img::kRpmMap + 48 * p, static_cast<std::size_t>(bytes)), 0)
        << "page " << p;
  }
  const HidData_t& steps = frames[8];
  EXPECT_EQ(steps.sub, kRpmIntervalSub);
  EXPECT_EQ(steps.data[4] | (steps.data[5] << 8), 8199);
  EXPECT_EQ(steps.data[20], 7);
  // The hub now holds what the page showed.
  const SKelvane_Flash hub_now = hub->Configuration();
  EXPECT_EQ(MapBytes(hub_now), MapBytes(flash));
  EXPECT_EQ(hub_now.u16(img::kRpmSteps + 4), 8199);
  EXPECT_EQ(hub_now.at(img::kShiftLevel), 7);

  // The selection survives; the block comes back only with the next release.
  page->Show();
  EXPECT_EQ(page->x1, 0);
  EXPECT_EQ(page->y2, 9);
  EXPECT_FALSE(BlockShown());
}

TEST_F(RpmPageTest, TheBackArrowIsDoneToo) {
  Click(Centre(page->l[1]));
  EXPECT_FALSE(page->base->isVisible());
  EXPECT_EQ(hub->ReceivedFrames().size(), 9u);
}

TEST_F(RpmPageTest, PuttingThePageAwayClosesTheBlock) {
  SelectCells(2, 2, 3, 3);
  page->base->hide();  // as another page coming to the front might
  page->base->show();
  EXPECT_FALSE(BlockShown());
  EXPECT_TRUE(SelectedCells().empty());
  EXPECT_TRUE(hub->Received().empty());
}

TEST_F(RpmPageTest, OddValuesFromTheHubAreShownAsTheyAre) {
  hub->MutateConfiguration([](SKelvane_Flash& f) {
    SetCell(f, 0, 0, 20, 180, 100);   // saturation above 100
    SetCell(f, 1, 0, 359, 100, 37);   // value neither 0 nor 100
    SetCell(f, 2, 0, 1000, 255, 255);  // nothing in range
    f.set_u16(img::kRpmSteps + 2, 9500);  // above the row on top
    f.set_u16(img::kRpmSteps + 4, 50000);  // above what can be typed
    f.at(img::kShiftLevel) = 14;
  });
  ReadFromHub();
  Crpm_panel::UpdateSettings();
  EXPECT_EQ(page->rpm_interval.textbox[1]->text(), "9500");
  EXPECT_EQ(page->rpm_interval.textbox[2]->text(), "50000");
  EXPECT_EQ(page->sparkle.l[3]->y(), 0);  // level 10's row
  for (int x = 0; x < 3; ++x) {
    const Rgb rgb = ToRgb(SLedData{flash.u16(Cell(x, 0)), flash.at(Cell(x, 0) + 2), flash.at(Cell(x, 0) + 3)});
    EXPECT_EQ(Lamp(x, 0), QColor(rgb.r, rgb.g, rgb.b)) << x;
  }
  SelectCells(2, 0, 2, 0);  // the block shows the odd colour too
  DragOnWheel({86, 86}, {86, 86});

  Click(Centre(page->l[9]));
  const SKelvane_Flash hub_now = hub->Configuration();
  EXPECT_EQ(hub_now.u16(img::kRpmSteps + 2), 9500);
  EXPECT_EQ(hub_now.u16(img::kRpmSteps + 4), 50000);  // untouched, stored as read
  EXPECT_EQ(hub_now.at(img::kShiftLevel), 10);
}

// ---- The preview: the nine lights under the map ----

// The colour at the centre of light x of the preview's bar.
QColor BarLight(const Crpm_panel& page, int x) {
  const QImage bar = page.preview.bar->grab().toImage();
  const qreal dpr = bar.devicePixelRatio();
  const int cx = 8 + rpm::kPitchX * x + rpm::kLampInset + rpm::kLampSize / 2;
  const int cy = 8 + rpm::kLampSize / 2;
  return bar.pixelColor(static_cast<int>(cx * dpr), static_cast<int>(cy * dpr));
}

// Every light of the bar against the rule, for the page as it is edited.
void ExpectBarShowsTheRule(const Crpm_panel& page, int speed, long long ms, const char* what) {
  const RpmPreview::Settings s = page.Edited();
  const rpm::ShiftLights want = rpm::LightsAt(s.map, s.steps, s.level, speed, rpm::FlashLit(ms));
  for (int x = 0; x < rpm::kColumns; ++x) {
    const SLedData& c = want.lights[x];
    const QColor expect = ToQColor(HSVtoRGB(c.H, c.S, c.V));
    const QColor got = BarLight(page, x);
    EXPECT_LE(std::abs(got.red() - expect.red()) + std::abs(got.green() - expect.green()) +
                  std::abs(got.blue() - expect.blue()),
              6)
        << what << ", light " << x << ": " << got.name().toStdString() << " for " << expect.name().toStdString();
  }
}

// Steps 9000 down to 1800 (800 apart), rows 0..4 lit, level 3 marks row 7 (3400 rpm).
TEST_F(RpmPageTest, PreviewDrawsWhatTheRuleGivesAtEachSpeed) {
  struct SpeedCase {
    const char* what;
    int speed;
    long long ms;  // on the flash's clock: 0 lit half, 125 dark half
    int row;
    bool flashing;
  };
  const SpeedCase cases[] = {
      {"below every step", 1000, 0, -1, false},  {"the bottom step, dark cells", 1800, 0, 9, false},
      {"between two steps", 2500, 0, 9, false},  {"at the shift row, lit half", 3400, 0, 7, true},
      {"at the shift row, dark half", 3400, 125, 7, true}, {"a lit row above it", 7400, 0, 2, true},
      {"beyond the top step", 9500, 0, 0, true},
  };
  for (const SpeedCase& c : cases) {
    page->preview.Hold(c.speed);
    page->preview.Tick(c.ms);
    EXPECT_EQ(page->preview.shown().row, c.row) << c.what;
    EXPECT_EQ(page->preview.shown().flashing, c.flashing) << c.what;
    EXPECT_EQ(page->preview.readout->text(), QStringLiteral("%1 rpm").arg(c.speed)) << c.what;
    ExpectBarShowsTheRule(*page, c.speed, c.ms, c.what);
  }
  // The lit row above the shift row shows its cells' own colours.
  page->preview.Hold(7400);
  page->preview.Tick(0);
  const QColor second = BarLight(*page, 1);
  EXPECT_NE(second, QColor(Qt::black));
}

TEST_F(RpmPageTest, PreviewShowsTheEditsBeforeDoneAndSendsNothing) {
  page->preview.Hold(5000);  // row 5 (5000 rpm), a dark row
  page->preview.Tick(0);
  EXPECT_EQ(page->preview.shown().row, 5);
  // A step typed but not yet corrected or stored counts at once.
  page->rpm_interval.textbox[4]->setText(QStringLiteral("4900"));
  page->preview.Tick(0);
  EXPECT_EQ(page->preview.shown().row, 4);
  ExpectBarShowsTheRule(*page, 5000, 0, "row 4 by the typed step");
  EXPECT_NE(BarLight(*page, 0), QColor(Qt::black));
  // Cleared map: every light dark. The shift indicator switched off: no flashing.
  page->OnClear();
  flash.at(img::kShiftLevel) = 0;
  page->preview.Tick(0);
  EXPECT_FALSE(page->preview.shown().flashing);
  for (int x = 0; x < rpm::kColumns; ++x) EXPECT_EQ(BarLight(*page, x), QColor(Qt::black)) << x;
  EXPECT_TRUE(hub->ReceivedFrames().empty()) << "the preview sends nothing";
}

TEST_F(RpmPageTest, PreviewSweepsToAboveTheTopStepAndBack) {
  RpmPreview& p = page->preview;
  p.Hold(0);
  p.Tick(1000);
  // The button starts the sweep from the speed shown.
  QTest::mouseClick(p.buttons[0], Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_EQ(p.mode(), RpmPreview::Mode::kSweep);
  const int period = RpmPreview::kStartSweepS * 1000;
  p.Tick(1000 + period / 4);
  EXPECT_EQ(p.speed(), 9900 / 2);
  p.Tick(1000 + period / 2);
  EXPECT_EQ(p.speed(), 9900);  // 10% above the top step
  EXPECT_EQ(p.hold.value, 9900);  // the hold slider follows
  // A longer sweep keeps the speed where it is, then moves more slowly.
  p.SetSweepSeconds(8);
  p.Tick(1000 + period / 2);
  EXPECT_EQ(p.speed(), 9900);
  p.Tick(1000 + period / 2 + 2000);
  EXPECT_EQ(p.speed(), 9900 / 2);
  // Pressed again: holds where it was.
  QTest::mouseClick(p.buttons[0], Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(p.mode(), RpmPreview::Mode::kHold);
  p.Tick(99999);
  EXPECT_EQ(p.speed(), 9900 / 2);
}

TEST_F(RpmPageTest, PreviewLiveFollowsTheHubsEngineSpeed) {
  RpmPreview& p = page->preview;
  QTest::mouseClick(p.buttons[1], Qt::LeftButton, {}, QPoint(10, 10));
  ASSERT_EQ(p.mode(), RpmPreview::Mode::kLive);
  p.Tick(0);
  EXPECT_TRUE(p.row_text->text().contains(QStringLiteral("waiting"))) << p.row_text->text().toStdString();
  p.SetLiveSpeed(6600);
  p.Start();  // a tick on the page's own clock, just after the report
  EXPECT_EQ(p.speed(), 6600);
  EXPECT_EQ(p.shown().row, 3);
  EXPECT_TRUE(p.row_text->text().startsWith(QStringLiteral("The 6600 rpm row"))) << p.row_text->text().toStdString();
}

TEST_F(RpmPageTest, PreviewControlsGiveWayToTheColourBlock) {
  EXPECT_TRUE(page->preview.controls->isVisible());
  SelectCells(1, 1, 2, 2);
  EXPECT_FALSE(page->preview.controls->isVisible());
  EXPECT_TRUE(page->preview.bar->isVisible());
  Click(Centre(page->l[2]));  // elsewhere on the page
  EXPECT_FALSE(BlockShown());
  EXPECT_TRUE(page->preview.controls->isVisible());
}

}  // namespace
