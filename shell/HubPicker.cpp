/*
 * Shows a chip that names the current hub and opens a list to pick another. Once a second Refresh
 * rebuilds `rows_` from the hubs present and the link's state, then brings the chip, the window
 * title, the waiting text and an open list into line with it. LookAtOthers questions the other
 * hubs on a thread of its own and posts the answers to the interface thread, where `names_` and
 * `busy_` are changed. Picking a row only calls `choose` with the hub's identity; the switch
 * itself is left to that callback.
 */
#include "shell/HubPicker.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "device/CKelvane.h"
#include "device/Hubs.h"
#include "editor/widgets/Look.h"
#include "lights/widgets/Paint.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace {

constexpr int kListWidth = 520;
constexpr int kMargin = 8;

// A small downward chevron.
DrawnShape Chevron() {
  return PaintedShape({10, 10}, [](QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look::kBrightText, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF v[] = {{1.5, 3.5}, {5, 7}, {8.5, 3.5}};
    p.drawPolyline(v, 3);
  });
}

// Acts only when the button is released inside the plate, so a press can be taken back by dragging
// off it.
void OnClick(MyLabel* plate, QObject* context, std::function<void()> action) {
  QObject::connect(plate, &MyLabel::mouseUp, context, [action](MyLabel* sender, QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && sender->rect().contains(e->position().toPoint())) action();
  });
}

}  // namespace

// The thread posts its result to this object, so it must have ended before the object goes;
// destroying a joinable std::thread would also end the process. This can wait as long as the look
// in progress takes.
HubPicker::~HubPicker() {
  if (looker_.joinable()) looker_.join();
}

void HubPicker::Set(QWidget* background, CKelvane& link, int right) {
  background_ = background;
  link_ = &link;
  right_ = right;
  // The width of 120 is provisional: Refresh fits the chip to its text and keeps the right edge at
  // `right`.
  chip_ = look::Button(background, {right - 120, 11, 120, 30});
  chip_->setObjectName(QStringLiteral("hub_chip"));
  chip_text_ = look::Text(chip_, {}, {12, 0}, 10);
  auto* chevron = new MyLabel(chip_);
  chevron->setObjectName(QStringLiteral("hub_chevron"));
  chevron->setImage(Chevron());
  chevron->resize(10, 10);
  // A release goes to whichever label lies under the pointer, so the text and the chevron need the
  // same action as the chip.
  for (MyLabel* plate : {chip_, chip_text_, chevron})
    OnClick(plate, this, [this] { IsOpen() ? Close() : Open(); });
  chip_->hide();

  // Covers the whole background beneath the open list, so that a click beside the list closes it.
  catcher_ = new MyLabel(background);
  catcher_->setGeometry(background->rect());
  OnClick(catcher_, this, [this] { Close(); });
  catcher_->hide();
  list_ = look::Plate(background, {right - kListWidth, 46, kListWidth, 2 * kMargin + kRowHeight},
                      PaintLabelA(6, 1, kListWidth + 1, 2 * kMargin + kRowHeight + 1, look::kLightEdge,
                                  look::kDialogTop, look::kDialogBottom));
  list_->setObjectName(QStringLiteral("hub_list"));
  list_->hide();

  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, [this] { Refresh(); });
  timer_.start();
}

// For the open hub the name now in its settings comes first, as it may have been edited since.
// Otherwise the last remembered name is used, and an empty string means none is known.
std::string HubPicker::NameOf(const hid::HidDeviceEntry& d) const {
  if (link_ && link_->connected.load() && d.path == link_->OpenHub().path && open_user_name) {
    if (std::string name = open_user_name(); !name.empty()) return name;
  }
  const auto it = names_.find(d.path);
  return it == names_.end() ? std::string() : it->second;
}

QString HubPicker::HubInWords(const hid::HidDeviceEntry& d) const {
  const std::string name = NameOf(d);
  // A hub named Desk with serial 42 reads "Desk (serial 42)"; without a serial the path stands in
  // the brackets.
  const std::string where = d.serial.empty() ? d.path : "serial " + d.serial;
  return QString::fromStdString(name.empty() ? "the hub at " + d.path : name + " (" + where + ")");
}

