#include "editor/Csetting_panel.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include "device/CKelvane.h"
#include "editor/Cclutch_panel.h"
#include "editor/Cencoder_panel.h"
#include "editor/Ckeil_panel.h"
#include "editor/Crespond_led.h"
#include "editor/Ct80a_panel.h"
#include "editor/Hotspots.h"
#include "editor/PanelFrame.h"
#include "editor/rules/FunctionLists.h"
#include "editor/rules/Inputs.h"
#include "editor/rules/SettingKeys.h"
#include "editor/widgets/ListTexts.h"
#include "editor/widgets/Look.h"
#include "lights/color/ColorSlots.h"
#include "lights/widgets/Paint.h"
#include "lights/rules/AnsiCodec.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"
#include "shell/widgets/Resources.h"

namespace {

// The wheel picture of the home panel, (30, 194) of the window, on the page.
constexpr QPoint kWheelAt{30, 144};
constexpr int kColumn = 820;      // left edge of the page's right-hand column
constexpr int kColumnRight = 1180;  // 20 pixels left of the page's right edge

// Small pictures of the two buttons: a "?" in a ring and a list.
DrawnShape HelpIcon() {
  return PaintedShape({16, 16}, [](QPainter& p) {
    p.setPen(QPen(Qt::white, 1.4));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    QFont f = look::Font(8, true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
  });
}

DrawnShape ListIcon() {
  return PaintedShape({16, 16}, [](QPainter& p) {
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int y : {4, 8, 12}) {
      p.drawPoint(QPointF(2, y));
      p.drawLine(QPointF(5.5, y), QPointF(14, y));
    }
  });
}

// The input-kind panels' plates, in the order they are sent back.
std::array<MyLabel*, 5> InputPanels() {
  return {Cclutch_panel::base, Ckeil_panel::base, Ct80a_panel::base, Cencoder_panel::base, Crespond_led::base};
}

MyLabel* PanelOf(inputs::Kind kind) {
  switch (kind) {
    case inputs::Kind::kPaddle: return Cclutch_panel::base;
    case inputs::Kind::kButton: return Ckeil_panel::base;
    case inputs::Kind::kToggle: return Ct80a_panel::base;
    case inputs::Kind::kKnob: return Cencoder_panel::base;
    case inputs::Kind::kTriggerLed: return Crespond_led::base;
    default: return nullptr;
  }
}

// Every drop-down whose entries choose a function.
std::array<Ccombobox*, 10> FunctionLists() {
  return {&Cclutch_panel::clutch_left,   &Cclutch_panel::clutch_right, &Ckeil_panel::combobox,
          &Ckeil_panel::led_combobox,    &Ct80a_panel::combobox_up,    &Ct80a_panel::combobox_down,
          &Ct80a_panel::led_combobox,    &Crespond_led::led_combobox,  &Cencoder_panel::combobox_an,
          &Cencoder_panel::combobox_di};
}

}  // namespace

bool Csetting_panel::IsClick(const MyLabel* sender, const QMouseEvent* e) {
  if (!e) return true;
  if (e->button() != Qt::LeftButton) return false;
  return !sender || sender->rect().contains(e->position().toPoint());
}

// ---- building ----

void Csetting_panel::Set() {
  l.fill(nullptr);
  model->selection = ColorSelection{};  // nothing selected, the colour white
  base = new MyLabel(CPanel::parent);
  base->setGeometry(0, 50, 1200, 650);
  base->setFocusPolicy(Qt::ClickFocus);
  // The page's empty areas drag the window as the background under them would.
  if (drag_window) drag_window(base);

  output_str = functions::DefaultOutputList();
  motec_str = functions::DefaultInputList();
  en_an_str = functions::DefaultKnobAnalogList();
  en_di_str = functions::DefaultKnobSwitchList();

  BuildWheel();
  BuildColumn();
  BuildButtons();

  motec_hub.parent = base;
  motec_hub.model = model;
  motec_hub.show_motec = [this] {
    if (show_motec) show_motec();
  };
  motec_hub.Set();

  Wire();
  connect(model, &HubModel::changed, this, &Csetting_panel::OnChanged);
  LoadColorSlots();
  Update();
  base->show();
}

