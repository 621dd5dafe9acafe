/*
 * Builds two stacked views of the same box, one per protocol mode, and keeps the one matching the
 * stored mode byte visible. A press on a view's switch button runs through the confirmation, then
 * the `before_switch` callback, then SetMode(), which writes the model and lets Update() pick the
 * view from the stored byte. A refusal at either earlier step leaves model and view untouched.
 * `parent` and `model` have to be in place before Set(); until then Layout() and Update() return
 * at once.
 */
#include "editor/Cmotec_hub.h"

#include <QColor>
#include <QImage>
#include <QMouseEvent>

#include "device/CKelvane.h"
#include "editor/widgets/Cconfirm_form.h"
#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {

// Both rows must fit the box height of 75: the title bar is 30 high and the mode row runs from 40
// to 64.
constexpr int kTitleHeight = 30;
constexpr int kIconSize = 20;
constexpr int kIconGap = 6;      // icon to title
constexpr int kMargin = 10;      // left and right edges of the rows
constexpr int kRowTop = 40;      // the mode row under the title bar
constexpr int kButtonHeight = 24;
constexpr int kButtonPad = 5;    // each side of the button's texts
constexpr int kWordGap = 4;      // between two texts read as one phrase

}  // namespace

// Maps byte by byte instead of casting: a cast of 7 would give a MotecMode that Show() treats as
// general, hiding that the byte is neither mode.
std::optional<MotecMode> ViewForModeByte(uint8_t mode) {
  if (mode == 0) return MotecMode::kGeneral;
  if (mode == 1) return MotecMode::kMotec;
  return std::nullopt;
}

void Cmotec_hub::Set() {
  base = look::Plate(parent, {820, 574, kWidth, kHeight});

  const DrawnShape frame = PaintLabelA(5, 1, kWidth, kHeight, look::kPanelFrame, look::kPanelFill, look::kPanelFill);
  const DrawnShape title = PaintLabelA(5, 0, kWidth, kTitleHeight, look::kTitleFill, look::kTitleFill, look::kTitleFill);
  // The 200 is the width of the painted shape only; Layout() sets the button's real width from its
  // texts.
  const DrawnShape button = PaintLabelA(3, 1, 200, kButtonHeight, look::kEdge, look::kRowFill, look::kRowFill);
  const pictures::Picture icon_image = look::Picture(QStringLiteral("ecu_icon.png"));

  // One view per mode, same size, stacked; ltext and limage indices of the
  // MoTeC view come first.
  struct ViewParts {
    // Points at `motec_base` or `general_base`, so the loop below stores the plate it creates in
    // the right member.
    MyLabel** view;
    int bar, icon, button;  // limage
    int title, caption, mode, switch_to, target;  // ltext
    QString mode_text, target_text;
    QColor mode_color, target_color;
    void (Cmotec_hub::*to_other)(MyLabel*, QMouseEvent*);
  };
  const ViewParts views[] = {
      {&motec_base, 1, 2, 5, 2, 3, 4, 5, 6, QStringLiteral("MOTEC"), QStringLiteral("通用模式"),
       look::kMotecRed, look::kGeneralYellow, &Cmotec_hub::ToGeneralMode},
      {&general_base, 3, 4, 6, 7, 8, 9, 10, 11, QStringLiteral("通用"), QStringLiteral("MOTEC模式"),
       look::kGeneralYellow, look::kMotecRed, &Cmotec_hub::ToMotecMode},
  };
  for (const ViewParts& v : views) {
    MyLabel* view = *v.view = look::Plate(base, {0, 0, kWidth, kHeight}, frame);
    MyLabel* bar = limage[v.bar] = look::Plate(view, {1, 1, kWidth - 3, kTitleHeight}, title);
    MyLabel* icon = limage[v.icon] =
        look::Plate(bar, {0, (kTitleHeight - kIconSize) / 2, kIconSize, kIconSize}, icon_image);
    MyLabel* title_text = ltext[v.title] =
        look::Text(bar, QStringLiteral("MOTEC CAN 数据流设置"), {}, 10, true);
    for (MyLabel* opener : {bar, icon, title_text}) {
      opener->setCursor(Qt::PointingHandCursor);
      // `show_motec` is looked up at each press, so it may be assigned or replaced after Set().
      connect(opener, &MyLabel::mouseDown, this, [this](MyLabel*, QMouseEvent* e) {
        if (e->button() == Qt::LeftButton && show_motec) show_motec();
      });
    }

    ltext[v.caption] = look::Text(view, QStringLiteral("当前can协议模式: "), {}, 9, false, look::kCaption);
    ltext[v.mode] = look::Text(view, v.mode_text, {}, 9, true, v.mode_color);

    MyLabel* switch_button = limage[v.button] = look::Plate(view, {}, button);
    ltext[v.switch_to] = look::Text(switch_button, QStringLiteral("切换至"), {}, 9);
    ltext[v.target] = look::Text(switch_button, v.target_text, {}, 9, true, v.target_color);
    for (MyLabel* part : {switch_button, ltext[v.switch_to], ltext[v.target]}) {
      part->setCursor(Qt::PointingHandCursor);
      connect(part, &MyLabel::mouseDown, this, v.to_other);
    }
  }
  Layout();
  // The image says general until the hub's configuration has been read.
  Show(MotecMode::kGeneral);
}

