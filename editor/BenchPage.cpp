/*
 * Builds and drives a page with one row for each of bench::kInputs inputs, feeds the hub's reports
 * to a bench::BenchTest and shows, copies or saves what the test found. Set() must run first,
 * because it creates the plates the other methods write to. Open() keeps a pointer to the image
 * and calls Reset(), which starts a fresh test on that image. From then on UpdateData() passes
 * reports to the test, and Refresh() redraws the page from the test's rows.
 */
#include "editor/BenchPage.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/Backdrop.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {

// The page's texts, in the interface's language where they are shown.
constexpr const char* kTitle = QT_TRANSLATE_NOOP("BenchPage", "Input Bench Test");
constexpr const char* kHint = QT_TRANSLATE_NOOP(
    "BenchPage",
    "Work every input once: press each button and paddle, move each toggle both ways, turn each knob. "
    "An input is ticked when the hub reports it.");
// One per column after the mark. Set() draws the first three; the state word's column has no
// heading.
constexpr const char* kHeadings[4] = {QT_TRANSLATE_NOOP("BenchPage", "Input"),
                                      QT_TRANSLATE_NOOP("BenchPage", "Output channel"),
                                      QT_TRANSLATE_NOOP("BenchPage", "Seen"), ""};
// The order is fixed: MakeButton() picks the action by this index.
constexpr const char* kButtons[3] = {QT_TRANSLATE_NOOP("BenchPage", "Reset"),
                                     QT_TRANSLATE_NOOP("BenchPage", "Copy result"),
                                     QT_TRANSLATE_NOOP("BenchPage", "Save result\u2026")};
constexpr const char* kComplete = QT_TRANSLATE_NOOP("BenchPage", "Complete: every input was seen.");
constexpr const char* kNoHub = QT_TRANSLATE_NOOP("BenchPage", "No hub connected: the test needs a hub's status reports.");
constexpr const char* kWaiting = QT_TRANSLATE_NOOP("BenchPage", "Waiting for the hub's status reports.");
constexpr const char* kCopied = QT_TRANSLATE_NOOP("BenchPage", "The result line is on the clipboard.");
constexpr const char* kSaveTitle = QT_TRANSLATE_NOOP("BenchPage", "Save the bench test result");

// Layout, in the page's pixels.
constexpr int kRowLeft = 30, kRowWidth = 680, kRowHeight = 30, kRowPitch = 36, kFirstRowTop = 128;
constexpr int kNameX = 40, kChannelX = 240, kSeenX = 440;  // inside a row bar
constexpr int kSideLeft = 750, kSideWidth = 380;
constexpr int kResultHeight = 112;  // four lines; more when the line needs them