void Csetting_panel::BuildWheel() {
  l[0] = new MyLabel(base);
  l[0]->setGeometry(kWheelAt.x(), kWheelAt.y(), 762, 399);
  for (const hotspots::Spot& s : hotspots::Spots()) {
    auto* p = new MyLabel(l[0]);
    p->setGeometry(s.rect);
    p->setName(QString::number(s.number));
    l[static_cast<std::size_t>(s.number)] = p;
    if (hotspots::Selectable(s.number) || s.number == inputs::kRpmBar) p->setCursor(Qt::PointingHandCursor);
  }
  // Rings and squares only show; clicks go to the hot-spots at their place.
  for (int n = 25; n <= 30; ++n) l[n]->setAttribute(Qt::WA_TransparentForMouseEvents);
  for (int n : {25, 26}) {
    l[n]->setImage(hotspots::KnobRing());
    l[n]->hide();
  }
  for (int n = 13; n <= 20; ++n) PaintUnselected(n);
  for (int n = 31; n <= 34; ++n) PaintUnselected(n);
}

void Csetting_panel::BuildColumn() {
  l[5] = look::Text(base, QStringLiteral("CAN BUS"), {kColumn, 22}, 12, true);
  l[35] = look::Text(base, QStringLiteral("CAN bit rate"), {kColumn, 69}, 10, false, look::kSoftText);
  combobox1.parent = base;
  combobox1.location = QPoint(940, 62);
  combobox1.size = QSize(240, 32);
  combobox1.id = 0;
  combobox1.str = functions::CanRateList();
  combobox1.Set();
  combobox1.name = [this] { return l[35]->text(); };
  connect(&combobox1, &Ccombobox::entryUp, this, &Csetting_panel::OnSetCAN);

  l[6] = look::Text(base, QStringLiteral("Button Status"), {kColumn, 148}, 11, true);
  l[38] = look::Text(base, QStringLiteral("OUTPUT"), {}, 8, false, look::kTag);
  l[7] = look::Text(base, QStringLiteral("Info Status"), {kColumn, 338}, 11, true);
  l[39] = look::Text(base, QStringLiteral("INPUT"), {}, 8, false, look::kTag);
  for (auto [caption, tag] : {std::pair{l[6], l[38]}, std::pair{l[7], l[39]}})
    tag->move(caption->x() + caption->width() + 5, caption->y() + caption->height() - tag->height() - 1);

  // The boards draw their own lamps and numbers.
  for (auto [board, top] : {std::pair{&output_board, 190}, std::pair{&input_board, 380}}) {
    board->parent = base;
    board->length = 12;
    board->width = 8;
    board->height = 2;
    board->gapx = 17;
    board->gapy = 16;
    board->location = QPoint(kColumn, top);
    board->Set();
  }

  l[36] = look::Text(base, QStringLiteral("Left Knob"), {kColumn, 478}, 10.5, false, look::kSoftText);
  l[37] = look::Text(base, QStringLiteral("Right Knob"), {kColumn, 506}, 10.5, false, look::kSoftText);
  l[40] = look::Text(base, QStringLiteral("RPM"), {kColumn, 534}, 10.5, false, look::kSoftText);
  for (int i : {41, 43, 45}) l[i] = look::Text(base, QStringLiteral("0"), {}, 10.5);
  for (int i : {42, 44}) l[i] = look::Text(base, QStringLiteral("0.00V"), {}, 10.5);
  // Readings in one column, voltages and engine speed right-aligned.
  l[41]->move(960, 478);
  l[43]->move(960, 506);
  for (int i : {42, 44, 45}) l[i]->move(kColumnRight - l[i]->width(), i == 42 ? 478 : i == 44 ? 506 : 534);
}

