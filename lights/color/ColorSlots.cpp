/*
 * Keeps the favourite colours in memory and carries them to and from a small fixed-size file.
 * SlotsToBytes and SlotsFromBytes convert between the array and the file layout, BlockFile moves
 * the bytes, and LoadColorSlots and SaveColorSlots join the two around the shared slot_data.
 * MigrateColorSlots has to run before the load if an older file is to be picked up, because the
 * load looks at one path. FillSlot and EmptySlot change a slot in memory, so the change outlives
 * the program only after SaveColorSlots.
 */
#include "lights/color/ColorSlots.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

#include "device/RegularFile.h"
#include "lights/rules/ColorModel.h"
#include "shell/widgets/Resources.h"

SlotArray slot_data = BuiltInSlots();
int color_id = 0;

SlotArray BuiltInSlots() {
  SlotArray all{};
  for (int i = 1; i < kSlotCount; ++i) all[static_cast<std::size_t>(i)].empty = 1;
  return all;
}

namespace {

// Bytes are split by shifting, so the layout does not depend on the host's byte order. A corner of
// -10 arrives as 0xFFF6 and is stored as F6 FF; GetU16 and the cast to int16_t in Decode turn it
// back into -10.
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The offsets here and in Decode must stay in step with each other and add up to the ten bytes of
// a slot: a change to one side alone makes existing files read wrongly.
void Encode(const Sslot& s, uint8_t* p) {
  p[0] = s.empty;
  PutU16(p + 1, s.H);
  p[3] = s.S;
  p[4] = s.V;
  p[5] = s.spare;
  PutU16(p + 6, static_cast<uint16_t>(s.top));
  PutU16(p + 8, static_cast<uint16_t>(s.left));
}

Sslot Decode(const uint8_t* p) {
  Sslot s{};
  s.empty = p[0];
  s.H = GetU16(p + 1);
  s.S = p[3];
  s.V = p[4];
  s.spare = p[5];
  s.top = static_cast<int16_t>(GetU16(p + 6));
  s.left = static_cast<int16_t>(GetU16(p + 8));
  return s;
}

void DefaultReporter(const QString& message) {
  // Non-modal: the user keeps working; the slots stay as the editors show them.
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Colour slots"), message,
                              QMessageBox::Ok);
  box->setObjectName(QStringLiteral("color_slots_error"));
  // show() returns at once and nothing here keeps the pointer, so the box has to delete itself
  // when it is closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

SlotFileErrorReporter reporter = &DefaultReporter;

}  // namespace

std::array<uint8_t, kSlotFileSize> SlotsToBytes(const SlotArray& all) {
  std::array<uint8_t, kSlotFileSize> bytes{};
  for (std::size_t i = 0; i < all.size(); ++i) Encode(all[i], bytes.data() + sizeof(Sslot) * i);
  return bytes;
}

// With length 25, slots 0 and 1 are replaced whole and slot 2 takes only its first five bytes
// (empty, H, S, V); its spare byte and corner, and slots 3 to 13, stay as they were.
void SlotsFromBytes(SlotArray& all, const uint8_t* bytes, std::size_t length) {
  length = std::min(length, kSlotFileSize);
  // Lay the bytes over the current encoding so a partly covered slot keeps
  // the bytes the file does not reach.
  std::array<uint8_t, kSlotFileSize> merged = SlotsToBytes(all);
  std::memcpy(merged.data(), bytes, length);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = Decode(merged.data() + sizeof(Sslot) * i);
}

QString ColorSlotsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/color_slots");
}

// Depends on the working directory at the moment of the call, so a changed directory gives another
// path.
QString LegacyColorSlotsPath() { return QDir::current().filePath(QStringLiteral("files/color_slots")); }

bool MigrateColorSlots(const QString& to, const QString& from) {
  // An existing target wins, even an empty or damaged one, so a copy never replaces slots that
  // were saved since.
  if (QFileInfo::exists(to) || !QFileInfo(from).isFile()) return false;
  std::array<uint8_t, kSlotFileSize> bytes{};
  QString why;
  const long long got = BlockFile(from, bytes.data(), bytes.size(), true, &why);
  // An old file that is empty or cannot be read is passed over without a message.
  if (got <= 0) return false;
  // Only the bytes that were read are written: a short old file stays short, and a longer one is
  // cut to 140 bytes.
  if (BlockFile(to, bytes.data(), static_cast<std::size_t>(got), false, &why) != got) {
    std::fprintf(stderr, "kelvane: the favourite colours in %s could not be copied to %s: %s\n",
                 qPrintable(QDir::toNativeSeparators(from)), qPrintable(QDir::toNativeSeparators(to)),
                 qPrintable(why));
    return false;
  }
  std::fprintf(stderr, "kelvane: copied the favourite colours from %s to %s, where they are kept from now on\n",
               qPrintable(QDir::toNativeSeparators(from)), qPrintable(QDir::toNativeSeparators(to)));
  return true;
}

