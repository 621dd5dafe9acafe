// The colour-slot file: its 140-byte layout, the round trip, short and
// damaged files, and writes that fail without harming the old file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <future>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lights/color/ColorSlots.h"

namespace {

// Checks how the colour slots are turned into bytes, saved, loaded, filled, emptied and copied
// over from an older place. The fixture works in a temporary folder, sets the global slot_data
// back to the built-in slots and sends file errors to Capture, which collects them in Messages. A
// test then compares three things: the bytes on disk, the slots in memory and the messages.
// Failures are brought about for real, with a file-size limit, a locked folder, a pipe or a plain
// file in the way. Migration speaks on standard error instead, so its tests capture that.
std::vector<std::string> Messages;
// The reporter is a plain function with no state of its own, so the list it fills is at namespace
// scope and SetUp empties it before each test.
void Capture(const QString& m) { Messages.push_back(m.toStdString()); }

class ColorSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The files folder is not made here. SaveColorSlots has to make it, and WriteRaw makes it for
    // itself.
    path = dir.filePath(QStringLiteral("files/color_slots"));
    slot_data = BuiltInSlots();
    Messages.clear();
    SetSlotFileErrorReporter(&Capture);
  }
  void TearDown() override { SetSlotFileErrorReporter(nullptr); }

  // A failed ASSERT here leaves only this helper. The test is marked as failed but its body goes
  // on.
  void WriteRaw(const QByteArray& bytes) {
    QDir().mkpath(dir.filePath(QStringLiteral("files")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  // Gives an empty array when the file cannot be opened, so a missing file and an empty one look
  // the same to the caller.
  QByteArray ReadRaw() const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The values stand in the order empty, H, S, V, spare, top, left. They include both ends of the
  // cursor range, -10 and 161, a hue that needs two different bytes, and a spare byte that is not
  // zero.
  static SlotArray Sample() {
    SlotArray s = BuiltInSlots();
    s[0] = {0, 359, 100, 100, 0xEE, -10, 161};
    s[6] = {0, 0x1234, 55, 0, 3, 150, 0};
    s[13] = {0, 360, 1, 100, 0, 75, 75};
    return s;
  }

  QTemporaryDir dir;
  QString path;
};

TEST_F(ColorSlotsTest, BuiltInContents) {
  const SlotArray s = BuiltInSlots();
  const auto bytes = SlotsToBytes(s);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], 0) << i;  // slot 0: black
  // The other slots start with their empty flag set and all else zero, while slot 0 counts as
  // filled because its flag is 0.
  for (int n = 1; n < kSlotCount; ++n) {
    EXPECT_EQ(bytes[10 * n], 1) << n;
    for (int i = 1; i < 10; ++i) EXPECT_EQ(bytes[10 * n + i], 0) << n;
  }
  // No file: the built-in slots stay.
  EXPECT_EQ(LoadColorSlots(path), 0u);
  EXPECT_EQ(SlotsToBytes(slot_data), bytes);
}

TEST_F(ColorSlotsTest, FileRoundTripKeepsEveryByteInPlace) {
  slot_data = Sample();
  ASSERT_TRUE(SaveColorSlots(path));
  const QByteArray raw = ReadRaw();
  // 14 slots of 10 bytes each.
  ASSERT_EQ(raw.size(), 140);
  // Slot 0 first, little-endian: H 359 = 0x0167, top -10, left 161.
  const QByteArray slot0("\x00\x67\x01\x64\x64\xEE\xF6\xFF\xA1\x00", 10);
  // The expected bytes are built with an explicit length because the first one is zero and would
  // end a C string. Top -10 is stored as F6 FF, the low byte of its two's complement first.
  EXPECT_EQ(raw.left(10), slot0);
  // Slot 6 starts at byte 60 with its empty flag, so its hue 0x1234 is in bytes 61 and 62, low
  // byte first. It is no real hue, yet it must come through unchanged.
  EXPECT_EQ(static_cast<uint8_t>(raw[61]), 0x34);
  EXPECT_EQ(static_cast<uint8_t>(raw[62]), 0x12);

  slot_data = BuiltInSlots();
  // The result is the number of bytes taken from the file.
  EXPECT_EQ(LoadColorSlots(path), 140u);
  EXPECT_EQ(SlotsToBytes(slot_data), SlotsToBytes(Sample()));
  // The next run writes what it read, unchanged.
  ASSERT_TRUE(SaveColorSlots(path));
  EXPECT_EQ(ReadRaw(), raw);
  EXPECT_TRUE(Messages.empty());
}