// The marks: ticked, not yet seen, held (active since the start), stuck.
DrawnShape Mark(bench::State s) {
  return PaintedShape({20, 20}, [s](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    // Centred on (10, 10), with 1.5 pixels left free on each side of the 20-pixel plate for smooth
    // edges.
    const QRectF disc(1.5, 1.5, 17, 17);
    switch (s) {
      case bench::State::kSeen: {
        p.setPen(Qt::NoPen);
        p.setBrush(look::kAmber);
        p.drawEllipse(disc);
        QPainterPath tick;
        tick.moveTo(5.5, 10.5);
        tick.lineTo(8.8, 13.8);
        tick.lineTo(14.5, 6.8);
        p.setPen(QPen(look::kPanelFill, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        break;
      }
      case bench::State::kStuck:
        p.setPen(Qt::NoPen);
        p.setBrush(look::kAlert);
        p.drawEllipse(disc);
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 5.5), QPointF(10, 11));
        // With a round cap a single point comes out as a dot as wide as the pen, 2.4 pixels: the
        // foot of the exclamation mark.
        p.drawPoint(QPointF(10, 14.5));
        break;
      case bench::State::kHeld:
        p.setPen(QPen(look::kAmber, 1.6));
        p.setBrush(Qt::NoBrush);
        // The ring's pen straddles its outline, so the disc is drawn in by one pixel: an outline
        // at 2.5 with a 1.6 pen reaches out to 1.7, about as far as the filled discs, which start
        // at 1.5.
        p.drawEllipse(disc.adjusted(1, 1, -1, -1));
        p.setPen(Qt::NoPen);
        p.setBrush(look::kAmber);
        p.drawEllipse(QRectF(6.5, 6.5, 7, 7));
        break;
      case bench::State::kNotSeen:
        p.setPen(QPen(look::kDim, 1.6, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(disc.adjusted(1, 1, -1, -1));
        break;
    }
  });
}

QString StateWord(bench::State s) {
  // No default case, so a compiler that checks enum switches can point out a state added later.
  // The same holds for StateColor().
  switch (s) {
    case bench::State::kSeen: return QCoreApplication::translate("BenchPage", "seen");
    case bench::State::kStuck: return QCoreApplication::translate("BenchPage", "stuck: active all along");
    case bench::State::kHeld: return QCoreApplication::translate("BenchPage", "held since the start: let go");
    case bench::State::kNotSeen: break;
  }
  return QCoreApplication::translate("BenchPage", "not yet");
}

// The rules' words for a row (the command line's, in English) as the window's
// language has them: the input's name, a knob's mode after its channel, a
// toggle's half seen and a switch knob's positions.
QString Shown(const std::string& english) {
  const QString text = QString::fromStdString(english);
  static const char* const kWhole[] = {
      QT_TRANSLATE_NOOP("BenchPage", "up seen, down not yet"),
      QT_TRANSLATE_NOOP("BenchPage", "down seen, up not yet")};
  for (const char* w : kWhole)
    if (text == QLatin1String(w)) return QCoreApplication::translate("BenchPage", w);
  // On a match, `head` gets the text before the suffix; otherwise it is left as it was. The suffix
  // itself is translated as part of a "%1" pattern, so a language can put the two in another
  // order.
  const auto suffixed = [&](const char* suffix, QString* head) {
    if (!text.endsWith(QLatin1String(suffix))) return false;
    *head = text.chopped(static_cast<int>(std::strlen(suffix)));
    return true;
  };
  QString head;
  if (suffixed(" (8 positions)", &head)) return QCoreApplication::translate("BenchPage", "%1 (8 positions)").arg(head);
  if (suffixed(" (analog)", &head)) return QCoreApplication::translate("BenchPage", "%1 (analog)").arg(head);
  // "positions " is 10 characters long, so mid(10) keeps just what follows it, and only the word
  // is translated.
  if (text.startsWith(QLatin1String("positions ")))
    return QCoreApplication::translate("BenchPage", "positions %1").arg(text.mid(10));
  // The inputs' names, marked with the wheel picture's tips.
  return QCoreApplication::translate("texts", english.c_str());
}

QColor StateColor(bench::State s) {
  switch (s) {
    case bench::State::kSeen: return look::kAmber;
    case bench::State::kStuck: return look::kAlert;
    case bench::State::kHeld: return look::kCaption;
    case bench::State::kNotSeen: break;
  }
  return look::kDim;
}

}  // namespace

// The row texts, count, verdict and result start out empty; Refresh() fills them once a test
// exists.
void BenchPage::Set(QWidget* parent) {
  base = look::Plate(parent, {kLeft, kTop, kWidth, kHeight},
                     [] { return PaintLabelA(5, 1, kWidth, kHeight, look::kPanelFrame, look::kPanelFill, look::kPanelFill); });
  AttachBackdrop(base);
  base->setFocusPolicy(Qt::ClickFocus);
  base->hide();

  back = look::Plate(base, {1110, 10, 30, 30}, look::Picture(QStringLiteral("back_2.png")));
  // The arrow is a picture without text, so its role and name are what a screen reader has to go
  // by. The name is a function: the translation is looked up when it is called, not when the page
  // is built.
  accessible::Traits close;
  close.role = QAccessible::Button;
  close.name = [] { return QCoreApplication::translate("accessible", "Back"); };
  accessible::Describe(back, std::move(close));
  back->setCursor(Qt::PointingHandCursor);
  back->setKeyboardFocus(true);
  connect(back, &MyLabel::mouseUp, this, [this](MyLabel*, QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Hide();
  });
  MyLabel* title = look::Text(base, QCoreApplication::translate("BenchPage", kTitle), {30, 15}, 14, true);
  auto* hint = new QLabel(QCoreApplication::translate("BenchPage", kHint), base);
  hint->setGeometry(30, 52, kRowWidth, 40);
  hint->setWordWrap(true);
  hint->setFont(look::Font(10));
  hint->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(look::kCaption)));
  (void)title;

  const int heading_x[3] = {kNameX, kChannelX, kSeenX};
  // The headings sit on the page but the columns are measured inside a row bar, so the bar's left
  // edge is added: 30 + 40 puts "Input" at x = 70, right above the names.
  for (int c = 0; c < 3; ++c)
    look::Text(base, QCoreApplication::translate("BenchPage", kHeadings[c]), {kRowLeft + heading_x[c], kFirstRowTop - 26}, 10, false, look::kDim);

  for (int i = 0; i < bench::kInputs; ++i) {
    MyLabel* bar = look::Plate(base, {kRowLeft, kFirstRowTop + kRowPitch * i, kRowWidth, kRowHeight},
                               PaintLabelA(3, 0, kRowWidth, kRowHeight, look::kRowFill, look::kRowFill, look::kRowFill));
    auto& r = rows[i];
    r[0] = look::Plate(bar, {10, 5, 20, 20}, Mark(bench::State::kNotSeen));
    r[1] = look::Text(bar, {}, {kNameX, 0}, 10, true);
    r[2] = look::Text(bar, {}, {kChannelX, 0}, 10, false, look::kCaption);
    r[3] = look::Text(bar, {}, {kSeenX, 0}, 10, false, look::kCaption);
    // Placed at 0 for now: it is right-aligned, and Refresh() can work out its x only when the
    // word's width is known.
    r[4] = look::Text(bar, {}, {0, 0}, 10, false, look::kDim);
  }

  count = look::Text(base, {}, {kSideLeft, kFirstRowTop - 6}, 20, true);
  verdict = look::Text(base, {}, {kSideLeft, kFirstRowTop + 40}, 10.5, false, look::kCaption);
  look::Text(base, QCoreApplication::translate("BenchPage", "Result"), {kSideLeft, kFirstRowTop + 90}, 10, false, look::kDim);
  result = new QLabel(base);
  result->setGeometry(kSideLeft, kFirstRowTop + 114, kSideWidth, kResultHeight);
  result->setWordWrap(true);
  result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  result->setFont(look::Font(10.5));
  result->setTextInteractionFlags(Qt::TextSelectableByMouse);
  result->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

  int x = kSideLeft;
  for (int i = 0; i < 3; ++i) {
    // The 0 is not used as a width: MakeButton() derives it from the caption, so a longer
    // translation pushes the next buttons to the right. The y of 364 is where Refresh() puts them
    // while the result keeps its least height.
    MyLabel* b = MakeButton(i, QCoreApplication::translate("BenchPage", kButtons[i]), {x, kFirstRowTop + 236, 0, 32});
    x += b->width() + 10;
  }
  note = look::Text(base, {}, {kSideLeft, kFirstRowTop + 282}, 10, false, look::kCaption);
}

