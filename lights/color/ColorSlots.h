// The 14 colour slots: the user's favourite colours, shared by every colour
// editor and kept in the file color_slots of the user's data folder (140
// bytes, slot 0 first).
// Data, file I/O and the rules of filling, emptying and applying a slot; no
// widgets here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <QString>

#pragma pack(push, 1)
// One slot as the file stores it, little-endian.
struct Sslot {
  uint8_t empty;   // 1 = empty, 0 = holds a colour
  uint16_t H;      // hue 0..360
  uint8_t S;       // saturation 0..100
  uint8_t V;       // value as it was when the colour was stored
  uint8_t spare;   // never written by the studio; kept as read
  int16_t top;     // cursor corner on the wheel, pixels
  int16_t left;
};
#pragma pack(pop)
static_assert(sizeof(Sslot) == 10);

inline constexpr int kSlotCount = 14;
inline constexpr std::size_t kSlotFileSize = kSlotCount * sizeof(Sslot);  // 140
static_assert(kSlotFileSize == 140);

using SlotArray = std::array<Sslot, kSlotCount>;

// The slots of the program, and the selected one (0..13).
extern SlotArray slot_data;
extern int color_id;

// Built-in contents before the file is read: slot 0 holds black (every byte
// 0), slots 1..13 are empty.
SlotArray BuiltInSlots();

// The file's bytes, slot 0 first, little-endian whatever the host.
std::array<uint8_t, kSlotFileSize> SlotsToBytes(const SlotArray& all);
// Overlays the first `length` bytes (at most 140) on `all`: a short file
// changes only what it covers, bytes are taken as they are.
void SlotsFromBytes(SlotArray& all, const uint8_t* bytes, std::size_t length);

// color_slots in the user's data folder (QStandardPaths::AppDataLocation,
// e.g. ~/.local/share/kelvane/color_slots).
QString ColorSlotsPath();
// Where earlier studios kept it: files/color_slots in the working directory.
QString LegacyColorSlotsPath();
// When `to` does not exist and `from` is a file, copies `from`'s bytes (the
// same format) to `to` and says so on standard error. True when it copied.
bool MigrateColorSlots(const QString& to = ColorSlotsPath(), const QString& from = LegacyColorSlotsPath());

// Whole-block file transfer. Reading copies at most `length` bytes and returns
// how many it got (0 when the path is not a plain file or cannot be opened).
// Writing replaces the file in one step: the bytes go to a temporary file
// beside it, which is flushed and renamed over the old one, so a failure leaves
// the old file whole. The folder is created when missing. Returns the bytes transferred, -1 when a write fails;
// `error` then says why.
long long BlockFile(const QString& path, void* head, std::size_t length, bool read,
                    QString* error = nullptr);

// Reads the file into slot_data (start-up). Returns the bytes read.
std::size_t LoadColorSlots(const QString& path = ColorSlotsPath());
// Writes slot_data to the file. On failure the user is told (see
// SetSlotFileErrorReporter) and false is returned; slot_data stays as it is.
bool SaveColorSlots(const QString& path = ColorSlotsPath());

// How a failed write reaches the user. The default shows a non-modal message
// box (object name "color_slots_error"); tests may put their own.
using SlotFileErrorReporter = void (*)(const QString& message);
void SetSlotFileErrorReporter(SlotFileErrorReporter reporter);
void ShowSlotFileError(const QString& message);

// Filling a slot from the colour being edited. A right-button release does
// nothing; a filled slot is only selected (never overwritten).
enum class AddOutcome { kIgnored, kSelectedFilled, kFilled };
struct SlotColor {
  double H = 0, S = 0, V = 0;
  // The editor's cursor corner; absent when no colour editor is current, and
  // the slot keeps its old position.
  bool has_cursor = false;
  int left = 0, top = 0;
};
AddOutcome FillSlot(Sslot& slot, bool right_button, const SlotColor& color);
// Emptying a slot keeps its other nine bytes.
void EmptySlot(Sslot& slot);

// The cursor corner a slot puts the cursor at. Positions a filled wheel can
// produce are kept exactly; anything else (a damaged file) is pulled into the
// range a press on the palette can give, so the cursor stays on the wheel.
struct SlotCorner {
  int left = 0, top = 0;
};
SlotCorner SlotCursor(const Sslot& slot);