struct ShortCase {
  const char* name;
  int length;
};
// GoogleTest finds this function by its name and uses it to print the parameter in its messages.
void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from Test, so the parameter comes in through WithParamInterface and
// not through TestWithParam, which would bring in a second Test base.
class ShortFileTest : public ColorSlotsTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortFileTest, ReadsAsFarAsItGoes) {
  const int n = GetParam().length;
  QByteArray garbage(n, '\0');
  // A fixed pattern that varies from byte to byte: 0xA7 at 0, then 0xA7 ^ 37 = 0x82 at 1. The cast
  // keeps the low eight bits.
  for (int i = 0; i < n; ++i) garbage[i] = static_cast<char>(0xA7 ^ (i * 37));
  WriteRaw(garbage);

  // A longer file counts only up to the 140 bytes used, so 300 gives 140 and 15 gives 15.
  EXPECT_EQ(LoadColorSlots(path), static_cast<std::size_t>(std::min(n, 140)));
  const auto got = SlotsToBytes(slot_data);
  const auto builtin = SlotsToBytes(BuiltInSlots());
  // The file replaces the built-in slots byte by byte, not slot by slot. With 15 bytes, slot 0 and
  // the first half of slot 1 come from the file and the rest stays built-in.
  for (int i = 0; i < 140; ++i)
    EXPECT_EQ(got[i], i < n ? static_cast<uint8_t>(garbage[i]) : builtin[i]) << "byte " << i;

