/*
 * Builds the MoTeC page on its parent plate and keeps it in step with the hub in two ways. The CAN
 * ID goes from the entry through CanIdFromText into the model when the entry loses the focus, and
 * comes back through Update when the model reports a change. The ECU states go through UpdateData
 * into motec_temp, from which ShowRow picks one text per row; while the page is hidden, changed
 * rows wait as bits in waiting_rows_. Set must run first, because the other methods work on the
 * controls it creates.
 */
#include "shell/widgets/Accessible.h"
#include "shell/widgets/Backdrop.h"
#include "shell/motec/Cmotec_panel.h"

#include <QCoreApplication>

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "device/CKelvane.h"
#include "editor/rules/CanId.h"
#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

std::array<int32_t, motec::kStates> motec_temp{};

namespace {

// Both state ranges include their ends. The default second range, -1 to -1, matches no state,
// since states count from 0.
struct RowSpec {
  const char* label;       // set-up text
  const char* default_text;
  int first_state, last_state;
  int second_first = -1, second_last = -1;  // anti lag skips state 17
};

// The status rows in their order: left column, right column, row by row.
constexpr RowSpec kRowSpecs[motec::kRows] = {
    {"燃油压力", "正常", 4, 4},
    {"曲轴箱压力", "正常", 5, 5},
    {"爆震", "正常", 6, 6},
    {"机油压力", "正常", 7, 7},
    {"机油温度", "正常", 8, 8},
    {"引擎速度", "正常", 9, 9},
    {"冷却液压力", "正常", 10, 10},
    {"冷却液温度", "正常", 11, 11},
    {"燃油泵状态", "", 12, 16},
    {"Anti Lag", "未启用", 18, 19},
    {"起步控制", "未启用", 0, 0},
    {"挡位", "", 20, 27},
};

// Set-up texts of the states; 1, 2, 3 and 17 have no row and no text.
constexpr const char* kStateTexts[motec::kStates] = {
    "     开启", "", "", "", "异常", "异常", "异常", "异常", "异常", "异常", "异常", "异常",
    "     On", "     Off", "     Prime", "     Hold", "     Test", "", "     Armed", "     启用",
    "倒车档", "空挡", "1挡", "2挡", "3挡", "4挡", "5挡", "6挡",
};

bool InRow(const RowSpec& r, int state) {
  return (state >= r.first_state && state <= r.last_state) ||
         (state >= r.second_first && state <= r.second_last);
}

constexpr int kBarWidth = 540;
constexpr int kBarHeight = 32;
constexpr int kBarTextTop = 5;
constexpr int kBarRightPad = 5;
constexpr int kColumnX[2] = {30, 588};
constexpr int kFirstRowY = 225;
constexpr int kRowPitch = 42;

// The CAN checks beside the entry.
constexpr const char* kBitRateCaption = QT_TRANSLATE_NOOP("texts", "CAN bit rate");
// The plate ends at x = 195 + 140 = 335, which leaves a gap of 12.
constexpr int kCanCheckLeft = 347;  // right of the entry's plate
constexpr int kCanCheckGap = 24;

}  // namespace

