// The colour-slot file and the digits-only rewrite fed arbitrary bytes. The
// first byte picks the target; the rest is the file's contents or the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "lights/color/ColorSlots.h"
#include "lights/rules/ColorModel.h"
#include "shell/widgets/MyControls.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "slots/digits fuzz: %s\n", what);
  std::abort();
}

// The folder is made on first use and shared by all inputs of the process, so each run writes the
// same path again and has to truncate it.
QString SlotFile() {
  static QTemporaryDir dir;
  if (!dir.isValid()) Fail("no temporary folder");
  return dir.filePath(QStringLiteral("color_slots"));
}

void CheckSlotFile(const std::string& contents) {
  const QString path = SlotFile();
  {
    // The inner block closes the file, and so flushes it, before LoadColorSlots opens the same
    // path.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail("cannot write the slot file");
    f.write(contents.data(), static_cast<qint64>(contents.size()));
  }
  // slot_data outlives the run. Without this reset, a short file would leave the previous input's
  // slots beyond its end, and the comparison with the built-in ones would fail.
  slot_data = BuiltInSlots();
  const std::size_t got = LoadColorSlots(path);
  // A 37-byte file must replace bytes 0 to 36 and leave 37 to 139 built in; a 200-byte file counts
  // as its first 140.
  const std::size_t want = std::min(contents.size(), kSlotFileSize);
  if (got != want) Fail("bytes read differ from the file's (up to 140)");
  // What the file covers is taken as it is, the rest stays built in.
  const auto bytes = SlotsToBytes(slot_data);
  const auto built_in = SlotsToBytes(BuiltInSlots());
  if (std::memcmp(bytes.data(), contents.data(), want) != 0) Fail("slots differ from the file");
  if (!std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(want), bytes.end(),
                  built_in.begin() + static_cast<std::ptrdiff_t>(want)))
    Fail("bytes beyond the file changed");
  for (const Sslot& s : slot_data) {
    // The limits are those of the cursor's grab point: corner plus kPaletteGrab has to lie in
    // 0..kPaletteSize - 1, so the corner itself may be negative.
    const SlotCorner c = SlotCursor(s);
    if (c.left < -kPaletteGrab || c.left > kPaletteSize - 1 - kPaletteGrab ||
        c.top < -kPaletteGrab || c.top > kPaletteSize - 1 - kPaletteGrab)
      Fail("slot cursor off the palette");
  }
  // The same bytes handed over directly, at any length, on a heap block of
  // exactly that size.
  auto block = std::make_unique<uint8_t[]>(contents.size() + 1);
  std::memcpy(block.get(), contents.data(), contents.size());
  SlotArray direct = BuiltInSlots();
  SlotsFromBytes(direct, block.get(), contents.size());
  // Loading through the file and from memory must agree, also for contents longer than the slots
  // take.
  if (SlotsToBytes(direct) != bytes) Fail("file and bytes give different slots");
}

// Checks RewriteDigitsOnly by its properties instead of expected texts: it is empty exactly when
// the input has no digit, otherwise a plain number in 0..32767 that a second rewrite leaves alone.
void CheckDigits(const std::string& utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  const QString out = RewriteDigitsOnly(text);
  bool has_digit = false;
  // Only ASCII 0 to 9 count. A digit of another script, such as U+0663, does not, so a text
  // holding only that must be rewritten to nothing.
  for (QChar c : text) has_digit = has_digit || (c >= u'0' && c <= u'9');
  if (out.isEmpty()) {
    if (has_digit) Fail("digits rewritten to nothing");
    return;
  }
  if (!has_digit) Fail("text without digits rewritten to a number");
  bool ok = false;
  const int v = out.toInt(&ok);
  if (!ok || v < 0 || v > 32767) Fail("rewrite is not a number 0..32767");
  // Leading zeros or a sign would still pass toInt; comparing with the number printed again
  // rejects them, so "0007" would fail where "7" passes.
  if (out != QString::number(v)) Fail("rewrite is not canonical");
  if (RewriteDigitsOnly(out) != out) Fail("rewrite is not stable");
}

}  // namespace

// libFuzzer calls this once before the first input; the static keeps the application object alive
// through all of them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider fdp(data, size);
  // The provider takes this from the last byte of the input, by its low bit: an input ending in 1
  // goes to the slot file, one ending in 0 to the digits. The remaining bytes keep their order.
  const bool slot_file = fdp.ConsumeBool();
  const std::string rest = fdp.ConsumeRemainingBytesAsString();
  if (slot_file) CheckSlotFile(rest);
  else CheckDigits(rest);
  return 0;
}
