// The studio's colours, named by what they paint. Every page, panel and
// question takes its colours from here, so one colour is written once.
#pragma once

#include <QColor>
#include <QString>

namespace look {

// ---- Pages and panels ----
inline constexpr QColor kBackdrop{24, 24, 24};              // behind the pages; the names page
inline constexpr QColor kPanelFill{28, 28, 28};             // a page's, a panel's or a question's fill
inline constexpr QColor kPanelFrame{255, 255, 255, 30};     // a page's or a panel's light edge
inline constexpr QColor kTitleFill{44, 44, 44};             // the mode box's title bar
inline constexpr QColor kRowFill{54, 54, 54};               // a row or bar on a page, a mode button
inline constexpr QColor kEdge{86, 86, 86};                  // a question's edge, a mode button's border

// ---- Dialogs, lists, buttons ----
inline constexpr QColor kLightEdge{255, 255, 255, 46};      // a button's, a dialog's or a list's light edge
inline constexpr QColor kDialogTop{34, 34, 34};             // a dialog's or the hub list's fill, top ...
inline constexpr QColor kDialogBottom{26, 26, 26};          // ... to bottom
// A dark button: look::Button, a question's, the names page's.
inline constexpr QColor kButtonFill{38, 38, 38};
inline constexpr QColor kDarkButton{40, 40, 40};            // the RPM page's dark buttons, the drop-down list
inline constexpr QColor kButtonOff{82, 82, 82};             // the firmware button while it cannot be pressed
inline constexpr QColor kTrack{53, 53, 53};                 // a progress track, the entry under the pointer
inline constexpr QColor kThumb{69, 69, 69};                 // the drop-down's scroll thumb
inline constexpr QColor kCheckFill{30, 30, 30};             // a check box not ticked
inline constexpr QColor kChoiceMark{73, 73, 73};            // the colour editor's choice marks
inline constexpr QColor kSliderTip{66, 66, 66};             // the value shown above a slider
inline constexpr QColor kTooltipFill{40, 40, 40};
inline constexpr QColor kMenuFill{44, 44, 44};               // a colour slot's menu: its entry ...
inline constexpr QColor kMenuEdge{64, 64, 64};
inline constexpr QColor kMenuLit{70, 70, 70};               // ... and the entry under the pointer

// ---- Boxes, lamps, the preview ----
inline constexpr QColor kBoxFill{19, 19, 19};               // a text box; an RPM lamp's frame
inline constexpr QColor kBoxEdge{45, 45, 45};               // their edge (RPM steps and lamps, a name's box)
inline constexpr QColor kNameBoxFill{3, 3, 3};              // a name's box on the names page
inline constexpr QColor kCanIdBoxEdge{70, 70, 70};          // the CAN ID box's edge
inline constexpr QColor kChosenLampEdge{150, 150, 150};     // the frame of an RPM lamp being chosen
inline constexpr QColor kLampOff{44, 44, 44};               // a status board's lamp, off ...
inline constexpr QColor kLampOffEdge{105, 105, 105};
inline constexpr QColor kLampOn{255, 168, 0};               // ... and lit
inline constexpr QColor kMeterFill{12, 12, 12};             // the shift-light preview's bar
inline constexpr QColor kMeterEdge{60, 60, 60};

// ---- Text ----
// A question's message, the open profile's name, the hub list's arrow.
inline constexpr QColor kBrightText{214, 214, 214};
inline constexpr QColor kReadout{230, 230, 230};            // the CAN ID in hex
inline constexpr QColor kPanelHeading{255, 255, 255, 200};  // a heading on the lock panel
inline constexpr QColor kPanelTitle{255, 255, 255, 79};     // an input panel's title
inline constexpr QColor kHeadingText{200, 200, 200};        // the RPM page's and the preview's headings
inline constexpr QColor kSmallPrint{190, 190, 190};         // the firmware dialog's releases and backup line
inline constexpr QColor kCaption{183, 183, 183};            // captions and quiet text on a page
// Captions of the settings page and the input panels, a tab not chosen, a dialog's details.
inline constexpr QColor kSoftText{169, 169, 169};
inline constexpr QColor kPreviewText{160, 160, 160};        // the preview's captions
inline constexpr QColor kNotPickable{150, 150, 150};        // a hub that cannot be picked
inline constexpr QColor kRestingText{140, 140, 140};        // a MoTeC state at rest, a check box's edge, a note
inline constexpr QColor kDim{120, 120, 120};                // what is not seen yet
inline constexpr QColor kTag{105, 105, 105};                // the OUTPUT / INPUT tags
inline constexpr QColor kPlaceholder{96, 96, 96};           // an empty box's hint

// ---- Accents ----
inline constexpr QColor kAmber{255, 187, 40};               // a page's own accent: marks, readouts, main button
// A question's safe answer, the chosen entry, a MoTeC state, the keyboard focus.
inline constexpr QColor kAmberBright{255, 187, 0};
inline constexpr QColor kFirmwareAmber{255, 184, 0};        // the firmware dialog's button and bar
inline constexpr QColor kWarning{255, 140, 40};             // a warning in words
inline constexpr QColor kNotice{240, 190, 60};              // a note on the connect screen
inline constexpr QColor kAlert{255, 80, 80};                // a stuck input, a MoTeC alert
inline constexpr QColor kAlertSoft{255, 92, 92};            // a profile dialog's failure
inline constexpr QColor kNameLoss{235, 64, 52};             // a name that loses characters
inline constexpr QColor kMotecRed{255, 64, 64};             // the mode box: the MoTeC mode
inline constexpr QColor kGeneralYellow{255, 204, 0};        // the mode box: the general mode

// A colour as a style sheet writes it: "rgb(r, g, b)".
inline QString Css(const QColor& c) {
  return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

}  // namespace look
