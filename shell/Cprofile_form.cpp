/*
 * Runs the dialog that restores a saved profile to the hub. It compares the profile with the hub's
 * image, lists the differences as check boxes, writes the checked ones on a worker thread and
 * shows the outcome. `phase_` steers this: the plan phase takes choices, the writing phase refuses
 * to close, and the result phase turns the button into Close. The worker reads `profile_` and
 * `plan_` while it runs and reports through queued calls, so widgets are touched on the window's
 * own thread. A second constructor skips the plan and shows a finished message in the same layout.
 */
#include "shell/Cprofile_form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QScreen>
#include <QThread>
#include <QTreeWidget>

#include "device/CKelvane.h"
#include "editor/rules/HubSettings.h"
#include "editor/widgets/Look.h"
#include "lights/rules/AnsiCodec.h"
#include "lights/widgets/Paint.h"
#include "shell/profile/PlanGroups.h"
#include "shell/profile/ProfileValues.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"
#include "shell/widgets/WindowShape.h"

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 480;
constexpr int kMargin = 20;
constexpr int kTrack = kWidth - 2 * kMargin;

QLabel* Wrapped(QWidget* parent, QRect at, double points, const QColor& color) {
  auto* label = new QLabel(parent);
  label->setGeometry(at);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setFont(look::Font(points));
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(color)));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QString ListStyle() {
  return QStringLiteral("{ background: %1; color: white; border: 1px solid %2; border-radius: 3px; padding: 4px; }")
      .arg(look::Css(look::kBoxFill), look::Css(look::kBoxEdge));
}
QString ScrollStyle() {
  return QStringLiteral(
             "QScrollBar:vertical { background: %1; width: 10px; margin: 2px; }"
             "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 24px; }"
             "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
             "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
      .arg(look::Css(look::kPanelFill), look::Css(look::kThumb));
}

// The plan's check boxes, drawn for the dark list: a grey box, amber with a
// black tick when checked, an amber bar when a group is checked in part.
class CheckStyle : public QProxyStyle {
 public:
  // Draws two elements itself, the focus frame and the item check box, and hands the rest to the
  // base style. The painter is shared with the item's other drawing, so pen, brush and hints are
  // saved and restored.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* widget) const override {
    if (element == PE_FrameFocusRect) {
      // The line under the cursor: the amber outline of the keyboard's focus.
      p->save();
      p->setRenderHint(QPainter::Antialiasing);
      p->setPen(QPen(look::kAmber, 1.2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
      p->restore();
      return;
    }
    if (element != PE_IndicatorItemViewItemCheck) return QProxyStyle::drawPrimitive(element, option, p, widget);
    const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
    const bool on = option->state & State_On, part = option->state & State_NoChange;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(on || part ? look::kAmber : look::kRestingText, 1.2));
    p->setBrush(on ? look::kAmber : look::kCheckFill);
    p->drawRoundedRect(box, 2.5, 2.5);
    if (on) {
      p->setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // The points are fractions of the box, so the tick scales with it: in a 10 pixel box x runs
      // 2.2, 4.3, 8.
      QPainterPath tick;
      tick.moveTo(box.left() + box.width() * 0.22, box.center().y());
      tick.lineTo(box.left() + box.width() * 0.43, box.bottom() - box.height() * 0.24);
      tick.lineTo(box.right() - box.width() * 0.2, box.top() + box.height() * 0.26);
      p->setBrush(Qt::NoBrush);
      p->drawPath(tick);
    } else if (part) {
      p->fillRect(QRectF(box.left() + 3, box.center().y() - 1, box.width() - 6, 2), look::kAmber);
    }
    p->restore();
  }
};

constexpr int kKeyRole = Qt::UserRole;  // a line's key; -1 on a group's row

QStringList ToQt(const std::vector<std::string>& lines) {
  QStringList out;
  for (const std::string& s : lines) out << QString::fromStdString(s);
  return out;
}

// The words of the plan's labels, translated in the studio; the CLI keeps them English.
[[maybe_unused]] constexpr const char* kPlanWords[] = {
    QT_TRANSLATE_NOOP("PlanWords", "Push button %1"), QT_TRANSLATE_NOOP("PlanWords", "Toggle switch %1"),
    QT_TRANSLATE_NOOP("PlanWords", "Trigger LED %1"),  QT_TRANSLATE_NOOP("PlanWords", "Left paddle"),
    QT_TRANSLATE_NOOP("PlanWords", "Right paddle"),    QT_TRANSLATE_NOOP("PlanWords", "Left knob"),
    QT_TRANSLATE_NOOP("PlanWords", "Right knob"),      QT_TRANSLATE_NOOP("PlanWords", "output channel"),
    QT_TRANSLATE_NOOP("PlanWords", "input channel"),   QT_TRANSLATE_NOOP("PlanWords", "hold mode"),
    QT_TRANSLATE_NOOP("PlanWords", "reaction effect"), QT_TRANSLATE_NOOP("PlanWords", "up output channel"),
    QT_TRANSLATE_NOOP("PlanWords", "down output channel"), QT_TRANSLATE_NOOP("PlanWords", "output mode"),
    QT_TRANSLATE_NOOP("PlanWords", "lighting colour"), QT_TRANSLATE_NOOP("PlanWords", "trigger colour"),
    QT_TRANSLATE_NOOP("PlanWords", "LED brightness"),  QT_TRANSLATE_NOOP("PlanWords", "Button brightness"),
    QT_TRANSLATE_NOOP("PlanWords", "Power-up lock state"), QT_TRANSLATE_NOOP("PlanWords", "CAN bit rate"),
    QT_TRANSLATE_NOOP("PlanWords", "Protocol mode"),   QT_TRANSLATE_NOOP("PlanWords", "MoTeC CAN ID"),
    QT_TRANSLATE_NOOP("PlanWords", "RPM map"),         QT_TRANSLATE_NOOP("PlanWords", "RPM step"),
    QT_TRANSLATE_NOOP("PlanWords", "Shift indicator"), QT_TRANSLATE_NOOP("PlanWords", "Name %1"),
};

// The number is split off so that one translation serves the whole series: "Push button 3" is
// looked up as "Push button %1" and the 3 put back. Text without a trailing number, like "CAN bit
// rate", is looked up whole.
QString PlanWord(const std::string& english) {
  // "Push button 3": the words with %1 for the number.
  const auto space = english.find_last_of(' ');
  // The size check refuses a text that ends in a space: nothing would follow it, and the digit
  // search would then report no non-digit, as for a real number.
  if (space != std::string::npos && space + 1 < english.size() &&
      english.find_first_not_of("0123456789", space + 1) == std::string::npos) {
    const std::string pattern = english.substr(0, space) + " %1";
    const QString t = QCoreApplication::translate("PlanWords", pattern.c_str());
    // Without a translation, translate() returns its input. The pattern coming back unchanged
    // therefore means none was found, and the complete text is tried below.
    if (t != QString::fromStdString(pattern)) return t.arg(QString::fromStdString(english.substr(space + 1)));
  }
  return QCoreApplication::translate("PlanWords", english.c_str());
}

// A plan line with its label in the window's language; the values stay as the profile writes them.
QString PlanLine(const std::string& line, settings::KeyId id) {
  const settings::Key& k = settings::KeyOf(id);
  const std::string label = profile::Label(k);
  // The label is cut off by its length below, so a line that does not begin with it is shown as it
  // is.
  if (line.rfind(label, 0) != 0 || k.what.empty()) return QString::fromStdString(line);
  // "Name OUT11": the channel's name stays.
  const bool name = k.owner.empty() && k.what.rfind("Name ", 0) == 0;
  // A name key such as "Name OUT11" translates the word and keeps "OUT11", the text after the five
  // characters of "Name ". A key with an owner gets both parts translated: "Left paddle" and "hold
  // mode" give "Left paddle: hold mode".
  const QString words = name ? QCoreApplication::translate("PlanWords", "Name %1")
                                   .arg(QString::fromStdString(k.what.substr(5))) + QLatin1Char(':')
                        : k.owner.empty() ? PlanWord(k.what) + QLatin1Char(':')
                                        : PlanWord(k.owner) + QStringLiteral(": ") + PlanWord(k.what);
  return words + QString::fromStdString(line.substr(label.size()));
}

QStringList PlanLines(const profile::Plan& plan) {
  QStringList out;
  for (std::size_t i = 0; i < plan.changes.size(); ++i)
    out << (i < plan.keys.size() ? PlanLine(plan.changes[i], plan.keys[i]) : QString::fromStdString(plan.changes[i]));
  return out;
}

}  // namespace

