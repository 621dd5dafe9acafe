// The input bench test page: every input with the output channel it is
// mapped to, ticked as the hub's status reports show it active; knob
// positions seen, stuck inputs flagged; "Reset", and the result line copied
// or saved as text. The main window opens it from the header and feeds it
// each status; the rule itself is bench::BenchTest.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "device/SKelvane_Flash.h"
#include "editor/rules/BenchTest.h"

class MyLabel;
class QLabel;
class QWidget;

class BenchPage : public QObject {
  Q_OBJECT
 public:
  static constexpr int kLeft = 20, kTop = 60, kWidth = 1160, kHeight = 615;

  // Builds the page, hidden, on the window's plate.
  void Set(QWidget* parent);
  // Opens it in front and starts a test with the mapping the image holds
  // (the model's, which outlives the page). Without a hub (a profile being
  // edited) it lists the mapping, says so and takes no reports.
  void Open(const SKelvane_Flash& image, bool hub = true);
  void Hide();
  bool IsOpen() const;
  // "Reset": starts again, with the image's mapping as it is now.
  void Reset();
  // One status from the hub: the live input array, entry 0 first. Ignored
  // while the page is closed or opened without a hub.
  void UpdateData(const int32_t* live);

  // The result line as of now ("2026-12-21 14:02 · Car 7 · 12 of 12 inputs seen · ...").
  QString ResultLine() const;
  // The line on the clipboard.
  void CopyResult();
  // The line and the list of inputs written to `path`; false with the reason in `error`.
  bool SaveResult(const QString& path, QString* error);

  const bench::BenchTest* test() const { return test_.get(); }

  MyLabel* base = nullptr;
  // One row per input: 0 the mark, 1 the name, 2 the channel, 3 what was seen, 4 the state word.
  std::array<std::array<MyLabel*, 5>, bench::kInputs> rows{};
  MyLabel* count = nullptr;    // "7 of 12 inputs seen"
  MyLabel* verdict = nullptr;  // what is left to do, or that the test is complete
  QLabel* result = nullptr;    // the result line
  MyLabel* note = nullptr;     // "Copied", "Saved to ..."
  // The buttons: 0 "Reset", 1 "Copy result", 2 "Save result…"; and the back arrow.
  std::array<MyLabel*, 3> buttons{};
  MyLabel* back = nullptr;

 private:
  void Refresh();
  bool hub_ = true;
  void AskSave();
  MyLabel* MakeButton(int i, const QString& caption, QRect at);

  const SKelvane_Flash* image_ = nullptr;
  std::unique_ptr<bench::BenchTest> test_;
  QElapsedTimer clock_;
};