namespace motec {

// The ranges of the rows do not overlap, so the first match is the only one: state 14 lies in
// 12..16 and gives row 8.
int RowOfState(int state) {
  for (int r = 0; r < kRows; ++r)
    if (InRow(kRowSpecs[r], state)) return r;
  return -1;
}

// Any nonzero value counts as active. With states 13 and 15 both set, row 8 shows 13, because the
// scan runs upward.
int ShownState(int row, const std::array<int32_t, kStates>& values) {
  if (row < 0 || row >= kRows) return -1;
  for (int s = 0; s < kStates; ++s)
    if (InRow(kRowSpecs[row], s) && values[s] != 0) return s;
  return -1;
}

// Digits only, so a sign or a space is refused. The limit of five characters keeps toInt far from
// overflow; "65535" passes, "65536" gives nothing.
std::optional<uint16_t> CanIdFromText(const QString& text) {
  if (text.isEmpty() || text.size() > 5) return std::nullopt;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return std::nullopt;
  const int v = text.toInt();
  if (v > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(v);
}

}  // namespace motec

void Cmotec_panel::Set() {
  base = look::Plate(CPanel::parent, {20, 60, kWidth, kHeight},  // painted when first opened
                     [] { return PaintLabelA(5, 1, kWidth, kHeight, look::kPanelFrame, look::kPanelFill, look::kPanelFill); });
  AttachBackdrop(base);
  base->hide();
  // The CAN ID and the bit rate as stored, after a read, a restore or a set elsewhere.
  const settings::KeySet shown{settings::At(img::kMotecCanId), settings::At(img::kCanRate)};
  // A change from outside the page always refills the entry; one made by a page does so only if it
  // touches the CAN ID or the bit rate, so that other edits leave a half-typed ID alone.
  connect(model, &HubModel::changed, this, [this, shown](const settings::KeySet& keys, settings::Origin why) {
    if (why != settings::Origin::kPage || keys.Any(shown)) Update(model->Image().u16(img::kMotecCanId));
  });

  limage[0] = look::Plate(base, {30, 15, 20, 20}, look::Picture(QStringLiteral("ecu_icon.png")));
  ltext[0] = look::Text(base, QStringLiteral("MOTEC CAN 数据流设置"), {}, 14, true);
  ltext[0]->move(55, 15 + (20 - ltext[0]->height()) / 2);

  limage[1] = look::Plate(base, {1110, 10, 30, 30}, look::Picture(QStringLiteral("back_2.png")));
  limage[1]->setCursor(Qt::PointingHandCursor);
  connect(limage[1], &MyLabel::mouseDown, this, &Cmotec_panel::HideBase);

  const char* captions[3] = {"MOTEC ECU 型号/协议", "发送 CAN ID (10进制)", "CAN接收信息状态"};
  for (int i = 0; i < 3; ++i) {
    ltext[1 + i] = look::Text(base, QString::fromUtf8(captions[i]), {}, 10);
    ltext[1 + i]->move(30, 80 + 55 * i);
  }

  combobox1.parent = base;
  combobox1.size = QSize(140, 32);
  combobox1.location = QPoint(195, 75);
  combobox1.str = {QStringLiteral("M1 系列")};
  // Read at each call, so the name follows the caption when the language changes.
  combobox1.name = [this] { return ltext[1]->text(); };
  combobox1.Set();
  // Choosing the one model only closes the list: it changes nothing in the hub.
  connect(&combobox1, &Ccombobox::entryUp, this, [this](MyLabel* sender, QMouseEvent*) {
    combobox1.Show(sender->name().toInt());
    base->setFocus(Qt::OtherFocusReason);
  });

  textboxbase =
      look::Plate(base, {195, 130, 140, 32}, PaintLabelA(4, 1, 140, 32, look::kCanIdBoxEdge, look::kBoxFill, look::kBoxFill));
  textbox = new MyTextBoxA(textboxbase);
  textbox->setGeometry(5, 4, 130, 24);
  textbox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  textbox->setText(QStringLiteral("0"));
  textbox->installEventFilter(this);
  accessible::NameField(textbox, [this] { return ltext[2]->text(); });
  base->installEventFilter(this);  // a hidden page catches up when shown
  // textEdited comes from the user's editing only, not from setText, so filling the entry in code
  // never sets edited_.
  connect(textbox, &QLineEdit::textEdited, this, [this] {
    edited_ = true;
    // The hex and the warning follow the typing; an unreadable text shows none.
    if (const std::optional<uint16_t> id = motec::CanIdFromText(textbox->text())) ShowCanId(*id);
  });
  // All three labels must exist before the first ShowCanId, which places them together.
  for (MyLabel*& label : lcan) label = look::Text(base, {}, {}, 10, false, look::kCaption);
  lcan[0]->setForeColor(look::kReadout);
  lcan[2]->setForeColor(look::kWarning);
  ShowCanId(0);
  ShowBitRate(0);
  connect(textbox, &MyTextBox::keyDown, this, &Cmotec_panel::OnKeyDown);
  connect(textbox, &MyTextBox::lostFocus, this, &Cmotec_panel::OnLostFocus);

  for (int r = 0; r < motec::kRows; ++r) {
    // Even rows go left and odd rows right: row 9 sits at x = 588, y = 225 + 42 * 4 = 393.
    MyLabel* bar = limage[2 + r] =
        look::Plate(base, {kColumnX[r % 2], kFirstRowY + kRowPitch * (r / 2), kBarWidth, kBarHeight},
                    PaintLabelA(3, 0, kBarWidth, kBarHeight, look::kRowFill, look::kRowFill, look::kRowFill));
    ltext[4 + r] = look::Text(bar, QString::fromUtf8(kRowSpecs[r].label), {}, 10, false, look::kCaption);
    ltext[4 + r]->move(10, kBarTextTop);
    ltext[16 + r] = look::Text(bar, QString::fromUtf8(kRowSpecs[r].default_text), {}, 10, false, look::kRestingText);
  }
  for (int s = 0; s < motec::kStates; ++s) {
    const int row = motec::RowOfState(s);
    const bool alert = s >= 4 && s <= 11;
    // A state without a row hangs on the page itself and stays hidden, since ShowRow passes over
    // it.
    lresult[s] = look::Text(row >= 0 ? limage[2 + row] : base, QString::fromUtf8(kStateTexts[s]), {}, 10, true,
                            alert ? look::kAlert : look::kAmberBright);
    lresult[s]->hide();
  }
  // Rows show what motec_temp says (all inactive at program start).
  for (int r = 0; r < motec::kRows; ++r) ShowRow(r);
  Layout();
}

// Needed again whenever a status text changes its width. A text 60 wide starts at 540 - 5 - 60 =
// 475, so all of them end at 535.
void Cmotec_panel::Layout() {
  if (!base) return;
  const auto right_align = [](MyLabel* t) { t->move(kBarWidth - kBarRightPad - t->width(), kBarTextTop); };
  for (int r = 0; r < motec::kRows; ++r) right_align(ltext[16 + r]);
  for (int s = 0; s < motec::kStates; ++s)
    if (motec::RowOfState(s) >= 0) right_align(lresult[s]);
}

// The list is empty until Set fills it, so an earlier call does nothing.
void Cmotec_panel::SetEcuModelText(const QString& text) {
  if (combobox1.str.isEmpty()) return;
  combobox1.SetEntryText(0, text);
  combobox1.item1.SetText(text);
}

// Replaces whatever is in the entry, even unfinished typing, and marks it unedited. The bit rate
// is taken from the model, not from the caller.
void Cmotec_panel::Update(int id) {
  if (!textbox) return;
  textbox->setText(QString::number(id));
  edited_ = false;
  ShowCanId(static_cast<uint16_t>(id));
  ShowBitRate(model->SentOrStored(settings::At(img::kCanRate)));
}

void Cmotec_panel::ShowCanId(uint16_t id) {
  if (!lcan[0]) return;
  lcan[0]->setText(QString::fromStdString("= " + can::HexText(id)));
  const std::string warning = can::IdWarning(id);
  lcan[2]->setText(QString::fromStdString(warning));
  lcan[2]->setVisible(!warning.empty());
  // The hex text may have changed its width, and the bit rate stands to the right of it.
  LayOutCanChecks();
}

void Cmotec_panel::ShowBitRate(uint8_t rate_index) {
  if (!lcan[1]) return;
  lcan[1]->setText(QCoreApplication::translate("texts", kBitRateCaption) + QStringLiteral(": ") +
                   QString::fromStdString(can::BitRateText(rate_index)));
  LayOutCanChecks();
}

void Cmotec_panel::LayOutCanChecks() {
  // On the entry's row: hex, then the bit rate; the warning under them,
  // above the reception caption.
  const int row_middle = textboxbase->y() + textboxbase->height() / 2;
  lcan[0]->move(kCanCheckLeft, row_middle - lcan[0]->height() / 2);
  // Uses the new position of the hex label, so that one moves first. With a hex text 50 wide, the
  // bit rate starts at 347 + 50 + 24 = 421.
  lcan[1]->move(lcan[0]->x() + lcan[0]->width() + kCanCheckGap, lcan[0]->y());
  lcan[2]->move(kCanCheckLeft, textboxbase->y() + textboxbase->height() + 4);
}

bool Cmotec_panel::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the release. Typing changes the text on the key press, so edited_ is
  // already set when the release of that key arrives.
  if (watched == textbox && event->type() == QEvent::KeyRelease && !edited_) return true;
  if (watched == base && event->type() == QEvent::Show) ShowWaitingRows();
  return QObject::eventFilter(watched, event);
}

