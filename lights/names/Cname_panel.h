// The names page: a label for each of the hub's 28 channels, kept in the hub
// in the PC's ANSI code page and shown after the channel's caption in every
// channel list. The boxes are the working copy until "Done".
#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>
#include <array>

#include "device/CKelvane.h"
#include "lights/rules/AnsiCodec.h"

#include "lights/names/NameStrings.h"
#include "lights/widgets/Paint.h"
#include "shell/widgets/CCommon.h"

class Csetting_panel;
class MyLabel;
class MyTextBox;
class QKeyEvent;
class QMouseEvent;

class Cname_panel : public QObject, public CPanel {
  Q_OBJECT
 public:
  static constexpr int kPause = CKelvane::kIndexedGapMs;  // ms after each SetName

  using CPanel::parent;  // the plate it is built on, not the QObject parent

  // Builds the page, hidden, at (0, 50) on `parent`.
  void Set() override;
  // Box i shows name i of the image; empty boxes lie behind their placeholders.
  void Update();
  // Places what follows the button captions' widths.
  void Layout();

  // The boxes' texts.
  NameTexts Texts() const;
  // Writes every box into its name field of the image.
  void WriteBoxes();
  // After a full read: the boxes from the image, written back (the names
  // are normalised by the round trip; nothing is sent), the lists rebuilt.
  void Load(QStringList& output_str, QStringList& motec_str, QStringList& en_an_str,
            QStringList& en_di_str);
  // "Done", first part: the boxes into the image, the lists rebuilt.
  void Store(QStringList& output_str, QStringList& motec_str, QStringList& en_an_str,
             QStringList& en_di_str);
  // "Done", last part: SetName 0..27 in order, a 10 ms pause after each.
  void SendNames();

  // What storing box i would lose in this PC's code page.
  ansi::NameLoss LossOf(int i) const;
  // Whether box i shows that it would lose characters (red frame, tooltip).
  bool ShowsLoss(int i) const;
  // Says what `name` loses and how it is stored (the tooltip of its box).
  static QString LossText(const ansi::NameLoss& loss, const QString& name, int code_page);
  // The name as the hub will keep it: in the code page, cut to 49 bytes.
  static QString StoredAs(const QString& name, int code_page);
  // Before "Done": when a name would lose characters, asks whether to store
  // the names anyway. True when nothing is lost or the user agreed.
  bool ConfirmLosses();
  // Puts back the name the image holds in every box that would lose
  // characters (ending without anyone to ask: the hub keeps those names).
  void KeepStoredWhereLost();
  // Whether the boxes hold edits not yet stored by "Done".
  bool HasUnsentEdits() const;

  // Handlers.
  void ShowTextbox(MyLabel* sender, QMouseEvent* e);
  void OnGotFocus(MyTextBox* sender);
  void OnLostFocus(MyTextBox* sender);
  void OnKeyPress(MyTextBox* sender, QKeyEvent* e);
  void OnClear(MyLabel* sender, QMouseEvent* e);
  void OnReset(MyLabel* sender, QMouseEvent* e);

  MyLabel* base = nullptr;  // the page, 1200 x 650
  // 0..27 the channels' captions; 28..32 the section headings.
  std::array<MyLabel*, 33> textl{};
  std::array<MyLabel*, kNameCount> basel{};    // frames
  std::array<MyLabel*, kNameCount> noticel{};  // placeholders
  std::array<MyTextBox*, kNameCount> textbox{};
  // 0..2 the button plates "Clear Configuration", "Restore to Previous
  // Settings", "Done"; 3..5 their captions.
  std::array<MyLabel*, 6> buttonl{};

 private:
  friend void WireNamesPage(Cname_panel& names, Csetting_panel& page);
  void Front(int i);  // the box or the placeholder in front, as the box's text says
  void ShowLoss(int i);
  void Remember();  // the boxes as loaded or stored, for HasUnsentEdits

  DrawnShape frame_, lossy_frame_;
  std::array<bool, kNameCount> lossy_{};
  NameTexts stored_;

  Csetting_panel* page_ = nullptr;  // set once by WireNamesPage
};
