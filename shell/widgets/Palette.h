// The studio's colours, named by what they paint. Every page, panel and
// question takes its colours from here, so one colour is written once.
#pragma once

#include <QColor>

namespace look {

// ---- Plates ----
inline constexpr QColor kBackdrop{24, 24, 24};             // behind the pages; the names page
inline constexpr QColor kPanelFill{28, 28, 28};            // a page's or a question's fill
inline constexpr QColor kPanelFrame{255, 255, 255, 30};    // a page's light edge
inline constexpr QColor kTitleFill{44, 44, 44};            // the mode box's title bar
inline constexpr QColor kRowFill{54, 54, 54};              // a row or bar on a page, a mode button
inline constexpr QColor kEdge{86, 86, 86};                 // a question's edge, a mode button's border
inline constexpr QColor kDarkButton{40, 40, 40};           // a page's dark button, the drop-down list
inline constexpr QColor kDialogButton{38, 38, 38};         // a question's dark button, the names page's
inline constexpr QColor kTrack{53, 53, 53};                // a progress track, the entry under the pointer
inline constexpr QColor kThumb{69, 69, 69};                // the drop-down's scroll thumb
inline constexpr QColor kChoiceMark{73, 73, 73};           // the colour editor's choice marks
inline constexpr QColor kButtonOff{82, 82, 82};            // the firmware button while it cannot be pressed
inline constexpr QColor kBoxFill{19, 19, 19};              // a text box (the CAN ID)
inline constexpr QColor kBoxEdge{70, 70, 70};
inline constexpr QColor kNameBoxFill{3, 3, 3};             // a name's box on the names page
inline constexpr QColor kNameBoxEdge{45, 45, 45};
inline constexpr QColor kMeterFill{12, 12, 12};            // the shift-light preview's bar
inline constexpr QColor kMeterEdge{60, 60, 60};

// ---- Text ----
inline constexpr QColor kQuestionText{214, 214, 214};      // a question's message
inline constexpr QColor kHeadingText{200, 200, 200};       // the preview's heading
inline constexpr QColor kCaption{183, 183, 183};           // captions and quiet text on a page
inline constexpr QColor kSoftText{169, 169, 169};          // the settings page's captions, a tab not chosen, a dialog's details
inline constexpr QColor kPreviewText{160, 160, 160};       // the preview's captions
inline constexpr QColor kNotPickable{150, 150, 150};       // a hub that cannot be picked
inline constexpr QColor kRestingText{140, 140, 140};       // a MoTeC state at rest
inline constexpr QColor kDim{120, 120, 120};               // what is not seen yet
inline constexpr QColor kTag{105, 105, 105};               // the OUTPUT / INPUT tags
inline constexpr QColor kPlaceholder{96, 96, 96};          // an empty box's hint

// ---- Accents ----
inline constexpr QColor kAmber{255, 187, 40};              // a page's own accent: marks, readouts, the main button
inline constexpr QColor kAmberBright{255, 187, 0};         // a question's safe answer, the chosen entry, a MoTeC state
inline constexpr QColor kFirmwareAmber{255, 184, 0};       // the firmware dialog's button and bar
inline constexpr QColor kWarning{255, 140, 40};            // a warning in words
inline constexpr QColor kAlert{255, 80, 80};               // a stuck input, a MoTeC alert
inline constexpr QColor kAlertSoft{255, 92, 92};           // a profile dialog's failure
inline constexpr QColor kNameLoss{235, 64, 52};            // a name that loses characters
inline constexpr QColor kMotecRed{255, 64, 64};            // the mode box: the MoTeC mode
inline constexpr QColor kGeneralYellow{255, 204, 0};       // the mode box: the general mode

}  // namespace look