void Cmotec_panel::ShowRow(int row) {
  const int shown = motec::ShownState(row, motec_temp);
  // The row's lowest active state covers the others and the default text.
  for (int s = 0; s < motec::kStates; ++s) {
    if (motec::RowOfState(s) != row) continue;
    const bool want = s == shown;
    // isHidden tells the label's own flag; isVisible would be false for every label while the page
    // is hidden. Only labels whose flag differs are touched.
    if (lresult[s]->isHidden() == want) lresult[s]->setVisible(want);
  }
  MyLabel* fallback = ltext[16 + row];
  if (fallback->isHidden() == (shown < 0)) fallback->setVisible(shown < 0);
}

// Reads entries 28 to 55 of the input, so the array must hold at least 56. New values go into
// motec_temp even while the page is hidden; states without a row are recorded but mark nothing.
void Cmotec_panel::UpdateData(const int32_t* input) {
  if (!base || !input) return;
  for (int i = 0; i < motec::kStates; ++i) {
    const int32_t v = input[motec::kFirstLiveEntry + i];
    if (v == motec_temp[i]) continue;
    motec_temp[i] = v;
    if (const int row = motec::RowOfState(i); row >= 0) waiting_rows_ |= 1u << row;
  }
  // A hidden page costs nothing to keep current: it catches up when opened.
  if (!base->isHidden()) ShowWaitingRows();
}