// `hub` is kept as a pointer and must outlive the dialog. Build comes first because ShowPlan fills
// its widgets, and the plan is made from `profile_`, the parameter having been moved from.
Cprofile_form::Cprofile_form(settings::HubSettings& hub, profile::Profile p, const QString& file, bool other_firmware_confirmed,
                             int code_page, QWidget* parent, const QString& title,
                             std::vector<profile::Correction> corrections)
    : QDialog(parent),
      chrome::WindowDrag(1),
      hub_(&hub),
      link_(hub.Link()),
      profile_(std::move(p)),
      other_firmware_confirmed_(other_firmware_confirmed),
      code_page_(code_page),
      corrections_(std::move(corrections)) {
  Build(title);
  plan_ = profile::MakePlan(profile_, hub.Image(), code_page_);
  ShowPlan(file);
}

// Shows a finished outcome and has no plan: `info_` is hidden, the heading moves up to 56 and the
// list from 140 to 104. Its height of 286 keeps the lower edge at 390.
Cprofile_form::Cprofile_form(const QString& title, const QString& message, const QStringList& lines, bool ok,
                             QWidget* parent)
    : QDialog(parent), chrome::WindowDrag(1) {
  Build(title);
  info_->hide();
  heading_->move(kMargin, 56);
  PlaceList(104, 286);
  ShowResult(message, lines, ok);
}

