/*
 * Builds the common frame of the input panels and carries out the steps they share: placing and
 * filling lists, embedding the LED editor, switching visibility and correcting stored values. A
 * panel calls Build first, because the other pieces sit on the base it returns. PlaceList merely
 * records where a list goes; FillLists creates it later, once its texts are known.
 */
#include "editor/PanelFrame.h"

#include <QCoreApplication>

#include "editor/rules/SettingKeys.h"
#include "editor/widgets/Ccombobox.h"
#include "editor/widgets/Look.h"
#include "lights/color/Cled_panel.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/Accessible.h"
#include "shell/widgets/HubModel.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Palette.h"

namespace frame {

Frame Build(QWidget* parent, const QString& title) {
  Frame f;
  // Painted when the panel first opens: panels start closed.
  f.base = look::Plate(parent, {kX, kY, kWidth, kHeight}, [] {
    return PaintLabelA(8, 1, kWidth + 1, kHeight + 1, look::kPanelFrame, look::kPanelFill,
                       look::kPanelFill);
  });
  // Lets a click on the panel's own surface take the keyboard focus.
  f.base->setFocusPolicy(Qt::ClickFocus);

  f.back = look::Picture(f.base, QStringLiteral("back_2.png"), {kWidth - 30 - 14, 12});
  f.back->setCursor(Qt::PointingHandCursor);
  f.title = look::Text(f.base, title, {18, 16}, 12, true, look::kPanelTitle);

  f.save = look::Button(f.base, {15, kHeight - 32 - 15, 330, 32});
  f.save_text = look::Text(f.save, QStringLiteral("Save"), {}, 10.5);
  // The caption can be centred only after it exists, since its size comes from its text: one 40
  // pixels wide starts at (330 - 40) / 2 = 145.
  f.save_text->move((330 - f.save_text->width()) / 2, (32 - f.save_text->height()) / 2);
  f.base->hide();
  // A screen reader names the panel by its title, as shown.
  accessible::Traits panel;
  panel.role = QAccessible::Pane;
  // Captures the title plate and not its text, so a title changed later is read out as it then
  // stands.
  panel.name = [title = f.title] { return title->text(); };
  accessible::Describe(f.base, std::move(panel));
  return f;
}

void ShowChoiceCaption(MyLabel* caption, bool chosen) {
  if (!caption) return;
  caption->setFont(look::Font(10.5, chosen));
  caption->setForeColor(chosen ? QColor(Qt::white) : look::kSoftText);
}

// The mark's y is its centre line: with a mark at (20, 100) and a caption 16 high, the caption
// goes to (34, 92).
void BesideMark(MyLabel* caption, QPoint mark) { caption->move(mark.x() + 14, mark.y() - caption->height() / 2); }

void PlaceList(Ccombobox& list, QWidget* parent, QPoint at, QSize size, int id) {
  list.parent = parent;
  list.location = at;
  list.size = size;
  list.id = id;
}

void BuildReaction(Cled_panel& editor, Ccombobox& list, QWidget* parent, QPoint at, int id) {
  editor.parent = parent;
  editor.location = at;
  // Set has to run before editor.l[0] is used as the list's parent, and the list must be attached
  // before the closing Update.
  editor.Set();
  const QRect place = Cled_panel::kReactionListPlace;
  PlaceList(list, editor.l[0], place.topLeft(), place.size(), id);
  editor.combobox = &list;
  list.name = [] { return QCoreApplication::translate("accessible", "Reaction's input channel"); };
  editor.Update();
}

void FillLists(std::initializer_list<Ccombobox*> lists, bool& ready) {
  // One flag serves the whole group, so it turns true after the loop; setting it inside would make
  // the second list update before it was built.
  for (Ccombobox* list : lists) {
    if (ready)
      list->Update();
    else
      list->Set();
  }
  ready = true;
}

void BringForward(MyLabel* base) {
  if (!base) return;
  base->show();
  base->raise();
}

void SendBack(MyLabel* base) {
  if (!base) return;
  base->lower();
  base->hide();
}

// Tests the panel's own hidden flag and not its visibility on screen, so a panel left forward
// still counts as such while its parent is hidden.
bool IsForward(const MyLabel* base) { return base && !base->isHidden(); }

void CorrectStored(HubModel& model, std::span<const functions::RangeCheck> checks) {
  // Sent as the check addresses it: both paddles with code 0.
  for (const functions::RangeCheck& c : checks)
    if (functions::Beyond(c, model.Image().bytes()))
      model.Set(settings::At(c.offset), c.largest, {c.index, c.code});
}

}  // namespace frame