void Csetting_panel::BuildButtons() {
  // Help and names buttons over the page's top right, left of the column.
  l[8] = look::Text(base, QStringLiteral("Help"), {}, 10);
  l[9] = look::Text(base, QStringLiteral("Edit Function Menu"), {}, 10);
  const int names_w = l[9]->width() + 16 + 3 + 36;
  const int help_w = l[8]->width() + 16 + 3 + 36;
  l[4] = look::Button(base, {800 - names_w, 12, names_w, 32});
  l[3] = look::Button(base, {l[4]->x() - 10 - help_w, 12, help_w, 32});
  l[53] = new MyLabel(l[3]);
  l[53]->setImage(HelpIcon());
  l[54] = new MyLabel(l[4]);
  l[54]->setImage(ListIcon());
  l[8]->setParent(l[3]);
  l[9]->setParent(l[4]);
  PlaceButtonCaptions();

  l[10] = look::Text(base, QStringLiteral("LED Brightness"), {}, 10, false, look::kSoftText);
  l[11] = look::Text(base, QStringLiteral("Button Brightness"), {}, 10, false, look::kSoftText);
  for (auto [bar, at] : {std::pair{&led_brightness, QPoint(240, 85)}, std::pair{&button_brightness, QPoint(230, 605)}}) {
    bar->parent = base;
    bar->location = at;
    bar->min = settings::kMinBrightness;
    bar->max = settings::kMaxBrightness;
  }
  led_brightness.value = model->Image().at(img::kLedBrightness);
  button_brightness.value = model->Image().at(img::kButtonBrightness);
  led_brightness.Set();
  button_brightness.Set();
  led_brightness.name = [this] { return l[10]->text(); };
  button_brightness.name = [this] { return l[11]->text(); };
  l[10]->move(240 - 8 - l[10]->width(), 85 + (30 - l[10]->height()) / 2);
  l[11]->move(230 - 8 - l[11]->width(), 605 + (30 - l[11]->height()) / 2);

  // The gear opens the power-up lock panel.
  l[51] = look::Button(base, {15, 590, 45, 45});
  l[52] = look::Picture(l[51], QStringLiteral("setting_icon_30x30.png"), {7, 7});

  // Until the hub's owner block is read (a hub on other firmware is never read).
  l[1] = look::Text(base, tr("User ID: %1").arg(QString()), {kWheelAt.x() + 8, 556}, 10, false, look::kSoftText);
}

void Csetting_panel::PlaceButtonCaptions() {
  // Icon and caption centred together on the caption shown.
  for (auto [button, icon, caption] : {std::tuple{l[3], l[53], l[8]}, std::tuple{l[4], l[54], l[9]}}) {
    icon->setGeometry(button->width() / 2 - caption->width() / 2 - 16 / 2, (button->height() - 16) / 2, 16, 16);
    caption->move(icon->x() + icon->width() + 3, (button->height() - caption->height()) / 2);
    caption->show();
  }
}

void Csetting_panel::Wire() {
  for (int n = 13; n <= 24; ++n) connect(l[n], &MyLabel::mouseUp, this, &Csetting_panel::OnSet);
  for (int n = 31; n <= 34; ++n) connect(l[n], &MyLabel::mouseUp, this, &Csetting_panel::OnSet);
  connect(l[46], &MyLabel::mouseUp, this, &Csetting_panel::ShowRPMPanel);
  for (int i : {3, 8, 53}) connect(l[i], &MyLabel::mouseUp, this, &Csetting_panel::OpenHelpPage);
  for (int i : {4, 9, 54}) connect(l[i], &MyLabel::mouseUp, this, &Csetting_panel::ShowNamePanel);
  for (int i : {51, 52}) {
    connect(l[i], &MyLabel::mouseUp, this, [this](MyLabel* s, QMouseEvent* e) {
      if (IsClick(s, e) && show_lock) show_lock();
    });
  }

  // Back icons and "Save" of the five panels only close them.
  for (MyLabel* c : {Cclutch_panel::l[1], Cclutch_panel::l[2], Cclutch_panel::l[6], Ckeil_panel::l[1],
                     Ckeil_panel::l[2], Ckeil_panel::l[5], Ct80a_panel::l[1], Ct80a_panel::l[2], Ct80a_panel::l[5],
                     Cencoder_panel::l[1], Cencoder_panel::l[2], Cencoder_panel::l[6], Crespond_led::l[1],
                     Crespond_led::l[2], Crespond_led::l[5]})
    if (c) connect(c, &MyLabel::mouseUp, this, &Csetting_panel::OnBack2Setting);

  for (Cled_panel* editor : {&Ckeil_panel::led_panel, &Ct80a_panel::led_panel, &Crespond_led::led_panel}) {
    if (!editor->l[0]) continue;
    connect(editor->l[5], &MyLabel::mouseUp, this, &Csetting_panel::OnToggleLight);
    for (int i : {8, 9, 10, 11}) connect(editor->l[i], &MyLabel::mouseUp, this, &Csetting_panel::SetEffect);
    for (int i : {1, 2}) connect(editor->l[i], &MyLabel::mouseUp, this, &Csetting_panel::FlipInput);
  }
  for (int i : {7, 8, 9, 10})
    if (Cencoder_panel::l[i]) connect(Cencoder_panel::l[i], &MyLabel::mouseUp, this, &Csetting_panel::SetEffect);
  for (MyLabel* c : Ckeil_panel::buttonl)
    if (c) connect(c, &MyLabel::mouseUp, this, &Csetting_panel::SetHold);

  connect(&led_brightness, &Ctrackbar::moved, this, &Csetting_panel::OnLEDBrightnessMove);
  connect(&led_brightness, &Ctrackbar::added, this, &Csetting_panel::OnLEDBrightnessAdd);
  connect(&led_brightness, &Ctrackbar::minused, this, &Csetting_panel::OnLEDBrightnessMinus);
  connect(&button_brightness, &Ctrackbar::moved, this, &Csetting_panel::OnButtonBrightnessMove);
  connect(&button_brightness, &Ctrackbar::added, this, &Csetting_panel::OnButtonBrightnessAdd);
  connect(&button_brightness, &Ctrackbar::minused, this, &Csetting_panel::OnButtonBrightnessMinus);
  // The names editor's "Done" goes to HideNamePanel; the names page wires it
  // through `store_names` once it has its button.
}

