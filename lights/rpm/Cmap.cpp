/*
 * Draws the RPM light map and edits its cells directly in the model's image; nothing here sends to
 * the hub. Set builds the widgets once, and every mouse event is turned into a grid cell by Hit
 * before it leaves as a signal. The owner answers those signals by calling Select, SetV or
 * SetColor. Lamp changes all pass through PaintLamp, which skips lamps already showing the colour
 * and takes pictures from a shared cache. The parent, model and location must be assigned before
 * Set.
 */
#include "lights/rpm/Cmap.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "device/SKelvane_Flash.h"
#include "lights/widgets/Paint.h"
#include "lights/rules/ColorModel.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {

constexpr int kBaseWidth = 390;
constexpr int kBaseHeight = 440;  // a strip below the last row still hits row 9
constexpr int kLampCacheLimit = 512;

// Row-major index shared by the frame, lamp and state arrays: column 3 of row 2 is 9 * 2 + 3 = 21.
int CellOf(int x, int y) { return rpm::kColumns * y + x; }

QColor Preview(const SLedData& c) {
  const Rgb rgb = ToRgb(c);
  return QColor(rgb.r, rgb.g, rgb.b);
}

}  // namespace

void Cmap::Set() {
  bmp1 = PaintLabelA(2, 1, rpm::kFrameSize, rpm::kFrameSize, look::kBoxEdge, look::kBoxFill,
                     look::kBoxFill);
  bmp2 = PaintLabelA(2, 1, rpm::kFrameSize, rpm::kFrameSize, look::kChosenLampEdge,
                     look::kBoxFill, look::kBoxFill);

  base = new MyLabel(parent);
  base->setGeometry(location.x(), location.y(), kBaseWidth, kBaseHeight);
  base->setFocusPolicy(Qt::ClickFocus);
  // The back plane paints itself whole in the page's colour, so repainting
  // frames and lamps stops here instead of repainting the page beneath.
  base->setAttribute(Qt::WA_TranslucentBackground, false);
  // Qt no longer clears the area before a paint event, so the widget has to cover all its pixels
  // itself, hence the solid back colour.
  base->setAttribute(Qt::WA_OpaquePaintEvent);
  base->setBackColor(look::kPanelFill);

  for (int y = 0; y < row; ++y) {
    for (int x = 0; x < column; ++x) {
      const int i = CellOf(x, y);
      MyLabel* frame = new MyLabel(base);
      frame->setGeometry(rpm::kPitchX * x, rpm::kPitchY * y, rpm::kFrameSize, rpm::kFrameSize);
      frame->setFocusPolicy(Qt::ClickFocus);
      frame->setImage(bmp1);
      selected_[i] = 0;
      // The lamp lets the pointer through: a press on it is a press on its frame.
      MyLabel* lamp = new MyLabel(frame);
      lamp->setGeometry(rpm::kLampInset, rpm::kLampInset, rpm::kLampSize, rpm::kLampSize);
      lamp->setAttribute(Qt::WA_TransparentForMouseEvents);
      lbase[i] = frame;
      l[i] = lamp;
    }
  }

  // Frames and the back plane report the same hit-tested cell events.
  const auto wire = [this](MyLabel* plate) {
    connect(plate, &MyLabel::mouseDown, this,
            [this](MyLabel* s, QMouseEvent* e) { emit cellDown(Hit(s, e), e); });
    // Moves without a button held are dropped, so cellMove reports drags and not hovering.
    connect(plate, &MyLabel::mouseMove, this, [this](MyLabel* s, QMouseEvent* e) {
      if (e->buttons() != Qt::NoButton) emit cellMove(Hit(s, e), e);
    });
    connect(plate, &MyLabel::mouseUp, this,
            [this](MyLabel* s, QMouseEvent* e) { emit cellUp(Hit(s, e), e); });
  };
  // Lamps are not wired: they are transparent to the mouse, so their events already arrive at the
  // frame.
  for (MyLabel* plate : lbase) wire(plate);
  wire(base);

  accessible::Traits grid;
  grid.role = QAccessible::Grouping;
  grid.name = [] { return QCoreApplication::translate("accessible", "RPM light map"); };
  accessible::Describe(base, std::move(grid));
  for (int y = 0; y < row; ++y) {
    for (int x = 0; x < column; ++x) {
      const int i = CellOf(x, y);
      accessible::Traits cell;
      cell.role = QAccessible::Cell;
      cell.name = [x, y] { return QCoreApplication::translate("accessible", "Row %1, light %2").arg(y + 1).arg(x + 1); };
      // Value and selection are read when asked for, so they follow later edits without describing
      // the cell again. The coordinates are captured by copy because the loop variables are gone
      // by then.
      cell.value = [this, x, y] { return accessible::ColorText(Stored(x, y)); };
      cell.selected = [this, i] { return selected_[i] != 0; };
      accessible::Describe(lbase[i], std::move(cell));
    }
  }

  Update(0, 0, column - 1, row - 1);
}