  // Whatever the bytes, a slot's cursor stays where a press on the wheel can put it.
  for (const Sslot& s : slot_data) {
    // The slot itself keeps the position read from the file, as the byte comparison above shows;
    // SlotCursor limits it when it is asked for.
    const SlotCorner c = SlotCursor(s);
    EXPECT_GE(c.left, -10);
    EXPECT_LE(c.left, 161);
    EXPECT_GE(c.top, -10);
    EXPECT_LE(c.top, 161);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortFileTest,
                         ::testing::Values(ShortCase{"Empty", 0}, ShortCase{"HalfASlot", 5},
                                           ShortCase{"OneAndAHalf", 15}, ShortCase{"OneShort", 139},
                                           ShortCase{"TooLong", 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColorSlotsTest, SlotCursorKeepsEveryPlaceTheWheelGives) {
  for (int v : {-10, 0, 21, 150, 161}) {
    Sslot s{0, 0, 0, 0, 0, static_cast<int16_t>(v), static_cast<int16_t>(v)};
    EXPECT_EQ(SlotCursor(s).left, v);
    EXPECT_EQ(SlotCursor(s).top, v);
  }
  // The two ends of the 16-bit range: top -32768 comes out as -10 and left 32767 as 161.
  Sslot wild{0, 0, 0, 0, 0, -32768, 32767};
  EXPECT_EQ(SlotCursor(wild).top, -10);
  EXPECT_EQ(SlotCursor(wild).left, 161);
}

TEST_F(ColorSlotsTest, FillAndEmptyRules) {
  Sslot s{1, 9, 9, 9, 0x42, 1, 2};
  SlotColor c;
  c.H = 359.99;
  c.S = 100.5;
  c.V = 37.2;
  // With true as the second argument the slot is left as it was, still empty.
  EXPECT_EQ(FillSlot(s, true, c), AddOutcome::kIgnored);
  EXPECT_EQ(s.empty, 1);
  // No editor current: the position stays.
  EXPECT_EQ(FillSlot(s, false, c), AddOutcome::kFilled);
  // Fractions are cut off, not rounded: 359.99 gives 359 and not 360, and 100.5 gives 100.
  EXPECT_EQ(int{s.H}, 359);
  EXPECT_EQ(s.S, 100);
  EXPECT_EQ(s.V, 37);
  EXPECT_EQ(int{s.top}, 1);
  EXPECT_EQ(int{s.left}, 2);
  EXPECT_EQ(s.spare, 0x42);
  c.H = 1;
  // A slot that is already filled is not overwritten: the hue stays 359 although the colour now
  // has 1.
  EXPECT_EQ(FillSlot(s, false, c), AddOutcome::kSelectedFilled);
  EXPECT_EQ(int{s.H}, 359);
  // Emptying sets the flag and leaves the old hue in place.
  EmptySlot(s);
  EXPECT_EQ(s.empty, 1);
  EXPECT_EQ(int{s.H}, 359);
}

// A write that breaks off half-way: the file-size limit stops it after 100 bytes.
TEST_F(ColorSlotsTest, AWriteCutShortLeavesTheOldFileWhole) {
  slot_data = Sample();
  ASSERT_TRUE(SaveColorSlots(path));
  const QByteArray old = ReadRaw();

  slot_data[3] = {0, 1, 2, 3, 4, 5, 6};
  const SlotArray in_memory = slot_data;
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error that SaveColorSlots can handle.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, below the 140 bytes of a file, so the process may raise it
  // again afterwards.
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = SaveColorSlots(path);
  // The limit holds for the whole process, so it is lifted before the checks, whose own output may
  // go to a file.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(ok);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(ReadRaw(), old);
  // The failed save must not undo the change in memory.
  EXPECT_EQ(SlotsToBytes(slot_data), SlotsToBytes(in_memory));
  // Nothing is left beside it.
  EXPECT_EQ(QDir(dir.filePath("files")).entryList(QDir::Files), QStringList{"color_slots"});
}

// A folder the studio may not write to. Root writes anywhere, so the folder
// is made immutable as well where the file system allows it.
class Unwritable {
 public:
  // Takes away the write permission and, for root, adds the immutable flag. The descriptor stays
  // open because the destructor needs it to take the flag off again.
  explicit Unwritable(const QString& folder) : folder_(folder.toStdString()) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (geteuid() == 0) {
      fd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
        // Added to the flags just read, so that the folder's other flags are kept.
        flags |= FS_IMMUTABLE_FL;
        immutable_ = ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
      }
    }
  }
  ~Unwritable() {
    // The immutable flag has to go first, since permissions cannot be changed while it is set.
    if (immutable_) {
      int flags = 0;
      ioctl(fd_, FS_IOC_GETFLAGS, &flags);
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) close(fd_);
    QFile::setPermissions(QString::fromStdString(folder_),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  // Tells whether the lock took hold, so that a test can skip where neither way has an effect.
  bool works() const { return access((folder_ + "/.").c_str(), W_OK) != 0 || immutable_; }

 private:
  std::string folder_;
  int fd_ = -1;
  bool immutable_ = false;
};

TEST_F(ColorSlotsTest, AReadOnlyFolderIsReportedAndTheOldFileStays) {
  slot_data = Sample();
  ASSERT_TRUE(SaveColorSlots(path));
  const QByteArray old = ReadRaw();
  slot_data[9] = {0, 200, 50, 100, 0, 20, 30};

  // Starts as true so that the check below passes only if the save really returned false.
  bool ok = true;
  {
    // The inner block ends the lock before the checks and before the temporary folder is deleted,
    // which would fail on an immutable folder. A skip leaves the block too, so the lock is undone
    // then as well.
    Unwritable lock(dir.filePath(QStringLiteral("files")));
    if (!lock.works()) GTEST_SKIP() << "this file system lets the folder be written";
    ok = SaveColorSlots(path);
  }
  EXPECT_FALSE(ok);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("color_slots"), std::string::npos);
  EXPECT_EQ(ReadRaw(), old);
  EXPECT_EQ(int{slot_data[9].H}, 200);  // memory keeps what the editors show
}

// Something other than a plain file where the slots are kept is not read:
// a pipe nobody writes to must not hold the start-up forever. It is said
// once, without a modal box, and the built-in slots are used.
TEST_F(ColorSlotsTest, AFirstStartWithNoFileReportsNothing) {
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(LoadColorSlots(path), 0u);
  EXPECT_EQ(SlotsToBytes(slot_data), SlotsToBytes(BuiltInSlots()));
  // A missing file is the normal first start and is not reported. front() is evaluated only when
  // the check fails, so it is not called on an empty list.
  EXPECT_TRUE(Messages.empty()) << Messages.front();
}

TEST_F(ColorSlotsTest, APipeOrFolderInPlaceOfTheFileIsNoFile) {
  QDir().mkpath(dir.filePath(QStringLiteral("files")));
  ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  // Opening a pipe for reading can block until someone opens it for writing, so the load runs on
  // its own thread and the test waits at most five seconds. The future's destructor waits for that
  // thread too, which is why the failure path has to release it.
  auto read = std::async(std::launch::async, [this] { return LoadColorSlots(path); });
  if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    // Let the blocked open through so the test ends.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    if (fd >= 0) ::close(fd);
    FAIL() << "reading the slots waited on a pipe";
  }
  EXPECT_EQ(read.get(), 0u);
  EXPECT_EQ(SlotsToBytes(slot_data), SlotsToBytes(BuiltInSlots()));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("color_slots"), std::string::npos);
  EXPECT_EQ(LoadColorSlots(path), 0u);
  EXPECT_EQ(Messages.size(), 1u) << "reported once";

