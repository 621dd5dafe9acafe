// What the five input-kind panels share: the dark frame at the page's right
// with its back icon, title and "Save" button, and the two-way choices.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <span>

#include "editor/FunctionLists.h"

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

// A two-way choice's mark, chosen or not, centred on `centre`.
void ShowMark(MyLabel* mark, QPoint centre, bool chosen);
// The caption of a "Press"/"Lock" option: white and medium when chosen,
// grey (169, 169, 169) and normal otherwise.
void ShowChoiceCaption(MyLabel* caption, bool chosen);

// Brings the panel forward, or sends it back (hidden behind the page).
void BringForward(MyLabel* base);
void SendBack(MyLabel* base);
bool IsForward(const MyLabel* base);

// The range rule on the image, each correction sent to the hub at once.
void CorrectStored(std::span<const functions::RangeCheck> checks);

}  // namespace frame