// ---- lists ----

void Csetting_panel::Update() {
  Cclutch_panel::Update(output_str);
  Ckeil_panel::Update(output_str, motec_str);
  Ct80a_panel::Update(output_str, motec_str);
  Crespond_led::Update(motec_str);
  Cencoder_panel::Update(en_an_str, en_di_str);
  for (Ccombobox* box : FunctionLists())
    connect(box, &Ccombobox::entryUp, this, &Csetting_panel::SetFunction, Qt::UniqueConnection);
  // The rebuilt lists show their first texts; the open panel shows its input again.
  RefreshPanelOf(Selection().index);
}

// ---- page refresh ----

void Csetting_panel::ShowUser() {
  if (l[1]) l[1]->setText(user ? tr("User ID: %1").arg(*user) : tr("User ID:"));
}

void Csetting_panel::Translate() {
  if (!base) return;
  ShowUser();
  // The input list's own entries: "Off" first, the ECU conditions after the twelve names.
  const QStringList fresh = functions::DefaultInputList();
  for (qsizetype i = 0; i < motec_str.size() && i < fresh.size(); ++i)
    if (i == 0 || i > 12) motec_str[i] = fresh[i];
  Update();
}

void Csetting_panel::UpdateSettings() {
  if (!base) return;
  SKelvane_Flash& image = model->Image();
  motec_hub.Update();

  for (int n = 13; n <= 20; ++n) PaintUnselected(n);
  for (int n = 31; n <= 34; ++n) PaintUnselected(n);
  for (int n : {25, 26}) l[n]->hide();

  led_brightness.value = image.at(img::kLedBrightness);
  led_brightness.Update();
  button_brightness.value = image.at(img::kButtonBrightness);
  button_brightness.Update();

  if (load_names) load_names();
  Update();

  combobox1.Show(functions::CorrectCanRate(image.bytes()));

  user = QString::fromStdString(ansi::DecodeNameField(image.bytes() + img::kUserName, ansi::AnsiCodePage()));
  ShowUser();

  // An input still selected shows what was just read: its panel and colour
  // are loaded again, and its panel stays as open or closed as it was.
  if (hotspots::Selectable(Selection().index)) Select(Selection().index, frame::IsForward(PanelOf(inputs::KindOf(Selection().index))));
}

void Csetting_panel::OnChanged(const settings::KeySet& keys, settings::Origin why) {
  if (!base) return;
  if (why != settings::Origin::kPage) {
    UpdateSettings();
    return;
  }
  // The input being edited is drawn by whoever edits it.
  const int selected = hotspots::Selectable(Selection().index) ? Selection().index : -1;
  for (int n : {13, 14, 15, 16, 17, 18, 19, 20, 31, 32, 33, 34})
    if (n != selected && keys.Has(settings::At(inputs::ColorOffset(n, false)))) PaintUnselected(n);
  for (auto [bar, at] : {std::pair{&led_brightness, img::kLedBrightness}, std::pair{&button_brightness, img::kButtonBrightness}}) {
    const uint8_t stored = model->Byte(settings::At(at));
    if (!keys.Has(settings::At(at)) || bar->value == stored) continue;
    bar->value = stored;
    bar->Update();
  }
  if (keys.Has(settings::At(img::kMotecMode))) motec_hub.Update();
}

// ---- live readings ----

namespace {

// Keeps a reading's right edge on the column's. A move, even to where the
// plate already is, makes Qt work out again which plates cover which, so
// only a change of width moves it.
void AlignRight(MyLabel* reading) {
  const int x = kColumnRight - reading->width();
  if (reading->x() != x) reading->move(x, reading->y());
}

}  // namespace

