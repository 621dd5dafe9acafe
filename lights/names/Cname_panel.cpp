/*
 * Builds and runs the page on which the user names the channels. Set creates the widgets once,
 * then Layout places what depends on text sizes and Update fills the boxes from the model's image.
 * Edits stay in the boxes until WriteBoxes or Store puts them into the image, and SendNames
 * commits the image's names, so it has to come after one of those. Names that the hub's code page
 * or byte limit would change are marked while typing, and ConfirmLosses and KeepStoredWhereLost
 * settle them before they are stored.
 */
#include "lights/names/Cname_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>

#include "device/CKelvane.h"
#include "editor/widgets/Cconfirm_form.h"
#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {

constexpr int kFrameW = 140, kFrameH = 30;
constexpr int kBoxX = 6, kBoxY = 4, kBoxW = 130, kBoxH = 24;
constexpr int kCaptionGap = 8;     // caption to its frame
constexpr int kHeadingLeft = 20;
constexpr int kRightHalf = 600;    // where the middle row's second half starts
constexpr int kButtonsTop = 572, kButtonH = 40;
constexpr int kButtonsLeft = 63;
// The last column starts at 63 + 985 = 1048 and is 140 wide, which puts the right edge at 1188.
constexpr int kButtonsRight = 63 + 197 * 5 + kFrameW;  // under the last column's right edge
constexpr int kButtonPad = 50;     // a button is this much wider than its caption
constexpr int kButtonGap = 10;

// Two blocks of six columns by two rows, then four single places in the row between them. Index 7
// is column 1, row 1 at (260, 112); 14 is column 2 of the lower block at (457, 321). Indices above
// 27 have no place.
QPoint FrameAt(int i) {
  if (i < 12) return {63 + 197 * (i % 6), 60 + 52 * (i / 6)};
  if (i < 24) return {63 + 197 * ((i - 12) % 6), 321 + 52 * ((i - 12) / 6)};
  static constexpr QPoint kMiddle[4] = {{143, 212}, {340, 212}, {805, 212}, {1048, 212}};
  return kMiddle[i - 24];
}

// A release over the plate that was pressed.
bool IsClick(const MyLabel* sender, const QMouseEvent* e) {
  // No event means the handler was called directly, which counts as a click.
  if (!e) return true;
  // Qt sends the release to the label that was pressed even when the pointer has left it, so the
  // position test lets the user back out by dragging away.
  return e->button() == Qt::LeftButton && (!sender || sender->rect().contains(e->position().toPoint()));
}

}  // namespace