// The worker uses this object's members, so destruction blocks until it has ended. Calls it queued
// to the dialog but not yet run are dropped by Qt with the object.
Cprofile_form::~Cprofile_form() {
  if (worker_) {
    worker_->wait();
    delete worker_;
  }
}

// Creates the widgets for both constructors; the phases later show, hide and move them. `l` holds
// 0 the background, 1 the title, 2 the close button, 3 and 4 the left button and its caption, 5
// and 6 the right one, 7 and 8 the bar's track and filling.
void Cprofile_form::Build(const QString& title) {
  setWindowTitle(title);
  setModal(true);
  setFixedSize(kWidth, kHeight);
  Transparent(this);

  l[0] = look::Plate(this, {0, 0, kWidth, kHeight},
                     PaintLabelA(6, 1, kWidth + 1, kHeight + 1, look::kLightEdge, look::kDialogTop,
                                 look::kDialogBottom));
  Attach(l[0]);
  l[1] = look::Text(l[0], title, {kMargin, 14}, 12, true);
  Attach(l[1]);
  l[2] = look::Plate(l[0], {kWidth - 55, 10, 45, 28});
  chrome::MakeButton(l[2], QStringLiteral("close"), [this] { reject(); });

  info_ = Wrapped(l[0], {kMargin, 50, kTrack, 36}, 9, look::kSoftText);
  heading_ = Wrapped(l[0], {kMargin, 92, kTrack, 44}, 10.5, Qt::white);

  // Shares its rectangle with the tree below: the tree takes the choice, the list shows what is
  // being written and the outcome.
  list_ = new QListWidget(l[0]);
  list_->setGeometry(kMargin, 140, kTrack, 250);
  list_->setFont(look::Font(9.5));
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setWordWrap(true);
  list_->setStyleSheet(QStringLiteral("QListWidget ") + ListStyle() +
                       QStringLiteral("QListWidget::item { padding: 3px 2px; }") + ScrollStyle());

  // The plan: a row per group, a line per setting under it, each with its
  // check box; Tab reaches it, the arrows move, Space checks.
  choice_ = new QTreeWidget(l[0]);
  choice_->setGeometry(kMargin, 140, kTrack, 250);
  choice_->setFont(look::Font(9.5));
  choice_->setHeaderHidden(true);
  choice_->setColumnCount(1);
  choice_->setRootIsDecorated(false);
  choice_->setItemsExpandable(false);
  choice_->setIndentation(24);
  choice_->setWordWrap(true);
  choice_->setSelectionMode(QAbstractItemView::NoSelection);
  choice_->setFocusPolicy(Qt::StrongFocus);
  choice_->setAccessibleName(tr("Settings to restore"));
  choice_->setAccessibleDescription(tr("Only the checked settings are written. Space checks or unchecks the line or "
                                       "group under the cursor."));
  choice_->setStyleSheet(
      QStringLiteral("QTreeWidget ") + ListStyle() +
      QStringLiteral("QTreeWidget::item { padding: 2px 2px; }") +
      ScrollStyle());
  // QWidget::setStyle does not take ownership; as a child of the tree the style is deleted with
  // it.
  auto* check_style = new CheckStyle;
  check_style->setParent(choice_);
  choice_->setStyle(check_style);
  choice_->hide();
  connect(choice_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { OnChoiceChanged(item); });

  l[7] = look::Plate(l[0], {kMargin, 404, kTrack, 10});
  l[7]->setBackColor(look::kTrack);
  l[8] = look::Plate(l[7], {0, 0, 1, 10});
  l[8]->setBackColor(look::kAmber);
  l[7]->hide();

  // Two buttons at the lower right: the secondary left of the primary.
  l[3] = look::Button(l[0], {0, kHeight - 52, 120, 32});
  l[4] = look::Text(l[3], {}, {}, 10.5);
  l[5] = look::Plate(l[0], {0, kHeight - 52, 120, 32});
  l[6] = look::Text(l[5], {}, {}, 10.5, true);
  l[5]->setCursor(Qt::PointingHandCursor);
  for (MyLabel* b : {l[3], l[4]})
    connect(b, &MyLabel::mouseUp, this, [this](MyLabel*, QMouseEvent* e) {
      if (e->button() == Qt::LeftButton) reject();
    });
  for (MyLabel* b : {l[5], l[6]})
    connect(b, &MyLabel::mouseUp, this, [this](MyLabel*, QMouseEvent* e) {
      if (e->button() != Qt::LeftButton) return;
      if (phase_ == Phase::kPlan) OnRestore();
      else if (phase_ == Phase::kResult) accept();
    });

  QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (parentWidget())
    move(parentWidget()->window()->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
  else if (screen)
    move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

// Sizes and places one of the two buttons. The left one is placed from the right one's x, so when
// both change, plate 5 has to be set before plate 3.
void Cprofile_form::SetButton(int plate, int caption, const QString& text, bool primary) {
  MyLabel* b = l[static_cast<std::size_t>(plate)];
  MyLabel* c = l[static_cast<std::size_t>(caption)];
  c->setText(text);
  c->setForeColor(primary ? Qt::black : Qt::white);
  // At least 110 pixels, else 25 on either side of the caption: a caption of 80 gives 130, one of
  // 40 gives 110. A right button of 130 then starts at 620 - 20 - 130 = 470.
  const int w = std::max(110, c->width() + 50);
  b->resize(w, 32);
  if (primary) b->setImage(PaintLabelA(4, 0, w + 1, 33, look::kAmber, look::kAmber, look::kAmber));
  else b->setImage(PaintLabelA(4, 1, w + 1, 33, look::kLightEdge, look::kButtonFill, look::kButtonFill));
  // The step (or Close) at the right, Cancel left of it.
  if (plate == 5) b->move(kWidth - kMargin - w, b->y());
  else b->move(l[5]->x() - 12 - w, b->y());
  c->move((w - c->width()) / 2, (32 - c->height()) / 2);
  b->setKeyboardFocus(true);
  b->show();
  // The primary button is the default: it has the focus, Enter presses it.
  if (primary) b->setFocus(Qt::OtherFocusReason);
}

void Cprofile_form::ShowPlan(const QString& file) {
  phase_ = Phase::kPlan;
  const profile::Header& h = profile_.header;
  // "2026-12-20T16:30:05Z" as "2026-12-20 16:30:05 UTC".
  QString saved = QString::fromStdString(h.saved_at);
  if (saved.size() == 20 && saved[10] == u'T' && saved.endsWith(u'Z'))
    saved = saved.left(10) + u' ' + saved.mid(11, 8) + QStringLiteral(" UTC");
  // The four values go in with one arg() call, so a percent sign and digit in a file name are not
  // taken for a placeholder.
  QString from = tr("%1 — saved %2 by studio %3 from a hub on firmware %4")
                     .arg(file, saved, QString::fromStdString(h.studio_version),
                          QString::fromStdString(profile::ReleaseText(h.firmware_release)));
  if (!h.owner.user_name.empty()) from += tr(", user \"%1\"").arg(QString::fromStdString(h.owner.user_name));
  info_->setText(from + QStringLiteral("."));
  list_->clear();
  list_->hide();
  // An empty plan ends here, as a result: with `phase_` set to kResult the Close button accepts
  // instead of starting a restore.
  if (plan_.Empty()) {
    heading_->setText(tr("The hub already holds every setting of this profile; there is nothing to write."));
    l[3]->hide();
    SetButton(5, 6, tr("Close"), true);
    phase_ = Phase::kResult;
    return;
  }
  // A profile of another car's wheel says so first, and the button asks again.
  const std::string user = ansi::DecodeNameField(hub_->Image().bytes() + img::kUserName, code_page_);
  const auto other = profile::OtherHub(profile_, link_->OpenHub().serial, user);
  // Notes in amber, first; the heading and the list move down under them.
  int top = 92;
  if (other) {
    if (!other_hub_) other_hub_ = Wrapped(l[0], {kMargin, top, kTrack, 44}, 10.5, look::kAmber);
    other_hub_->setText(tr("This profile was %1.").arg(QString::fromStdString(*other)));
    other_hub_->show();
    top += 44;
  }
  if (!corrections_.empty()) {
    if (!corrected_) corrected_ = Wrapped(l[0], {kMargin, top, kTrack, 44}, 10.5, look::kAmber);
    corrected_->move(kMargin, top);
    const auto c = static_cast<int>(corrections_.size());
    corrected_->setText(c == 1 ? tr("The file holds a value the pages would correct (in amber below). Restoring "
                                    "writes it corrected.")
                               : tr("The file holds %1 values the pages would correct (in amber below). "
                                    "Restoring writes them corrected.")
                                     .arg(c));
    corrected_->show();
    top += 44;
  }
  // One note moves the heading from 92 to 136 and the list to 184 with height 206; two give 180,
  // 228 and 162. The list's lower edge stays at 390, above the bar.
  if (top != 92) {
    heading_->move(kMargin, top);
    PlaceList(top + 48, 390 - top - 48);
  }
  // Restoring changes the hub: Cancel is the default.
  SetButton(5, 6, other ? tr("Restore anyway") : !corrections_.empty() ? tr("Restore Corrected") : tr("Restore"), false);
  SetButton(3, 4, tr("Cancel"), true);
  FillChoice();
  choice_->show();
  QWidget::setTabOrder(choice_, l[3]);
  QWidget::setTabOrder(l[3], l[5]);
  // Comes last because it counts the tree's lines and enables or disables the button from them.
  ShowPlanHeading();
}

static QString GroupWords(profile::Group g) {
  switch (g) {
    case profile::Group::kInputs: return Cprofile_form::tr("Inputs and their LEDs");
    case profile::Group::kBrightness: return Cprofile_form::tr("Brightness");
    case profile::Group::kLock: return Cprofile_form::tr("Power-up lock");
    case profile::Group::kCan: return Cprofile_form::tr("CAN and MoTeC");
    case profile::Group::kRpmMap: return Cprofile_form::tr("RPM map");
    case profile::Group::kRpmSteps: return Cprofile_form::tr("RPM steps and shift level");
    case profile::Group::kNames: return Cprofile_form::tr("Names");
  }
  return {};
}

// Builds the tree in the order of Groups(), looking through the plan once per group, so the lines
// of a group keep the plan's order. `changes` and `keys` must run in parallel, with keys[i] naming
// the setting of changes[i].
void Cprofile_form::FillChoice() {
  // Creating and checking items emits itemChanged; the flag keeps OnChoiceChanged out until the
  // tree is complete.
  filling_ = true;
  choice_->clear();
  QFont bold = choice_->font();
  bold.setBold(true);
  for (const profile::GroupInfo& g : profile::Groups()) {
    QTreeWidgetItem* row = nullptr;
    for (std::size_t i = 0; i < plan_.changes.size(); ++i) {
      if (profile::GroupOf(plan_.keys[i]) != g.group) continue;
      // The row is made at the first matching line, so a group with no differences gets no row.
      if (!row) {
        row = new QTreeWidgetItem(choice_);
        // Auto-tristate derives the group's box from its lines and passes a click on it down to
        // them, which is why no check state is set here.
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        row->setFont(0, bold);
        row->setData(0, kKeyRole, -1);
      }
      auto* line = new QTreeWidgetItem(row, QStringList{PlanLine(plan_.changes[i], plan_.keys[i])});
      line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
      line->setData(0, kKeyRole, static_cast<int>(plan_.keys[i]));
      line->setCheckState(0, Qt::Checked);
      MarkCorrected(line, plan_.keys[i]);
    }
    if (row) row->setText(0, QStringLiteral("%1 (%2)").arg(GroupWords(g.group)).arg(row->childCount()));
  }
  choice_->expandAll();
  if (choice_->topLevelItemCount() > 0) choice_->setCurrentItem(choice_->topLevelItem(0));
  filling_ = false;
}

// Runs inside FillChoice, under its `filling_` flag, so changing text and colour here does not
// reach OnChoiceChanged.
void Cprofile_form::MarkCorrected(QTreeWidgetItem* line, settings::KeyId key) {
  // The corrections of this line's setting: one RPM step by its label, the
  // map's cells all under its one line.
  const QString text = line->text(0);
  std::vector<const profile::Correction*> mine;
  // The space after the label keeps one ending in 1 from matching a line that goes on with 10.
  // `mine` points into `corrections_`, which does not change here.
  for (const profile::Correction& c : corrections_)
    if (c.key == key && (settings::KeyOf(key).kind == settings::Kind::kRpmMap ||
                         text.startsWith(QString::fromStdString(c.label + " "))))
      mine.push_back(&c);
  if (mine.empty()) return;
  QStringList tip;
  for (const profile::Correction* c : mine)
    tip << QString::fromStdString(c->label + " " + c->from + " → " + c->to + " — " + c->rule);
  line->setText(0, mine.size() == 1 ? tr("%1 (the file holds %2: %3)")
                                          .arg(text, QString::fromStdString(mine[0]->from),
                                               QString::fromStdString(mine[0]->rule))
                                    : tr("%1 (%2 of them corrected: %3)")
                                          .arg(text)
                                          .arg(mine.size())
                                          .arg(QString::fromStdString(mine[0]->rule)));
  line->setForeground(0, look::kAmber);
  line->setToolTip(0, tip.join(QLatin1Char('\n')));
}

void Cprofile_form::OnChoiceChanged(QTreeWidgetItem* item) {
  if (filling_ || phase_ != Phase::kPlan) return;
  const int key = item->data(0, kKeyRole).toInt();
  // A group's row carries -1 and needs no copying: its lines report their own change.
  if (key >= 0) {
    // Lines of one setting (the RPM steps) go out in one write: checked together.
    filling_ = true;
    const Qt::CheckState state = item->checkState(0);
    QTreeWidgetItem* row = item->parent();
    // The state just set is copied to the lines with the same key in the group. `filling_` is
    // raised meanwhile, since a copy that changes a line emits itemChanged and would enter here
    // again.
    for (int i = 0; row && i < row->childCount(); ++i)
      if (row->child(i)->data(0, kKeyRole).toInt() == key) row->child(i)->setCheckState(0, state);
    filling_ = false;
  }
  ShowPlanHeading();
}

settings::KeySet Cprofile_form::CheckedKeys() const {
  settings::KeySet keys;
  for (int g = 0; g < choice_->topLevelItemCount(); ++g) {
    const QTreeWidgetItem* row = choice_->topLevelItem(g);
    for (int i = 0; i < row->childCount(); ++i)
      if (row->child(i)->checkState(0) == Qt::Checked)
        keys.Add(static_cast<settings::KeyId>(row->child(i)->data(0, kKeyRole).toInt()));
  }
  return keys;
}

// Counts lines, not keys, so several RPM steps count one by one although they go out together.
void Cprofile_form::ShowPlanHeading() {
  int n = 0, checked = 0;
  for (int g = 0; g < choice_->topLevelItemCount(); ++g) {
    const QTreeWidgetItem* row = choice_->topLevelItem(g);
    for (int i = 0; i < row->childCount(); ++i) {
      ++n;
      checked += row->child(i)->checkState(0) == Qt::Checked;
    }
  }
  // Nothing checked: nothing to restore.
  for (MyLabel* b : {l[5], l[6]}) b->setEnabled(checked > 0);
  l[6]->setForeColor(checked > 0 ? Qt::white : look::kSoftText);
  if (without_backup_) return;  // the backup's failure stays said
  if (checked == n)
    heading_->setText(tr("%1 %2 from the hub. Restoring sends only %3 to the hub, then reads it back to "
                                     "check. The user name, distributor, factory date and car number are never written.")
                          .arg(n)
                          .arg(n == 1 ? tr("setting differs") : tr("settings differ"))
                          .arg(n == 1 ? tr("it") : tr("these")));
  else if (checked == 0)
    heading_->setText(tr("Nothing is checked, so there is nothing to restore. Check the settings the hub should "
                         "take from the profile."));
  else
    heading_->setText(tr("%1 of the %2 settings that differ are checked: only those are sent, then the hub is read "
                         "back to check. The others stay as the hub holds them.")
                          .arg(checked)
                          .arg(n));
}

void Cprofile_form::PlaceList(int top, int height) {
  list_->setGeometry(kMargin, top, kTrack, height);
  choice_->setGeometry(kMargin, top, kTrack, height);
}

// Takes three steps before anything is sent: the checks, the backup through `back_up`, and the
// narrowing of the profile to the checked keys. Then it locks the dialog and starts the worker;
// the rest follows in OnProgress and OnRestoreEnded.
void Cprofile_form::OnRestore() {
  if (phase_ != Phase::kPlan || !link_) return;
  const settings::KeySet keys = CheckedKeys();
  if (keys.Empty()) return;
  // `back_up` is optional and returns a reason when it failed. `without_backup_` remembers that
  // the user was told, so the next press passes over this block.
  if (back_up && !without_backup_) {
    if (const auto why = back_up()) {
      // Said before anything is sent; a second press writes without it.
      without_backup_ = true;
      heading_->setText(tr("What the hub holds could not be saved first (%1), so this restore could "
                           "not be undone. Nothing was written.")
                            .arg(*why));
      heading_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(look::kAlertSoft)));
      SetButton(5, 6, tr("Restore Without Backup"), true);
      SetButton(3, 4, tr("Cancel"), false);
      return;
    }
  }
  heading_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  // Some lines unchecked: the profile's values of the checked keys only, the
  // hub's in every other. All checked: the profile as it is.
  if (static_cast<std::size_t>(Lines().size()) != CountChecked()) {
    // With 12 lines and 5 checked the profile is narrowed and the plan made anew from it, so the
    // writes, the list and the result follow the narrowed profile. The counts are compared while
    // the tree still shows, because Lines() reads the other list once the tree is hidden.
    profile_ = profile::Chosen(profile_, hub_->Image(), keys);
    plan_ = profile::MakePlan(profile_, hub_->Image(), code_page_);
  }
  // From here reject() refuses and OnChoiceChanged ignores the tree; set before the widgets
  // change.
  phase_ = Phase::kWriting;
  choice_->hide();
  list_->clear();
  list_->addItems(PlanLines(plan_));
  list_->show();
  if ((other_hub_ && other_hub_->isVisible()) || (corrected_ && corrected_->isVisible())) {
    for (QLabel* note : {other_hub_, corrected_})
      if (note) note->hide();
    heading_->move(kMargin, 92);
    PlaceList(140, 250);
  }
  l[3]->hide();
  l[5]->hide();
  l[2]->hide();
  l[7]->show();
  l[8]->resize(1, 10);
  heading_->setText(tr("Writing 0 of %1 commands to the hub…").arg(plan_.writes.size()));
  // The poll loop keeps off the link while the restore owns it, as during a
  // firmware update; its pending status read gives way at once.
  link_->updating.store(1);
  CKelvane* link = link_;
  settings::HubSettings* hub = hub_;
  // The members read by the worker, such as `profile_` and `plan_`, stay unchanged until it ends:
  // in the writing phase OnRestore, which alters them, returns early.
  worker_ = QThread::create([this, link, hub] {
    link->Pause(2 * CKelvane::kIoSliceMs);  // a status read already in its slice ends first
    // Blocks on the worker's thread. The progress callback runs there too, so it posts a copy of
    // the report to the dialog's thread instead of touching widgets.
    const profile::RestoreResult r =
        profile::Restore(*hub, profile_, plan_, code_page_, other_firmware_confirmed_, [this](const profile::Progress& p) {
          QMetaObject::invokeMethod(this, [this, p] { OnProgress(p); }, Qt::QueuedConnection);
        });
    // Queued after the progress reports, so it runs after them; `result_` is written on the
    // dialog's thread and needs no lock.
    QMetaObject::invokeMethod(this, [this, r] {
      result_ = r;
      OnRestoreEnded();
    }, Qt::QueuedConnection);
  });
  worker_->start();
}