void Cmotec_hub::Layout() {
  if (!base) return;
  for (int v = 0; v < 2; ++v) {
    // These indices must match the table in Set(). The five texts of a view are consecutive from
    // its title: 2 to 6 for MoTeC, 7 to 11 for general.
    const int bar = v == 0 ? 1 : 3, icon = bar + 1, button = v == 0 ? 5 : 6;
    const int title = v == 0 ? 2 : 7;
    // Icon and title centred together in the bar.
    MyLabel* t = ltext[title];
    // With a title 160 wide, icon, gap and title take 186 of the bar's 357 pixels, so the icon
    // starts at 85 and the title at 111.
    const int together = kIconSize + kIconGap + t->width();
    const int left = (limage[bar]->width() - together) / 2;
    limage[icon]->move(left, limage[icon]->y());
    t->move(left + kIconSize + kIconGap, (kTitleHeight - t->height()) / 2);

    // Current mode just after its caption.
    MyLabel* caption = ltext[title + 1];
    MyLabel* mode = ltext[title + 2];
    // Each text is centred on the button's height by itself, as their heights may differ: one 14
    // high gets its top at 45, one 16 high at 44.
    caption->move(kMargin, kRowTop + (kButtonHeight - caption->height()) / 2);
    mode->move(caption->x() + caption->width() + kWordGap, kRowTop + (kButtonHeight - mode->height()) / 2);

    // The switch button fits its two texts and stands at the right.
    MyLabel* switch_to = ltext[title + 3];
    MyLabel* target = ltext[title + 4];
    // Texts 40 and 60 wide give 5 + 40 + 4 + 60 + 5 = 114, so the button starts at 360 - 10 - 114
    // = 236 and the second text at 49 inside it.
    const int w = kButtonPad + switch_to->width() + kWordGap + target->width() + kButtonPad;
    limage[button]->setGeometry(kWidth - kMargin - w, kRowTop, w, kButtonHeight);
    switch_to->move(kButtonPad, (kButtonHeight - switch_to->height()) / 2);
    target->move(kButtonPad + switch_to->width() + kWordGap, (kButtonHeight - target->height()) / 2);
  }
}

// Changes only what is seen; the stored mode is not touched.
void Cmotec_hub::Show(MotecMode mode) {
  shown_ = mode;
  MyLabel* front = mode == MotecMode::kMotec ? motec_base : general_base;
  MyLabel* back = mode == MotecMode::kMotec ? general_base : motec_base;
  back->hide();
  front->show();
  front->raise();
}

void Cmotec_hub::Update() {
  if (!base) return;
  if (const auto mode = ViewForModeByte(model->Image().at(img::kMotecMode))) Show(*mode);
}

void Cmotec_hub::SetMode(MotecMode mode) {
  // The cast relies on the enum values being the stored bytes, 0 and 1. Update() then reads the
  // byte back, so the box shows what the image holds, not what was asked for.
  model->Set(settings::At(img::kMotecMode), static_cast<uint8_t>(mode));  // SetMotec carries the CAN ID too
  Update();
}

bool Cmotec_hub::ConfirmSwitch(MotecMode to) const {
  const QString id = QString::number(model->Image().u16(img::kMotecCanId));
  if (to == MotecMode::kGeneral)
    return Cconfirm_form::Ask(
        base, tr("Switch to General?"),
        tr("The hub's CAN protocol changes at once from the MOTEC data stream to the general "
                       "protocol: the hub stops exchanging the data stream with the MOTEC M1 ECU."),
        tr("Switch to General"));
  // The number is inserted after translation, so a translated text must keep %1. The non-breaking
  // spaces hold "CAN ID" and its number on one line.
  return Cconfirm_form::Ask(
      base, tr("Switch to MOTEC?"),
      tr("The hub's CAN protocol changes at once from the general protocol to the MOTEC data "
                     "stream: the hub then exchanges the data stream with a MOTEC M1 ECU, sending on CAN\u00a0ID\u00a0"
                     "%1.")
          .arg(id),
      tr("Switch to MOTEC"));
}

void Cmotec_hub::ToGeneralMode(MyLabel*, QMouseEvent* e) {
  // A null event counts as a left press, so the switch can also be started from code.
  if (e && e->button() != Qt::LeftButton) return;
  if (!ConfirmSwitch(MotecMode::kGeneral)) return;
  // Runs before SetMode(), while the image still holds the old mode, and can still stop the
  // switch.
  if (before_switch && !before_switch()) return;
  SetMode(MotecMode::kGeneral);
}

void Cmotec_hub::ToMotecMode(MyLabel*, QMouseEvent* e) {
  if (e && e->button() != Qt::LeftButton) return;
  if (!ConfirmSwitch(MotecMode::kMotec)) return;
  if (before_switch && !before_switch()) return;
  SetMode(MotecMode::kMotec);
}