  ASSERT_TRUE(QFile::remove(path));
  // Now a folder stands at the very path of the file.
  ASSERT_TRUE(QDir().mkpath(path));
  EXPECT_EQ(LoadColorSlots(path), 0u);
  EXPECT_EQ(SlotsToBytes(slot_data), SlotsToBytes(BuiltInSlots()));
}

TEST_F(ColorSlotsTest, TheFolderIsMadeWhenMissing) {
  // Two levels are missing here, new and new/files.
  const QString deep = dir.filePath(QStringLiteral("new/files/color_slots"));
  slot_data = Sample();
  ASSERT_TRUE(SaveColorSlots(deep));
  EXPECT_EQ(QFileInfo(deep).size(), 140);
}

TEST_F(ColorSlotsTest, TheFileIsInTheUsersDataFolder) {
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  // Qt takes the user's data folder on Linux from this variable and adds the application name set
  // on the next line.
  qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
  QCoreApplication::setApplicationName(QStringLiteral("kelvane"));
  EXPECT_EQ(ColorSlotsPath(), dir.filePath(QStringLiteral("kelvane/color_slots")));
  const QString cwd = QDir::currentPath();
  // The older path depends on the current folder, so both sides are made absolute while the
  // temporary folder is current.
  QDir::setCurrent(dir.path());
  EXPECT_EQ(QFileInfo(LegacyColorSlotsPath()).absoluteFilePath(),
            QFileInfo(dir.filePath(QStringLiteral("files/color_slots"))).absoluteFilePath());
  QDir::setCurrent(cwd);
  qputenv("XDG_DATA_HOME", saved);
}

// An older studio's files/color_slots moves to the data folder once; a file
// already there is never replaced.
struct MigrationCase {
  const char* name;
  int old_size;    // -1: no old file, -2: a folder in its place
  int new_size;    // -1: no new file yet
  bool copied;
  // Looked for only when copied is true; in the other cases nothing at all may be printed.
  const char* said;  // on standard error
};

