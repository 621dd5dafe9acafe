// The home panel: product header, connect screen, the minimise and close
// buttons and the dragging of the window; and the chrome the dialogs share.
#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "device/AccessHint.h"
#include "shell/widgets/CCommon.h"

class MyLabel;
class MyTextBox;
class QLabel;
class QMouseEvent;
class QWidget;

namespace chrome {

// Where the window's top-left corner goes while dragging: the grabbed point
// (`grab`, in the pressed control) stays under the pointer. `extra` is
// subtracted on each axis as well (the dialogs use 1).
inline QPoint DragTarget(QPoint pointer_global, QPoint grab, QPoint control_in_window, int extra = 0) {
  return pointer_global - grab - control_in_window - QPoint(extra, extra);
}

// Whether windows are moved by the window system on request (Wayland, where
// a program cannot place its own window) instead of by the program.
bool UseSystemMove();

// Drags the window of the controls attached to it, by the rule above. The
// pressed control keeps the pointer until release.
class WindowDrag {
 public:
  explicit WindowDrag(int extra = 0) : extra_(extra) {}
  void Attach(MyLabel* control);
  void OnMouseDown(MyLabel* sender, QMouseEvent* e);
  void OnMouseMove(MyLabel* sender, QMouseEvent* e);
  void OnMouseUp(MyLabel* sender, QMouseEvent* e);

  bool mouse_down = false;
  QPoint mouse_location_to_controller;

 private:
  int extra_;
};

// A chrome button with its normal, pointer-over and pressed pictures; the
// action runs on release, wherever the pointer is then.
void MakeButton(MyLabel* button, const QString& stem, std::function<void()> action);

}  // namespace chrome

inline constexpr char kHubSilentText[] = QT_TRANSLATE_NOOP("Chome_panel", "The hub does not answer. Unplug it and plug it in again.");
inline constexpr char kStreamStoppedText[] =
    QT_TRANSLATE_NOOP("Chome_panel", "The hub does not answer: its live values have stopped. Unplug it and plug it in again.");

class Chome_panel : public CPanel, public chrome::WindowDrag {
  Q_DECLARE_TR_FUNCTIONS(Chome_panel)

 public:
  void Set() override;
  void Translate() override;

  void ShowIntroduction();
  void HideIntroduction();
  // The version label: "V" and the release number's high byte.
  void SetVersion(int32_t revision);
  QString Version() const;
  bool IntroductionShown() const;
  // The notice on the connect screen for a hub that is there but does not
  // answer (the link keeps trying meanwhile).
  void SetHubSilent(bool silent);
  // The header's notice, in place of its notes, for a connected hub that
  // takes commands but sends no status reports: the live values shown are
  // its last ones.
  void SetStreamStopped(bool stopped);
  bool StreamStoppedShown() const;
  // The connect prompt while another of several hubs is opened: "Opening
  // Car 12 (serial 0001B9)…"; empty puts the prompt back.
  void SetOpening(const QString& text);
  bool HubSilentShown() const;
  // On the connect screen, in place of the connect prompt and the loading
  // note: a hub that is plugged in but may not be opened, under its own
  // heading; what to do in this case (access_situation), the command that
  // does it on one line with a copy button, and hid_error's text. Empty puts
  // the prompt back.
  void ShowAccessProblem(const QString& reason);
  // The heading, the note and the command, a line each; empty while none shows.
  QString AccessProblem() const;
  // The command shown, empty when the case needs none.
  QString AccessCommandShown() const;

  // What the note is written for; by default the udev folders, the rule
  // shipped beside the program and the session are looked at.
  std::function<AccessSituation()> access_situation;

  void OnMinEnter();
  void OnMinLeave();
  void OnMinPressed();
  void OnMin();
  void OnCloseEnter();
  void OnCloseLeave();
  void OnClosePressed();
  void OnClose();
  // Dragging (OnMouseDown, OnMouseMove, OnMouseUp, mouse_down,
  // mouse_location_to_controller) comes from chrome::WindowDrag.

  // Plates kept over the connect screen beside the window buttons (the hub
  // chip and its list), those shown at the time.
  std::function<std::vector<QWidget*>()> on_top;

  // Ends the companion program when the close button shuts the studio down.
  std::function<void()> stop_companion;

  // 0 container, 1 minimise, 2 close, 3 product picture, 4 product name,
  // 5 version, 6 warning icon, 7 liability note, 8 racing-only note,
  // 9 connect screen, 10 connect prompt, 11 loading note; 12..15 unused.
  std::array<MyLabel*, 16> l{};
  // The connect screen's note for a hub this user may not open; selectable,
  // so that the command in it can be copied.
  QLabel* access_note = nullptr;
  MyLabel* access_title = nullptr;
  MyTextBox* access_command = nullptr;  // read-only, one line
  MyLabel* access_copy = nullptr;       // copies the command to the clipboard
  MyLabel* access_copy_caption = nullptr;
  // The connect screen's note for a hub that is there but does not answer.
  QLabel* silent_note = nullptr;
  // The header's notice for a hub whose live values stopped.
  MyLabel* stream_note = nullptr;

 private:
  void LayoutHeader();
  QString access_reason_;
  QString opening_;
};