void HubPicker::Refresh() {
  if (!link_) return;
  const std::vector<hid::HidDeviceEntry> present = ListHubs();
  const std::string chosen = link_->ChosenHub();
  const hid::HidDeviceEntry open = link_->OpenHub();
  const bool connected = link_->connected.load() != 0;
  // The open hub's name stays known after it is unplugged.
  if (connected && open_user_name)
    if (std::string name = open_user_name(); !name.empty()) names_[open.path] = name;
  rows_.clear();
  bool chosen_present = false;
  for (const auto& d : present) {
    Row r;
    r.device = d;
    // While nothing is connected, the hub the link is set to counts as open, so it cannot be
    // picked a second time.
    r.open = connected ? d.path == open.path : HubNamed(d, chosen);
    chosen_present = chosen_present || r.open;
    // The note dates from the last look and may be out of date, so it is not applied to the link's
    // own hub.
    if (const auto it = busy_.find(d.path); it != busy_.end() && !r.open) r.in_use_by = it->second;
    rows_.push_back(std::move(r));
  }
  // The hub the link keeps to, unplugged: it waits for it, never for the other.
  if (!chosen.empty() && !chosen_present && !open.path.empty() && HubNamed(open, chosen)) {
    Row r;
    r.device = open;
    r.absent = true;
    rows_.insert(rows_.begin(), std::move(r));
  }
  // The unplugged row counts too: with the chosen hub pulled out and one other present there are
  // two rows, and the user can still switch.
  const bool several = rows_.size() > 1;
  const bool show = several && !(hidden && hidden());
  // The user names of the hubs not open, read when the set of hubs changes.
  // While the link is still looking for a hub of its own choice, a look
  // would hold the very hub it is about to open: it waits until it has one.
  std::vector<std::string> paths;
  for (const auto& d : present) paths.push_back(d.path);
  // `looker_` stays joinable until its answer has been handled, so one look runs at a time.
  // `looked_at_` is set only when a look starts, so a change that arrives during one is still
  // noticed on a later tick.
  if (several && paths != looked_at_ && !looker_.joinable() && (connected || !chosen.empty())) {
    looked_at_ = paths;
    LookAtOthers(present);
  }

  // Points into `rows_`, so the callbacks called further down must not cause another Refresh.
  const Row* current = nullptr;
  for (const Row& r : rows_)
    if (r.open || r.absent) current = &r;
  QString chip;
  if (current) {
    const std::string name = NameOf(current->device);
    chip = tr("Hub: ") + QString::fromStdString(name.empty() ? current->device.path : name);
    if (!current->device.serial.empty()) chip += QStringLiteral(" \u00b7 ") + QString::fromStdString(current->device.serial);
    if (current->absent) chip += QStringLiteral(" \u00b7 ") + tr("unplugged");
  } else {
    chip = tr("Choose a hub");
  }
  if (chip != chip_text_->text()) {
    chip_text_->setText(chip);
    // Left margin 12, text, gap 8, chevron 10, right margin 12. A text 100 wide gives 142, and the
    // chevron stands at 142 - 22 = 120, just past the gap.
    const int w = 12 + chip_text_->width() + 8 + 10 + 12;
    chip_->setGeometry(right_ - w, 11, w, 30);
    chip_text_->move(12, (30 - chip_text_->height()) / 2);
    if (auto* chevron = chip_->findChild<MyLabel*>(QStringLiteral("hub_chevron"))) chevron->move(w - 22, 10);
  }
  if (chip_->isVisible() != show) {
    chip_->setVisible(show);
    if (!show) Close();
    if (shown_changed) shown_changed(show);
  }
  if (show) chip_->raise();
  if (set_title) {
    set_title(show && current ? QStringLiteral("KELVANE \u2014 ") + HubInWords(current->device) +
                                    (current->absent ? QStringLiteral(", ") + tr("unplugged") : QString())
                              : QStringLiteral("KELVANE"));
  }
  const QString waiting = show && current && current->absent
                              ? tr("Waiting for %1").arg(HubInWords(current->device))
                              : QString();
  // Tells the listener only of changes; an empty text ends the waiting. The local `waiting` hides
  // the callback of the same name, hence `this->`.
  if (waiting != waiting_) {
    waiting_ = waiting;
    if (this->waiting) this->waiting(waiting);
  }
  // An open list is rebuilt on each tick, so its marks follow hubs that come and go.
  if (IsOpen()) Build();
}

std::vector<QWidget*> HubPicker::Plates() const {
  if (!chip_) return {};
  return {catcher_, list_, chip_};  // bottom to top
}

void HubPicker::LookAtOthers(const std::vector<hid::HidDeviceEntry>& hubs) {
  const std::string open_path = link_->OpenHub().path;
  std::vector<hid::HidDeviceEntry> others;
  const bool connected = link_->connected.load() != 0;
  const std::string chosen = link_->ChosenHub();
  for (const auto& d : hubs) {
    if (connected ? d.path == open_path : HubNamed(d, chosen)) continue;  // the link's own
    others.push_back(d);
  }
  const int code_page = ansi::AnsiCodePage();
  // The thread works on copies and leaves the members alone; it uses `this` only as the target of
  // the queued call.
  looker_ = std::thread([this, others, code_page] {
    std::vector<HubLook> looks;
    for (const auto& d : others) looks.push_back(LookAt(d));
    QMetaObject::invokeMethod(
        this,
        [this, looks, code_page] {
          // The thread has nothing left to do after posting, so this hardly waits. It must come
          // before Refresh, which starts a new look only when `looker_` is not joinable.
          if (looker_.joinable()) looker_.join();
          for (const HubLook& look : looks) {
            // A hub that gave no answer keeps the name known before, while its busy note is
            // replaced or removed either way.
            if (look.answered) names_[look.device.path] = ansi::DecodeNameField(look.user_name.data(), code_page);
            if (look.in_use_by.empty()) busy_.erase(look.device.path);
            else busy_[look.device.path] = look.in_use_by;
          }
          Refresh();
        },
        Qt::QueuedConnection);
  });
}