void Cprofile_form::OnProgress(profile::Progress p) {
  if (phase_ != Phase::kWriting) return;
  // Writing fills the bar to nine tenths; the read-back the rest.
  const int total = std::max<int>(1, static_cast<int>(p.total));
  // 580 * 9 / 10 = 522 pixels for the writing: 3 of 12 commands give 522 * 3 / 12 = 130.
  // Multiplying first matters, as 3 / 12 in integers is 0; `total` is at least 1, so an empty
  // count cannot divide by zero.
  const int width = p.verifying ? kTrack * 9 / 10 : kTrack * 9 / 10 * static_cast<int>(p.sent) / total;
  l[8]->resize(std::max(1, width), 10);
  heading_->setText(p.verifying ? tr("Reading the hub back to check…")
                                : tr("Writing %1 of %2 commands to the hub…").arg(p.sent).arg(p.total));
}

void Cprofile_form::OnRestoreEnded() {
  if (worker_) {
    // The worker queued this call as its last act and may still be returning, so it is joined
    // before its object is deleted.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
  }
  // Given back after the worker has ended, so the poll loop and the restore do not share the link.
  link_->updating.store(0);
  const profile::RestoreResult& r = *result_;
  // Success fills the bar to 580; another outcome leaves it as it was, for example at 522 when the
  // read-back found differences.
  l[8]->resize(r.outcome == profile::Outcome::kDone ? kTrack : std::max(1, l[8]->width()), 10);
  // What still differs after a read-back; otherwise what was (to be) restored.
  const QStringList lines = r.outcome == profile::Outcome::kDifferences ? ToQt(r.differences) : PlanLines(plan_);
  ShowResult(QString::fromStdString(r.message), lines, r.outcome == profile::Outcome::kDone);
  // The callback and then the signal come after ShowResult, so a listener finds the message and
  // lines in place.
  if (restored) restored();
  emit restoreEnded();
}

