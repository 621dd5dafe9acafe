// What the five input-kind panels share: the dark frame at the page's right
// with its back icon, title and "Save" button, the two-way choices, and the
// drop-downs and LED colour editor placed on it.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <initializer_list>
#include <span>

#include "editor/rules/FunctionLists.h"
class HubModel;

class Ccombobox;
class Cled_panel;
class MyLabel;
class QWidget;

namespace frame {

inline constexpr int kX = 825, kY = 70, kWidth = 360, kHeight = 615;

struct Frame {
  MyLabel* base = nullptr;     // the panel, hidden until brought forward
  MyLabel* back = nullptr;     // back icon at the top right
  MyLabel* title = nullptr;    // at the top left
  MyLabel* save = nullptr;     // the button plate at the bottom
  MyLabel* save_text = nullptr;
};

// Builds the frame on `parent`; it starts hidden.
Frame Build(QWidget* parent, const QString& title);

// The caption of a "Press"/"Lock" option: white and medium when chosen,
// grey (look::kSoftText) and normal otherwise.
void ShowChoiceCaption(MyLabel* caption, bool chosen);

// A choice's caption beside its mark, centred on the mark's height.
void BesideMark(MyLabel* caption, QPoint mark);

// Places a drop-down, not built yet, on `parent`; `id` is its field code.
void PlaceList(Ccombobox& list, QWidget* parent, QPoint at, QSize size, int id);
// Builds the LED colour editor on `parent` at `at`, its reaction list `list`
// (field code `id`) in the editor's place for it.
void BuildReaction(Cled_panel& editor, Ccombobox& list, QWidget* parent, QPoint at, int id);
// Builds the lists from their texts the first time, rebuilds their entries after.
void FillLists(std::initializer_list<Ccombobox*> lists, bool& ready);

// Brings the panel forward, or sends it back (hidden behind the page).
void BringForward(MyLabel* base);
void SendBack(MyLabel* base);
bool IsForward(const MyLabel* base);

// The range rule on the image, each correction sent to the hub at once.
void CorrectStored(HubModel& model, std::span<const functions::RangeCheck> checks);

}  // namespace frame