void HubPicker::Build() {
  // deleteLater keeps the old plates alive until the event loop runs again, so a plate whose click
  // is still being handled is not destroyed under it.
  for (MyLabel* p : row_plates_) p->deleteLater();
  row_plates_.clear();
  const int n = static_cast<int>(rows_.size());
  const int h = 2 * kMargin + n * kRowHeight;
  list_->setGeometry(right_ - kListWidth, 46, kListWidth, h);
  list_->setImage(PaintLabelA(6, 1, kListWidth + 1, h + 1, look::kLightEdge, look::kDialogTop,
                              look::kDialogBottom));
  for (int i = 0; i < n; ++i) {
    const Row& r = rows_[static_cast<std::size_t>(i)];
    const bool pickable = !r.open && !r.absent && r.in_use_by.empty();
    // Each plate is 4 lower than its row's share and starts 2 down, which leaves a gap of 4
    // between neighbours.
    MyLabel* row = pickable ? look::Button(list_, {kMargin, kMargin + i * kRowHeight + 2, kListWidth - 2 * kMargin,
                                                   kRowHeight - 4})
                            : look::Plate(list_, {kMargin, kMargin + i * kRowHeight + 2, kListWidth - 2 * kMargin,
                                                  kRowHeight - 4});
    row->setObjectName(QStringLiteral("hub_row_%1").arg(i));
    QString mark = r.open ? tr("Open") : r.absent ? tr("Unplugged") : QString();
    if (!mark.isEmpty()) {
      MyLabel* tag = look::Text(row, mark, {}, 9, true, look::kAmber);
      tag->move(row->width() - tag->width() - 10, (row->height() - tag->height()) / 2);
    }
    std::string label = HubLabel(r.device, NameOf(r.device));
    if (!r.in_use_by.empty()) label += " \u2014 in use by " + r.in_use_by;
    MyLabel* text = look::Text(row, QString::fromStdString(label), {}, 9.5, false,
                               pickable || r.open ? QColor(Qt::white) : look::kNotPickable);
    text->move(10, (row->height() - text->height()) / 2);
    // Lets clicks on the label fall through to the row, which alone is connected.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (pickable) {
      // Copied into the action, because `rows_` may be rebuilt before the click comes.
      const std::string identity = HubIdentity(r.device);
      OnClick(row, this, [this, identity] {
        // Closed first, so that a Refresh caused by `choose` does not rebuild the list during the
        // click.
        Close();
        if (choose) choose(identity);
      });
    } else if (r.open) {
      OnClick(row, this, [this] { Close(); });
    }
    row->show();
    row_plates_.push_back(row);
  }
}

void HubPicker::Open() {
  if (!chip_ || !chip_->isVisible()) return;
  Build();
  // The order of raising matters: a catcher above the list would swallow the clicks meant for its
  // rows.
  catcher_->show();
  catcher_->raise();
  list_->show();
  list_->raise();
  chip_->raise();
}

void HubPicker::Close() {
  if (!list_) return;
  list_->hide();
  catcher_->hide();
}

bool HubPicker::IsOpen() const { return list_ && list_->isVisible(); }
bool HubPicker::ChipShown() const { return chip_ && chip_->isVisible(); }
QString HubPicker::ChipText() const { return chip_text_ ? chip_text_->text() : QString(); }

QStringList HubPicker::Rows() const {
  QStringList out;
  for (const Row& r : rows_) {
    // Worded as in Build, with the mark put in front as text.
    std::string label = HubLabel(r.device, NameOf(r.device));
    if (!r.in_use_by.empty()) label += " \u2014 in use by " + r.in_use_by;
    out << (r.open ? QStringLiteral("Open: ") : r.absent ? QStringLiteral("Unplugged: ") : QString()) +
               QString::fromStdString(label);
  }
  return out;
}

// Picks a row by index under the same condition as Build's `pickable`. An index out of range does
// nothing; a row that cannot be picked just closes the list.
void HubPicker::ClickRow(int i) {
  if (i < 0 || i >= static_cast<int>(rows_.size())) return;
  const Row& r = rows_[static_cast<std::size_t>(i)];
  Close();
  if (!r.open && !r.absent && r.in_use_by.empty() && choose) choose(HubIdentity(r.device));
}