// A cell is four bytes in the image: H as a u16 at offset 0, S at 2 and V at 3. SetV and SetColor
// write the same layout.
SLedData Cmap::Stored(int x, int y) const {
  const std::size_t at = img::RpmCellOffset(x, y);
  const SKelvane_Flash& image = model->Image();
  return SLedData{image.u16(at), image.at(at + 2), image.at(at + 3)};
}

// Event positions are relative to the sender, so a frame's are mapped to the back plane first.
// During a drag Qt keeps sending moves to the pressed frame, and the mapping lets them resolve to
// other cells.
rpm::Cell Cmap::Hit(const MyLabel* sender, const QMouseEvent* e) const {
  const QPoint at = sender == base ? e->position().toPoint()
                                   : sender->mapTo(base, e->position().toPoint());
  return rpm::HitCell(at.x(), at.y(), sender == base);
}

// Uses the span without OnGrid because it only tests cells against it, so an off-grid rectangle
// simply matches none. SetV, SetColor and Update index the image and the lamps with theirs and
// therefore need OnGrid.
void Cmap::Select(int x1, int y1, int x2, int y2) {
  begin = true;
  const rpm::Rect r = rpm::Span(x1, y1, x2, y2);
  for (int y = 0; y < row; ++y)
    for (int x = 0; x < column; ++x) {
      const int i = CellOf(x, y);
      const int8_t want = r.Contains(x, y) ? 1 : 0;
      // Only frames that change are repainted: a drag redraws a few, not 90.
      if (selected_[i] == want) continue;
      selected_[i] = want;
      lbase[i]->setImage(want ? bmp2 : bmp1);
    }
}

void Cmap::SetV(int x1, int y1, int x2, int y2, uint8_t V) {
  const rpm::Rect r = rpm::OnGrid(rpm::Span(x1, y1, x2, y2));
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      model->Image().at(img::RpmCellOffset(x, y) + 3) = V;
      // Painted after the write, as Preview reads the new V back from the image together with the
      // cell's own H and S.
      PaintLamp(CellOf(x, y), Preview(Stored(x, y)));
    }
}

void Cmap::SetColor(int x1, int y1, int x2, int y2, const QColor& color1, uint16_t H, uint8_t S) {
  if (!begin) return;
  const rpm::Rect r = rpm::OnGrid(rpm::Span(x1, y1, x2, y2));
  SKelvane_Flash& image = model->Image();
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      const std::size_t at = img::RpmCellOffset(x, y);
      image.set_u16(at, H);
      image.at(at + 2) = S;
      // Shows the caller's colour, not the stored one: a cell keeps its own V in the image, and a
      // later Update or SetV paints the lamp from that.
      PaintLamp(CellOf(x, y), color1);
    }
}

void Cmap::Update(int x1, int y1, int x2, int y2) {
  const rpm::Rect r = rpm::OnGrid(rpm::Span(x1, y1, x2, y2));
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) PaintLamp(CellOf(x, y), Preview(Stored(x, y)));
}

void Cmap::PaintLamp(int cell, const QColor& c) {
  const QRgb rgb = c.rgba();
  // The flag is needed because lamp_rgb_ starts at 0, itself a valid QRgb, so the first paint must
  // not be mistaken for a repeat.
  if (lamp_set_[cell] && lamp_rgb_[cell] == rgb) return;
  lamp_set_[cell] = true;
  lamp_rgb_[cell] = rgb;
  l[cell]->setImage(Lamp(c));
}

const DrawnShape& Cmap::Lamp(const QColor& c) {
  // A drag on the wheel paints every selected lamp in one new colour per
  // move: the picture is drawn once and shared.
  const QRgb rgb = c.rgba();
  auto it = lamps_.constFind(rgb);
  if (it != lamps_.constEnd()) return *it;
  // Drops all pictures at 512 colours instead of tracking which are in use. The returned reference
  // points into the hash and may dangle after the next insert or clear, so use it at once, as
  // PaintLamp does.
  if (lamps_.size() >= kLampCacheLimit) lamps_.clear();
  return *lamps_.insert(rgb, PaintCircle(rpm::kLampSize, 0, c, c));
}