// Has to run before the other methods touch the widgets; Layout, Update and HasUnsentEdits test
// base for that reason.
void Cname_panel::Set() {
  base = new MyLabel(CPanel::parent);
  // As tall as the settings page, which it covers whole (its mode box
  // reaches the window's bottom edge).
  base->setGeometry(0, 50, 1200, 650);
  base->setBackColor(look::kBackdrop);
  base->setFocusPolicy(Qt::ClickFocus);
  base->hide();

  // Both pictures are painted once and shared by the boxes; ShowLoss swaps them.
  frame_ = PaintLabelA(2, 1, kFrameW, kFrameH, look::kBoxEdge, look::kNameBoxFill, look::kNameBoxFill);
  lossy_frame_ = PaintLabelA(2, 1, kFrameW, kFrameH, look::kNameLoss, look::kNameBoxFill, look::kNameBoxFill);
  for (int i = 0; i < kNameCount; ++i) {
    const QPoint at = FrameAt(i);
    const QString tag = QString::number(i);
    textl[i] = look::Text(base, NameCaption(i), {}, 10, false, look::kCaption);
    // Right-aligned to the frame: a caption 40 wide beside the frame at x = 63 starts at 63 - 8 -
    // 40 = 15. This needs the label's width, so the text is set first.
    textl[i]->move(at.x() - kCaptionGap - textl[i]->width(), at.y() + (kFrameH - textl[i]->height()) / 2);

    basel[i] = new MyLabel(base);
    basel[i]->setGeometry(at.x(), at.y(), kFrameW, kFrameH);
    basel[i]->setImage(frame_);

    // Created in field order, so Tab also moves from box to box.
    auto* box = textbox[i] = new MyTextBox(basel[i]);
    // The index travels in the object name; OnLostFocus and OnKeyPress read it back to find the
    // box. The hint carries it in its own name for ShowTextbox.
    box->setObjectName(tag);
    box->setGeometry(kBoxX, kBoxY, kBoxW, kBoxH);
    box->setAccessibleName(textl[i]->text());  // the channel's name, as the caption shows it
    QPalette pal = box->palette();
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) pal.setColor(role, look::kNameBoxFill);
    box->setPalette(pal);
    connect(box, &MyTextBox::gotFocus, this, &Cname_panel::OnGotFocus);
    connect(box, &MyTextBox::lostFocus, this, &Cname_panel::OnLostFocus);
    connect(box, &MyTextBox::keyDown, this, &Cname_panel::OnKeyPress);
    // textChanged also fires when code changes the text, so Update, OnClear and
    // KeepStoredWhereLost refresh the loss mark without calling ShowLoss.
    connect(box, &QLineEdit::textChanged, this, [this, i] { ShowLoss(i); });

    // The placeholder's text starts where the box's own text does.
    auto* hint = noticel[i] =
        look::Text(basel[i], QStringLiteral("请输入自定义名称"), {}, 9, false, look::kPlaceholder);
    hint->setName(tag);
    hint->setCursor(Qt::IBeamCursor);
    connect(hint, &MyLabel::mouseDown, this, &Cname_panel::ShowTextbox);
  }

  const char* headings[5] = {"按钮发送通道", "旋钮发送通道", "接收通道", "AN输出", "8档位开关输出"};
  // textl holds the name captions first and these five headings from index 28 on; Layout relies on
  // this order.
  for (int k = 0; k < 5; ++k) textl[28 + k] = look::Text(base, QString::fromUtf8(headings[k]), {}, 11, true);

  const char* captions[3] = {"清空配置", "恢复到修改前", "完成编辑"};
  for (int k = 0; k < 3; ++k) {
    MyLabel* plate = buttonl[k] = new MyLabel(base);
    plate->setCursor(Qt::PointingHandCursor);
    // buttonl holds the three plates at 0 to 2 and their captions at 3 to 5, so caption k always
    // sits at 3 + k.
    buttonl[3 + k] =
        look::Text(plate, QString::fromUtf8(captions[k]), {}, 11, k == 2, k == 2 ? Qt::black : Qt::white);
    buttonl[3 + k]->setCursor(Qt::PointingHandCursor);
  }
  // The caption lies on the plate and gets the mouse events there, so both are connected. A
  // release is then judged against the label that was pressed.
  for (MyLabel* part : {buttonl[0], buttonl[3]}) connect(part, &MyLabel::mouseUp, this, &Cname_panel::OnClear);
  for (MyLabel* part : {buttonl[1], buttonl[4]}) connect(part, &MyLabel::mouseUp, this, &Cname_panel::OnReset);

  // Layout comes after the labels exist, since it reads their sizes.
  Layout();
  Update();
}

void Cname_panel::Layout() {
  if (!base) return;
  // Hints in each frame, on the box's text line.
  for (int i = 0; i < kNameCount; ++i) {
    MyLabel* hint = noticel[i];
    hint->move(kBoxX + 2, kBoxY + (kBoxH - hint->height()) / 2);
  }
  // Headings: above the output and input blocks and the middle row, and at
  // the start of the middle row's two halves.
  const auto above = [](MyLabel* t, int y) { t->move(kHeadingLeft, y - 12 - t->height()); };
  above(textl[28], FrameAt(0).y());
  above(textl[29], FrameAt(24).y());
  above(textl[30], FrameAt(12).y());
  const int middle = FrameAt(24).y();
  textl[31]->move(kHeadingLeft, middle + (kFrameH - textl[31]->height()) / 2);
  MyLabel* second = textl[32];
  // Starts at 600 unless that would run into the caption of box 26. With that caption at x = 760
  // and a heading 170 wide, it moves left to 760 - 16 - 170 = 574. The caption must already be in
  // place, which Set sees to.
  second->move(std::min(kRightHalf, textl[26]->x() - 2 * kCaptionGap - second->width()),
               middle + (kFrameH - second->height()) / 2);

  // Buttons as wide as their captions plus 50, captions centred in them.
  for (int k = 0; k < 3; ++k) {
    MyLabel* caption = buttonl[3 + k];
    // The width follows the caption: 80 wide gives a plate of 130 with the caption at x = 25. The
    // background is painted afterwards at exactly that size.
    const int w = caption->width() + kButtonPad;
    const QColor& fill = k == 2 ? look::kAmberBright : look::kButtonFill;  // "Done" in amber
    buttonl[k]->resize(w, kButtonH);
    buttonl[k]->setImage(PaintLabelA(4, 0, w, kButtonH, fill, fill, fill));
    caption->move((w - caption->width()) / 2, (kButtonH - caption->height()) / 2);
  }
  buttonl[0]->move(kButtonsLeft, kButtonsTop);
  buttonl[1]->move(buttonl[0]->x() + buttonl[0]->width() + kButtonGap, kButtonsTop);
  // Placed from the right edge, so it can only follow the resize above: a plate 130 wide starts at
  // 1058.
  buttonl[2]->move(kButtonsRight - buttonl[2]->width(), kButtonsTop);
}