void Cprofile_form::Fit(int height) {
  // Must come before the resize, as it needs the old height: from 480 to 200 the window moves down
  // by 140.
  move(x(), y() + (this->height() - height) / 2);  // about the same centre
  setFixedSize(kWidth, height);
  l[0]->setGeometry(0, 0, kWidth, height);
  l[0]->setImage(PaintLabelA(6, 1, kWidth + 1, height + 1, look::kLightEdge, look::kDialogTop,
                             look::kDialogBottom));
  for (MyLabel* b : {l[3], l[5]}) b->move(b->x(), height - 52);
}

// Ends a restore and serves the second constructor. isHidden() is used for the bar and `info_`
// since it tells what was asked of the widget, even before the dialog is shown, when isVisible()
// would still be false. A message alone shrinks the window to 200, or to 240 with `info_` above
// it.
void Cprofile_form::ShowResult(const QString& message, const QStringList& lines, bool ok) {
  phase_ = Phase::kResult;
  // A message alone needs no room for a list or a bar.
  if (lines.isEmpty() && l[7]->isHidden()) Fit(info_->isHidden() ? 200 : 240);
  l[2]->show();
  l[3]->hide();
  heading_->setText(message);
  heading_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(look::Css(ok ? Qt::white : look::kAlertSoft)));
  list_->clear();
  list_->addItems(lines);
  list_->setVisible(!lines.isEmpty());
  // The bar turns to the alert colour if a write ended badly; without a write it is hidden and
  // left alone.
  if (l[7]->isVisible() && !ok) l[8]->setBackColor(look::kAlertSoft);
  SetButton(5, 6, tr("Close"), true);
}