void Csetting_panel::UpdateData(const int32_t* data) {
  if (!base || !data) return;
  // 5/128 volt per unit, in floating point whatever the hub reports.
  const double a = static_cast<double>(data[13]) * 5 * 0.0078125;
  const double b = static_cast<double>(data[15]) * 5 * 0.0078125;
  const auto show = [&](int reading, int voltage, std::size_t channel) {
    const bool second = model->Image().at(channel) != 0;
    l[reading]->setText(QString::number(second ? data[14] : data[12]));
    l[voltage]->setText(QString::number(second ? b : a, 'f', 2) + QStringLiteral("V"));
    AlignRight(l[voltage]);
  };
  show(41, 42, img::kKnobs);
  show(43, 44, img::kKnobs + 2);
  const int64_t speed = static_cast<int64_t>(data[57]) * 256 + data[56];
  l[45]->setText(QString::number(speed));
  AlignRight(l[45]);
}

// ---- panels ----

void Csetting_panel::SendPanelsBack() {
  for (MyLabel* p : InputPanels()) frame::SendBack(p);
  frame::SendBack(NamesPage());
  ShowColumn(true);
}

void Csetting_panel::BringPanelForward(MyLabel* panel) {
  for (MyLabel* p : InputPanels())
    if (p != panel) frame::SendBack(p);
  ShowColumn(false);
  frame::BringForward(panel);
}

void Csetting_panel::ShowColumn(bool on) {
  for (int i : {5, 6, 7, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45})
    if (l[i]) l[i]->setVisible(on);
  combobox1.SetVisible(on);
  for (Clight_board* board : {&output_board, &input_board}) {
    // The lamps draw their numbers, which stay hidden.
    for (MyLabel* lamp : board->l)
      if (lamp) lamp->setVisible(on);
  }
  if (motec_hub.base) motec_hub.base->setVisible(on);
}

void Csetting_panel::OnBack2Setting(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  SendPanelsBack();
  FocusPage();
}

void Csetting_panel::ShowNamePanel(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  OnBack2Setting(nullptr, nullptr);
  frame::BringForward(NamesPage());
}

void Csetting_panel::HideNamePanel(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  if (store_names) store_names();
  Update();
  frame::SendBack(NamesPage());
  FocusPage();
}

void Csetting_panel::ShowRPMPanel(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  OnBack2Setting(nullptr, nullptr);
  // The input selected before is no longer being edited: it loses its mark.
  Unmark(Selection().index);
  if (show_rpm) show_rpm();
  Selection().index = inputs::kRpmBar;
}

void Csetting_panel::OpenHelpPage(MyLabel* sender, QMouseEvent* e) {
  if (!IsClick(sender, e)) return;
  const QString path =
      !help_page.isEmpty() ? help_page : resources::FilePath(QStringLiteral("kelvane guidebook.htm"));
  QString problem;
  if (!QFileInfo(path).isFile()) {
    problem = tr("The help page is missing. It belongs at:\n%1\nReinstall the studio to restore it.")
                  .arg(QDir::toNativeSeparators(path));
  } else {
    const auto open = open_url ? open_url : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!open(QUrl::fromLocalFile(path)))
      problem = tr("The help page could not be opened:\n%1\nNo program is set up to show web pages.")
                    .arg(QDir::toNativeSeparators(path));
  }
  if (problem.isEmpty()) return;
  // Told without stopping the window: the poll loop's reports keep coming.
  auto* box = new QMessageBox(QMessageBox::Warning, tr("Help"), problem, QMessageBox::Ok, base->window());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void Csetting_panel::FocusPage() {
  if (base) base->setFocus(Qt::OtherFocusReason);
  // Taking the focus closes an open list; while the window is not active the
  // focus does not move, so the lists are closed here as well.
  for (Ccombobox* box : FunctionLists()) box->OnHideBase();
  combobox1.OnHideBase();
}

void Csetting_panel::RefreshPanelOf(int n) {
  const int r = inputs::RecordOf(n);
  switch (inputs::KindOf(n)) {
    case inputs::Kind::kPaddle: Cclutch_panel::UpdateSettings(*model); break;
    case inputs::Kind::kButton: Ckeil_panel::UpdateSettings(*model, r); break;
    case inputs::Kind::kToggle: Ct80a_panel::UpdateSettings(*model, r); break;
    case inputs::Kind::kKnob: Cencoder_panel::UpdateSettings(*model, r); break;
    case inputs::Kind::kTriggerLed: Crespond_led::UpdateSettings(*model, r); break;
    default: break;
  }
}