// One function serves both directions, and head is the target or the source depending on read. The
// failure value differs: 0 for a read, -1 for a write.
long long BlockFile(const QString& path, void* head, std::size_t length, bool read, QString* error) {
  const auto fail = [&](const QString& why) -> long long {
    if (error) *error = why;
    return read ? 0 : -1;
  };
  if (read) {
    // Only a plain file is read, and it is opened so that a pipe or a
    // device in its place cannot keep the studio waiting.
    const FileContents file = ReadRegularFile(resources::FilePathText(path), length);
    switch (file.status) {
      case FileStatus::kMissing:
        // The empty reason is how LoadColorSlots tells a missing file, which is normal, from one
        // that should be reported.
        return fail({});
      case FileStatus::kNotRegular:
        return fail(QStringLiteral("%1 is not a plain file.").arg(QDir::toNativeSeparators(path)));
      case FileStatus::kUnreadable:
        return fail(QString::fromLocal8Bit(file.error.c_str()));
      case FileStatus::kRead:
        break;
    }
    const std::size_t got = std::min(file.bytes.size(), length);
    if (got > 0) std::memcpy(head, file.bytes.data(), got);  // an empty file has no data() to copy
    return static_cast<long long>(got);
  }

  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath()))
    return fail(QStringLiteral("The folder %1 cannot be created.").arg(info.absolutePath()));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  const qint64 put = file.write(static_cast<const char*>(head), static_cast<qint64>(length));
  // flush() pushes buffered bytes out now, so that a full disk, for example, shows up before the
  // old file is replaced.
  if (put != static_cast<qint64>(length) || !file.flush()) {
    // The reason is taken first because cancelWriting() puts an error text of its own in its
    // place.
    const QString why = file.errorString();
    file.cancelWriting();
    return fail(why.isEmpty() ? QStringLiteral("The file could not be written whole.") : why);
  }
  // Until commit() the target is untouched; leaving earlier makes QSaveFile drop its temporary
  // file.
  if (!file.commit()) return fail(file.errorString());
  return put;
}

std::size_t LoadColorSlots(const QString& path) {
  std::array<uint8_t, kSlotFileSize> bytes{};
  QString why;
  const long long got = BlockFile(path, bytes.data(), bytes.size(), true, &why);
  // A missing file is the first start; one that is there but cannot be
  // read is said once, and the built-in slots are used.
  static QString reported;
  // An empty file also gives 0 but leaves why empty, so it raises no message. Only the last
  // reported path is remembered, which keeps repeated loads of the same file from showing the box
  // again.
  if (got <= 0 && !why.isEmpty() && reported != path) {
    reported = path;
    ShowSlotFileError(QStringLiteral("The colour slots could not be read from %1: %2\n\n"
                                     "The studio starts with its built-in slots.")
                          .arg(QDir::toNativeSeparators(path), why));
  }
  // The bytes are laid over whatever slot_data holds now. It is not reset to the built-in slots
  // first, which matters for a short file or a second load.
  if (got > 0) SlotsFromBytes(slot_data, bytes.data(), static_cast<std::size_t>(got));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool SaveColorSlots(const QString& path) {
  std::array<uint8_t, kSlotFileSize> bytes = SlotsToBytes(slot_data);
  QString why;
  // Anything but the full size counts as a failure, the -1 of a failed write included.
  if (BlockFile(path, bytes.data(), bytes.size(), false, &why) == static_cast<long long>(bytes.size()))
    return true;
  ShowSlotFileError(QStringLiteral("The colour slots could not be saved to %1: %2\n\n"
                                   "The slots stay as shown until the studio closes; the file "
                                   "keeps its previous contents.")
                        .arg(QDir::toNativeSeparators(path), why));
  return false;
}

// Passing null restores the message box, so ShowSlotFileError can call the pointer without a test.
void SetSlotFileErrorReporter(SlotFileErrorReporter r) { reporter = r ? r : &DefaultReporter; }

void ShowSlotFileError(const QString& message) { reporter(message); }

AddOutcome FillSlot(Sslot& slot, bool right_button, const SlotColor& color) {
  if (right_button) return AddOutcome::kIgnored;
  // Only 0 means filled; any other value read from a file is treated as empty and may be filled.
  if (slot.empty == 0) return AddOutcome::kSelectedFilled;
  // The colour goes through the same ToStored conversion as the colours written for the LEDs, so
  // slot and image hold it in the same form. The spare byte is left alone.
  const SLedData stored = ToStored(color.H, color.S, color.V);
  slot.empty = 0;
  slot.H = stored.H;
  slot.S = stored.S;
  slot.V = stored.V;
  if (color.has_cursor) {
    slot.top = static_cast<int16_t>(color.top);
    slot.left = static_cast<int16_t>(color.left);
  }
  return AddOutcome::kFilled;
}

void EmptySlot(Sslot& slot) { slot.empty = 1; }

SlotCorner SlotCursor(const Sslot& slot) {
  // A press on the palette puts the corner at the pointer - (10, 10): -10..161.
  constexpr int lo = -kPaletteGrab;
  constexpr int hi = kPaletteSize - 1 - kPaletteGrab;
  // A stored left of 200 comes back as 161 and -300 as -10, while 0 or 75 pass unchanged. The slot
  // itself is not corrected.
  return {std::clamp<int>(slot.left, lo, hi), std::clamp<int>(slot.top, lo, hi)};
}