// Escape and the window's own close come through here as well as Cancel, so they too wait for a
// running write.
void Cprofile_form::reject() {
  if (phase_ == Phase::kWriting) return;  // the hub is being written: wait for the result
  QDialog::reject();
}

QString Cprofile_form::Message() const { return heading_->text(); }

// Compared with the size of Lines() to tell a partial choice from a full one.
std::size_t Cprofile_form::CountChecked() const {
  std::size_t checked = 0;
  for (int g = 0; g < choice_->topLevelItemCount(); ++g)
    for (int i = 0; i < choice_->topLevelItem(g)->childCount(); ++i)
      checked += choice_->topLevelItem(g)->child(i)->checkState(0) == Qt::Checked;
  return checked;
}

// Returns what the user sees: the tree's lines in the plan phase, group rows left out, and
// otherwise the list's. With both hidden, as for an empty plan, the result is empty.
QStringList Cprofile_form::Lines() const {
  QStringList out;
  if (!choice_->isHidden()) {
    for (int g = 0; g < choice_->topLevelItemCount(); ++g)
      for (int i = 0; i < choice_->topLevelItem(g)->childCount(); ++i) out << choice_->topLevelItem(g)->child(i)->text(0);
    return out;
  }
  if (list_->isHidden()) return out;
  for (int i = 0; i < list_->count(); ++i) out << list_->item(i)->text();
  return out;
}

// Pixels out of `kTrack`, not a percentage.
int Cprofile_form::BarWidth() const { return l[8]->width(); }
