// The studio with the simulated hub in place of the real one.
//
//   kelvane-demo [--firmware RELEASE] [--unplugged] [--status-rate N] [--still]
//
// --firmware (or KELVANE_DEMO_FIRMWARE) starts the hub on another release,
// such as 0x0200, to show the forced update; the demo then supplies a made-up
// firmware file of its own unless files/can_1.bin is beside the program.
// --unplugged starts with the hub unplugged. F5 unplugs and plugs the hub.
// --status-rate sets the hub's status reports per second (200), --still
// keeps their values unchanged. With KELVANE_DEMO_TIMING set, the demo
// prints the wall-clock time of the window's first painted frame and its
// peak memory then, for start-up measurements.
#include <QEvent>
#include <QFile>
#include <QShortcut>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <string>
#include <vector>

#include "device/CKelvane.h"
#include "shell/Studio.h"
#include "shell/controls/MyControls.h"
#include "shell/controls/Resources.h"
#include "sim/SimHub.h"

namespace {

std::optional<uint16_t> ParseRelease(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 0);
  if (*end != '\0' || v > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(v);
}

// A made-up firmware image: a header and a pattern, about 40 kB.
std::string WriteDemoFirmware(const QString& dir) {
  std::vector<char> bytes(40000);
  const char header[] = "KELVANE DEMO FIRMWARE 3.0";
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + 7) % 253);
  std::memcpy(bytes.data(), header, sizeof header);
  const QString path = dir + QStringLiteral("/can_1.bin");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0) return {};
  return path.toStdString();
}

// Prints the first frame's time and the peak memory, once.
class FirstFrame : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && !done_) {
      done_ = true;
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      std::printf("first-frame-epoch-ns %lld peak-rss-kb %ld\n",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                  usage.ru_maxrss);
      std::fflush(stdout);
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<uint16_t> release = ParseRelease(std::getenv("KELVANE_DEMO_FIRMWARE"));
  bool unplugged = false;
  bool still = false;
  double status_rate = 200;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--firmware") == 0 && i + 1 < argc) {
      release = ParseRelease(argv[++i]);
      if (!release) {
        std::fprintf(stderr, "kelvane-demo: --firmware takes a release number such as 0x0200\n");
        return 2;
      }
    } else if (std::strcmp(argv[i], "--unplugged") == 0) {
      unplugged = true;
    } else if (std::strcmp(argv[i], "--still") == 0) {
      still = true;
    } else if (std::strcmp(argv[i], "--status-rate") == 0 && i + 1 < argc) {
      status_rate = std::strtod(argv[++i], nullptr);
      if (!(status_rate >= 0 && status_rate <= 100000)) {
        std::fprintf(stderr, "kelvane-demo: --status-rate takes reports per second, 0 to 100000\n");
        return 2;
      }
    } else if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: kelvane-demo [--firmware RELEASE] [--unplugged] [--status-rate N] [--still]\n");
      return 0;
    }
  }

  auto hub = std::make_shared<sim::SimHub>(release.value_or(sim::kFirmwareRelease));
  hub->FillDemoConfiguration();
  hub->SetLively(!still);
  hub->SetStatusRate(status_rate);
  hub->SetRestartDelay(std::chrono::milliseconds(1500));
  hub->SetUpdatedRelease(sim::kFirmwareRelease);
  if (unplugged) hub->Unplug();
  SetHidPort(hub);

  StudioSetup setup;
  std::unique_ptr<QTemporaryDir> firmware_dir;
  setup.prepare = [&](KelvaneOptions& options) {
    // The studio ships no firmware: the demo makes one up, in a folder of
    // its own, when the maker's file is not beside the program.
    if (release && !QFile::exists(resources::FirmwarePath())) {
      firmware_dir = std::make_unique<QTemporaryDir>();
      if (firmware_dir->isValid()) options.firmware.file_path = WriteDemoFirmware(firmware_dir->path());
    }
    options.firmware.restart_wait_ms = 2000;  // the simulated hub is back after 1.5 s
  };
  setup.window_ready = [&](Kelvane& window) {
    if (std::getenv("KELVANE_DEMO_TIMING"))
      window.background->installEventFilter(new FirstFrame(&window));
    auto* toggle = new QShortcut(QKeySequence(Qt::Key_F5), &window);
    QObject::connect(toggle, &QShortcut::activated, &window, [hub] {
      if (hub->plugged()) hub->Unplug(); else hub->Plug();
    });
  };
  return RunStudio(argc, argv, std::move(setup));
}