// The hint is on top only while the box is empty and without focus; otherwise it would cover the
// text or the typing cursor.
void Cname_panel::Front(int i) {
  if (textbox[i]->text().isEmpty() && !textbox[i]->hasFocus()) noticel[i]->raise();
  else textbox[i]->raise();
}

// Replaces what is in the boxes with the image's names, dropping edits that were not written.
// stored_ is left as it is.
void Cname_panel::Update() {
  if (!base) return;
  const int code_page = ansi::AnsiCodePage();
  for (int i = 0; i < kNameCount; ++i) {
    const QString name = ReadName(model->Image(), i, code_page);
    // A longer name read from the hub is shown whole; typing stays limited to 20.
    textbox[i]->setMaxLength(std::max<int>(20, static_cast<int>(name.size())));
    textbox[i]->setText(name);
    // Puts the cursor at the start, so a name wider than the box shows its beginning.
    textbox[i]->setCursorPosition(0);
    Front(i);
  }
}

NameTexts Cname_panel::Texts() const {
  NameTexts names;
  // A box that does not exist counts as an empty name.
  for (int i = 0; i < kNameCount; ++i) names[i] = textbox[i] ? textbox[i]->text() : QString();
  return names;
}

// Changes the image only; nothing is committed until SendNames.
void Cname_panel::WriteBoxes() {
  const int code_page = ansi::AnsiCodePage();
  const NameTexts names = Texts();
  for (int i = 0; i < kNameCount; ++i) WriteName(model->Image(), i, names[i], code_page);
}

void Cname_panel::Load(QStringList& output_str, QStringList& motec_str, QStringList& en_an_str,
                       QStringList& en_di_str) {
  // The boxes are filled first because Store works from their texts; the other way round, old box
  // contents would overwrite the names in the image.
  Update();
  Store(output_str, motec_str, en_an_str, en_di_str);
}

void Cname_panel::Store(QStringList& output_str, QStringList& motec_str, QStringList& en_an_str,
                        QStringList& en_di_str) {
  WriteBoxes();
  ApplyNameLists(BuildNameLists(Texts()), output_str, motec_str, en_an_str, en_di_str);
  // Taken last, so HasUnsentEdits compares against exactly what was written. The mark moves here
  // and not in SendNames, so a caller that wants to know about edits must ask before storing.
  Remember();
}

void Cname_panel::Remember() { stored_ = Texts(); }

bool Cname_panel::HasUnsentEdits() const { return base && Texts() != stored_; }

ansi::NameLoss Cname_panel::LossOf(int i) const {
  // A bad index or an absent box reports an empty loss, which callers read as nothing lost.
  if (i < 0 || i >= kNameCount || !textbox[i]) return {};
  return ansi::LossOf(textbox[i]->text().toStdString(), ansi::AnsiCodePage());
}

bool Cname_panel::ShowsLoss(int i) const { return i >= 0 && i < kNameCount && lossy_[i]; }

// Encodes with the hub's byte limit and decodes again, so the result shows both replaced
// characters and a cut end.
QString Cname_panel::StoredAs(const QString& name, int code_page) {
  const std::string bytes = ansi::Encode(name.toStdString(), code_page, ansi::kMaxNameBytes);
  return QString::fromStdString(ansi::Decode(bytes, code_page));
}

// Both kinds of loss can apply to one name, and then both sentences appear. The closing sentence
// is added without a test, so this is meant for names that do lose something.
QString Cname_panel::LossText(const ansi::NameLoss& loss, const QString& name, int code_page) {
  QStringList parts;
  if (!loss.unencodable.empty()) {
    QStringList chars;
    for (const std::string& c : loss.unencodable) chars << QString::fromStdString(c);
    parts << tr("The hub's code page (%1) cannot hold %2.").arg(code_page).arg(chars.join(QStringLiteral(" ")));
  }
  if (!loss.cut.empty())
    parts << tr("The hub keeps %1 bytes of a name: \"%2\" at the end is cut off.")
                 .arg(ansi::kMaxNameBytes)
                 .arg(QString::fromStdString(loss.cut));
  parts << tr("Stored as \"%1\".").arg(StoredAs(name, code_page));
  return parts.join(QLatin1Char(' '));
}