MyLabel* BenchPage::MakeButton(int i, const QString& caption, QRect at) {
  // The caption is made first, on the page, because its width decides the button's: 16 pixels are
  // left on either side.
  MyLabel* text = look::Text(base, caption, {}, 10);
  MyLabel* b = buttons[i] = look::Button(base, {at.x(), at.y(), text->width() + 32, at.height()});
  b->setKeyboardFocus(true);
  text->setParent(b);
  text->move((b->width() - text->width()) / 2, (b->height() - text->height()) / 2);
  // setParent() hides a widget in Qt, so the caption has to be shown again.
  text->show();
  auto up = [this, i, b](MyLabel* sender, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // Qt sends the release to the widget that was pressed, even when the pointer has left it, so
    // letting go outside the button cancels the click. The position is relative to the sender: x =
    // 5 on the caption is x = 21 on the button.
    if (!b->rect().contains(sender->mapTo(b, e->position().toPoint()))) return;
    if (i == 0) Reset();
    if (i == 1) CopyResult();
    if (i == 2) AskSave();
  };
  // The caption covers the middle of the button and gets the mouse events there, so both are
  // connected.
  connect(b, &MyLabel::mouseUp, this, up);
  connect(text, &MyLabel::mouseUp, this, up);
  return b;
}

void BenchPage::Open(const SKelvane_Flash& image, bool hub) {
  image_ = &image;
  // Set before Reset(), whose Refresh() chooses the verdict by it.
  hub_ = hub;
  Reset();
  base->show();
  base->raise();
}

void BenchPage::Hide() { base->hide(); }

// isHidden() asks only whether the page itself was hidden, so it still counts as open while its
// window is not visible, and reports go on being taken.
bool BenchPage::IsOpen() const { return base && !base->isHidden(); }

void BenchPage::Reset() {
  if (!image_) return;
  // A new object rather than a cleared one, so the mapping is read from the image again. The clock
  // restarts with it, as Apply() is given the time since this reset.
  test_ = std::make_unique<bench::BenchTest>(*image_);
  clock_.start();
  note->setText({});
  Refresh();
}

void BenchPage::UpdateData(const int32_t* live) {
  if (!IsOpen() || !test_ || !live || !hub_) return;
  // Read before Apply(). The first report redraws the page even if Apply() returns false, or the
  // verdict would stay at "Waiting". `live` must hold at least bench::kLiveUsed entries; its
  // length is not checked.
  const bool first = test_->reports() == 0;
  if (test_->Apply(std::span<const int32_t>(live, bench::kLiveUsed), clock_.elapsed()) || first) Refresh();
}

