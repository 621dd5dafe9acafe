// Process control on Windows: which processes the single-instance rule and the
// companion program's stop may end, and that they are asked before they are
// ended. The test program doubles as the processes it ends (child modes).
#include <windows.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstring>

#include <gtest/gtest.h>

#include "shell/Process.h"

namespace {

using namespace std::chrono;

constexpr int kAskedExit = 7;   // a studio child that got the end request
constexpr int kClosedExit = 5;  // a window child that got WM_CLOSE

int SleepChild() {
  std::puts("ready");
  std::fflush(stdout);
  Sleep(30000);
  return 0;
}

LRESULT CALLBACK ChildWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CLOSE) {
    PostQuitMessage(kClosedExit);
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

int WindowChild() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ChildWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KelvaneTestChild";
  RegisterClassW(&wc);
  CreateWindowExW(0, wc.lpszClassName, L"child", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                  wc.hInstance, nullptr);
  std::puts("ready");
  std::fflush(stdout);
  MSG msg;
  SetTimer(nullptr, 0, 30000, nullptr);
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER) return 0;
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

int StudioChild(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  process::WatchEndRequests([] { QCoreApplication::exit(kAskedExit); });
  QTimer::singleShot(30000, [] { QCoreApplication::exit(0); });
  std::puts("ready");
  std::fflush(stdout);
  return QCoreApplication::exec();
}

// Starts `program` in a child mode and waits until it says it is ready.
bool StartChild(QProcess& p, const QString& program, const char* mode) {
  p.start(program, {QString::fromLatin1(mode)});
  if (!p.waitForStarted(10000)) return false;
  while (p.state() == QProcess::Running && !p.canReadLine()) p.waitForReadyRead(200);
  return p.canReadLine();
}

QString SelfCopy(const QTemporaryDir& dir, const QString& name) {
  const QString copy = dir.path() + QLatin1Char('/') + name;
  return QFile::copy(process::SelfExecutable(), copy) ? copy : QString();
}

TEST(WindowsProcess, SelfExecutableIsThisProgram) {
  const QString self = process::SelfExecutable();
  EXPECT_TRUE(self.endsWith(QStringLiteral("process_win_tests.exe"), Qt::CaseInsensitive)) << qPrintable(self);
  EXPECT_TRUE(process::FindByExecutable(self).empty()) << "this process never counts";
}

TEST(WindowsProcess, EndsOnlyCopiesOfTheGivenExecutable) {
  QTemporaryDir dir;
  const QString copy = SelfCopy(dir, QStringLiteral("talvix telemetry.exe"));
  ASSERT_FALSE(copy.isEmpty());
  QProcess target, bystander;
  ASSERT_TRUE(StartChild(target, copy, "--sleep-child"));
  ASSERT_TRUE(StartChild(bystander, process::SelfExecutable(), "--sleep-child"));

  const auto found = process::FindByExecutable(copy);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], static_cast<pid_t>(target.processId()));
  // Windows compares file names without regard to case.
  EXPECT_EQ(process::FindByExecutable(copy.toUpper()).size(), 1u);

  const auto started = steady_clock::now();
  EXPECT_TRUE(process::TerminateByExecutable(copy));
  EXPECT_LT(steady_clock::now() - started, milliseconds(1500)) << "without windows it is ended at once";
  EXPECT_TRUE(target.waitForFinished(3000));
  EXPECT_EQ(bystander.state(), QProcess::Running);  // the same program elsewhere: untouched
  bystander.kill();
  bystander.waitForFinished();
}

TEST(WindowsProcess, AWindowedProgramIsAskedToCloseFirst) {
  QTemporaryDir dir;
  const QString copy = SelfCopy(dir, QStringLiteral("talvix telemetry.exe"));
  ASSERT_FALSE(copy.isEmpty());
  QProcess target;
  ASSERT_TRUE(StartChild(target, copy, "--window-child"));
  EXPECT_TRUE(process::TerminateByExecutable(copy));
  ASSERT_TRUE(target.waitForFinished(3000));
  EXPECT_EQ(target.exitCode(), kClosedExit) << "closed by WM_CLOSE, not by TerminateProcess";
}

TEST(WindowsProcess, AnOlderStudioGetsTheEndRequest) {
  // Another instance of this very program, as a newer studio finds an older one.
  QProcess older;
  ASSERT_TRUE(StartChild(older, process::SelfExecutable(), "--studio-child"));
  const auto started = steady_clock::now();
  EXPECT_TRUE(process::TerminateByExecutable(process::SelfExecutable()));
  ASSERT_TRUE(older.waitForFinished(3000));
  EXPECT_EQ(older.exitCode(), kAskedExit) << "asked through its end-request window";
  EXPECT_LT(steady_clock::now() - started, milliseconds(1900)) << "it ended when asked, before the force";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--sleep-child") == 0) return SleepChild();
  if (argc == 2 && std::strcmp(argv[1], "--window-child") == 0) return WindowChild();
  if (argc == 2 && std::strcmp(argv[1], "--studio-child") == 0) return StudioChild(argc, argv);
  QCoreApplication app(argc, argv);  // QProcess needs one
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