void Cname_panel::ShowLoss(int i) {
  const ansi::NameLoss loss = LossOf(i);
  const bool lossy = !loss.empty();
  const QString tip = lossy ? LossText(loss, textbox[i]->text(), ansi::AnsiCodePage()) : QString();
  // Compared before the early return below, because the text can change while the name stays
  // lossy, for example when a second unsuitable character is typed. The frame gets the tip too, as
  // the box does not cover it fully.
  if (textbox[i]->toolTip() != tip) {
    textbox[i]->setToolTip(tip);
    basel[i]->setToolTip(tip);
  }
  // The picture is set only when the state flips, not on each key press.
  if (lossy_[i] == lossy) return;
  lossy_[i] = lossy;
  basel[i]->setImage(lossy ? lossy_frame_ : frame_);
}

// Returns true when the names may be stored: either nothing is lost or the user agreed. It writes
// nothing itself, so the caller goes on to store, or stops on false.
bool Cname_panel::ConfirmLosses() {
  const int code_page = ansi::AnsiCodePage();
  QStringList lines;
  for (int i = 0; i < kNameCount; ++i) {
    if (LossOf(i).empty()) continue;
    const QString name = textbox[i]->text();
    // The three texts are filled in by one call, so a %2 or %3 typed in a name stays as typed.
    lines << tr("%1 \"%2\" becomes \"%3\"").arg(NameCaption(i), name, StoredAs(name, code_page));
  }
  if (lines.isEmpty()) return true;
  // The joined names go in with the last arg, so percent signs in them are not taken for places
  // still to fill.
  const QString text = tr(
                           "The hub stores names in code page %1, which cannot hold %2 as typed:\n\n%3\n\n"
                           "Store the names as the hub will keep them?")
                           .arg(code_page)
                           .arg(lines.size() == 1 ? tr("this name") : tr("these names"))
                           .arg(lines.join(QLatin1Char('\n')));
  if (Cconfirm_form::Ask(base, tr("Names lose characters"), text, tr("Store Anyway")))
    return true;
  // No: the user goes on typing in the first name that loses characters.
  for (int i = 0; i < kNameCount && !Cconfirm_form::Refusing(); ++i) {
    if (LossOf(i).empty()) continue;
    textbox[i]->raise();
    textbox[i]->setFocus(Qt::OtherFocusReason);
    // Puts the cursor behind the last character without selecting, so the next key does not
    // replace the name.
    textbox[i]->end(false);
    break;
  }
  return false;
}

// Gives up only the lossy edits and leaves the others in their boxes. It must run before
// WriteBoxes or Store, which would overwrite the names it reads back from the image.
void Cname_panel::KeepStoredWhereLost() {
  const int code_page = ansi::AnsiCodePage();
  for (int i = 0; i < kNameCount; ++i) {
    if (LossOf(i).empty()) continue;
    textbox[i]->setText(ReadName(model->Image(), i, code_page));
    Front(i);
  }
}

void Cname_panel::SendNames() {
  // The link leaves the hub its pause after each name (it writes each to
  // its storage), from its own thread.
  settings::KeySet names;
  // Only the keys of the names are collected, one per box; the box texts are not read here.
  for (int i = 0; i < kNameCount; ++i) names.Add(settings::At(img::NameOffset(i)));
  model->Commit(names);
}

void Cname_panel::ShowTextbox(MyLabel* sender, QMouseEvent*) {
  const int i = sender->name().toInt();
  if (i < 0 || i >= kNameCount) return;
  // Raised before it gets the focus, so the box already covers the clicked hint.
  textbox[i]->raise();
  textbox[i]->setFocus(Qt::MouseFocusReason);
}

// Needed for Tab and Enter, which reach a box without going through ShowTextbox; the hint would
// otherwise stay over an empty box.
void Cname_panel::OnGotFocus(MyTextBox* sender) { sender->raise(); }

void Cname_panel::OnLostFocus(MyTextBox* sender) {
  const int i = sender->objectName().toInt();
  // Brings the hint back when the box was left empty.
  if (i >= 0 && i < kNameCount) Front(i);
}

void Cname_panel::OnKeyPress(MyTextBox* sender, QKeyEvent* e) {
  if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return;
  const int i = sender->objectName().toInt();
  // The box itself swallows the Enter; the focus moves on.
  if (i + 1 < kNameCount) textbox[i + 1]->setFocus(Qt::OtherFocusReason);
  else base->setFocus(Qt::OtherFocusReason);
}

// Empties the boxes only. The image keeps its names until they are written, so OnReset can still
// bring them back.
void Cname_panel::OnClear(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  for (int i = 0; i < kNameCount; ++i) {
    textbox[i]->clear();
    // A focused box would keep its hint hidden, because Front tests the focus; it is therefore
    // taken away first.
    if (textbox[i]->hasFocus()) base->setFocus(Qt::OtherFocusReason);
    Front(i);
  }
}

void Cname_panel::OnReset(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  // Goes back to the names last written to the image, not to those from when the page was opened.
  Update();
}