void Cmotec_panel::ShowWaitingRows() {
  uint32_t rows = waiting_rows_;
  // Cleared before the rows are drawn, so each change is shown once. The loop ends after the
  // highest set bit: rows 2 and 8 give 0x104 and nine passes.
  waiting_rows_ = 0;
  for (int r = 0; rows != 0; ++r, rows >>= 1)
    if (rows & 1u) ShowRow(r);
}

void Cmotec_panel::OnKeyDown(MyTextBox*, QKeyEvent* e) {
  // Enter commits: the entry loses the focus to the page.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) base->setFocus(Qt::OtherFocusReason);
}

// Runs on every loss of focus, edited or not. A text such as "70000" is dropped for the stored ID;
// a readable one goes to the model.
void Cmotec_panel::OnLostFocus(MyTextBox*) {
  const std::optional<uint16_t> id = motec::CanIdFromText(textbox->text());
  edited_ = false;
  if (!id) {
    // Nothing to store: show what the image holds again.
    textbox->setText(QString::number(model->Image().u16(img::kMotecCanId)));
    ShowCanId(model->Image().u16(img::kMotecCanId));
    return;
  }
  model->SetU16(settings::At(img::kMotecCanId), *id);  // SetMotec carries the mode byte too
  // Writes the number back in plain form: "00012" becomes "12".
  textbox->setText(QString::number(*id));
  ShowCanId(*id);
}

void Cmotec_panel::HideBase(MyLabel*, QMouseEvent*) { base->hide(); }