// The 35 bytes of the short file are three and a half slots, copied without being filled up to
// 140.
const MigrationCase kMigrationCases[] = {
    {"WholeFileIsCopied", 140, -1, true, "copied the favourite colours from"},
    {"ShortFileIsCopiedAsItIs", 35, -1, true, "copied the favourite colours from"},
    {"ANewFileIsKept", 140, 140, false, ""},
    {"NoOldFile", -1, -1, false, ""},
    {"AFolderInPlaceOfTheOldFile", -2, -1, false, ""},
    {"AnEmptyOldFileIsLeft", 0, -1, false, ""},
};

class ColorSlotMigration : public ::testing::TestWithParam<MigrationCase> {};

TEST_P(ColorSlotMigration, CopiesOnceAndSaysSo) {
  const MigrationCase& c = GetParam();
  QTemporaryDir tmp;
  const QString from = tmp.filePath(QStringLiteral("work/files/color_slots"));
  const QString to = tmp.filePath(QStringLiteral("data/kelvane/color_slots"));
  QByteArray old_bytes;
  for (int i = 0; i < std::max(c.old_size, 0); ++i) old_bytes += static_cast<char>(i * 7 + 1);
  // The folder is made in every case, so NoOldFile means a missing file in an existing folder.
  QDir().mkpath(QFileInfo(from).absolutePath());
  if (c.old_size == -2) QDir().mkpath(from);
  if (c.old_size >= 0) {
    // The file closes at the end of this block, so its bytes are written out before the migration
    // reads them.
    QFile f(from);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(old_bytes);
  }
  // Unlike the old file's pattern of 1, 8, 15 and so on, so an overwritten new file would be
  // noticed.
  const QByteArray new_bytes(std::max(c.new_size, 0), 'N');
  if (c.new_size >= 0) {
    QDir().mkpath(QFileInfo(to).absolutePath());
    QFile f(to);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(new_bytes);
  }

  testing::internal::CaptureStderr();
  EXPECT_EQ(MigrateColorSlots(to, from), c.copied);
  const std::string err = testing::internal::GetCapturedStderr();

  QFile result(to);
  if (c.copied) {
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), old_bytes);  // the same format: the bytes as they were
    EXPECT_NE(err.find(c.said), std::string::npos) << err;
    EXPECT_NE(err.find(QDir::toNativeSeparators(from).toStdString()), std::string::npos) << err;
    EXPECT_NE(err.find(QDir::toNativeSeparators(to).toStdString()), std::string::npos) << err;
    // The first call made the new file, and that file now stops a second copy.
    EXPECT_FALSE(MigrateColorSlots(to, from));  // once
  } else if (c.new_size >= 0) {
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), new_bytes);
    EXPECT_EQ(err, "");
  } else {
    // When there is nothing to copy, no empty file may be left at the new place.
    EXPECT_FALSE(result.exists());
    EXPECT_EQ(err, "");
  }
  if (c.old_size >= 0) {
    QFile old(from);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), old_bytes);  // the old file stays for older studios
  }
}

INSTANTIATE_TEST_SUITE_P(ColorSlots, ColorSlotMigration, ::testing::ValuesIn(kMigrationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColorSlotsTest, AMigrationThatCannotWriteSaysWhyAndKeepsTheOldFile) {
  // The same place as the fixture's path, so WriteRaw and ReadRaw work on the old file.
  const QString from = dir.filePath(QStringLiteral("files/color_slots"));
  WriteRaw(QByteArray(140, 'x'));
  QFile blocker(dir.filePath(QStringLiteral("data")));  // a plain file where the folder must go
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(MigrateColorSlots(dir.filePath(QStringLiteral("data/kelvane/color_slots")), from));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("could not be copied"), std::string::npos) << err;
  EXPECT_EQ(ReadRaw(), QByteArray(140, 'x'));
}

}  // namespace

int main(int argc, char** argv) {
  // GoogleTest takes its own options out of argv before Qt sees the rest.
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