void BenchPage::Refresh() {
  // Needs a test, which both callers make sure of. The rows are fetched once, so the marks and the
  // stuck count below come from the same state.
  const std::vector<bench::Row> now = test_->Rows();
  for (int i = 0; i < bench::kInputs; ++i) {
    auto& r = rows[i];
    r[0]->setImage(Mark(now[i].state));
    r[1]->setText(Shown(now[i].name));
    r[2]->setText(Shown(now[i].mapping));
    r[3]->setText(Shown(now[i].detail));
    r[4]->setText(StateWord(now[i].state));
    r[4]->setForeColor(StateColor(now[i].state));
    // Done after the texts are set, because the labels' sizes depend on them.
    for (int c = 1; c <= 4; ++c) r[c]->move(r[c]->x(), (kRowHeight - r[c]->height()) / 2);
    // Ends 12 pixels before the bar's right edge: a word 60 wide starts at 680 - 12 - 60 = 608.
    r[4]->move(kRowWidth - 12 - r[4]->width(), r[4]->y());
  }
  count->setText(QCoreApplication::translate("BenchPage", "%1 of %2 inputs seen").arg(test_->SeenCount()).arg(bench::kInputs));
  // Asked first: without a hub no report is taken, so the next branch would say "Waiting" for
  // good.
  if (!hub_) {
    verdict->setText(QCoreApplication::translate("BenchPage", kNoHub));
  } else if (test_->reports() == 0) {
    verdict->setText(QCoreApplication::translate("BenchPage", kWaiting));
  } else if (test_->Complete()) {
    verdict->setText(QCoreApplication::translate("BenchPage", kComplete));
  } else {
    int stuck = 0;
    for (const bench::Row& r : now) stuck += r.state == bench::State::kStuck;
    // Stuck inputs are named separately, not as work left. With 12 inputs, 9 seen and 1 stuck, 2
    // are still to work; held ones are among them.
    const int left = bench::kInputs - test_->SeenCount() - stuck;
    QString text = left == 1 ? QCoreApplication::translate("BenchPage", "1 input still to work") : QCoreApplication::translate("BenchPage", "%1 inputs still to work").arg(left);
    if (stuck > 0) text += QCoreApplication::translate("BenchPage", "; %1 stuck: check the switch or its wiring").arg(stuck);
    verdict->setText(text + QLatin1Char('.'));
  }
  verdict->setForeColor(test_->Complete() ? look::kAmber : look::kCaption);
  result->setText(ResultLine());
  // The line grows with the inputs not yet seen: the buttons and the note
  // stay below it.
  const int height = std::max(kResultHeight, result->heightForWidth(kSideWidth));
  result->resize(kSideWidth, height);
  // At the least height this is 242 + 112 + 10 = 364, the place Set() gave the buttons; a result
  // 150 high moves them to 402 and the note to 448.
  const int buttons_top = result->y() + height + 10;
  for (MyLabel* b : buttons) b->move(b->x(), buttons_top);
  note->move(note->x(), buttons_top + 46);
}

QString BenchPage::ResultLine() const {
  if (!test_) return {};
  // Taken at each call, so a copied or saved line has the time of that action, while the label
  // keeps the time of the last Refresh().
  const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  return QString::fromStdString(test_->ResultLine(when.toStdString()));
}

void BenchPage::CopyResult() {
  QApplication::clipboard()->setText(ResultLine());
  note->setText(QCoreApplication::translate("BenchPage", kCopied));
}

bool BenchPage::SaveResult(const QString& path, QString* error) {
  QString text = ResultLine() + QLatin1Char('\n') + QLatin1Char('\n');
  if (test_)
    for (const bench::Row& r : test_->Rows()) {
      // leftJustified() pads but does not cut, so a long name shifts its line instead of losing
      // letters. Names and channels stay in the rules' English; the state word is translated.
      QString line = QString::fromStdString(r.name).leftJustified(22) +
                     QString::fromStdString(r.mapping).leftJustified(24) + StateWord(r.state);
      if (!r.detail.empty()) line += QStringLiteral(", ") + QString::fromStdString(r.detail);
      text += line + QLatin1Char('\n');
    }
  QSaveFile file(path);
  // QSaveFile replaces the target only in commit(), so a failed open or write leaves an existing
  // file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    if (error) *error = file.errorString();
    note->setText(QCoreApplication::translate("BenchPage", "Not saved: %1").arg(file.errorString()));
    return false;
  }
  note->setText(QCoreApplication::translate("BenchPage", "Saved to %1").arg(path));
  return true;
}

void BenchPage::AskSave() {
  // The time has no colon here, unlike in the result line, because Windows does not allow one in a
  // file name.
  const QString name = QStringLiteral("bench test %1.txt")
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HHmm")));
  const QString path = QFileDialog::getSaveFileName(base->window(), QCoreApplication::translate("BenchPage", kSaveTitle), name,
                                                    QStringLiteral("Text (*.txt)"));
  // Empty when the dialog was cancelled.
  if (path.isEmpty()) return;
  // No error string is needed: SaveResult() puts the reason in the note.
  SaveResult(path, nullptr);
}
