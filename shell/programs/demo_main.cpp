// The studio with the simulated hub in place of the real one.
//
//   kelvane-demo [--firmware RELEASE] [--unplugged] [--no-access] [--status-rate N] [--still] [--hubs N] [--restless]
//
// --firmware (or KELVANE_DEMO_FIRMWARE) starts the hub on another release,
// such as 0x0200, to show the forced update; the demo then supplies a made-up
// firmware file of its own unless files/can_1.bin is beside the program.
// --unplugged starts with the hub unplugged, --no-access with a hub this
// user may not open. F5 unplugs and plugs the hub; F6 plugs it in again
// silent (it no longer answers) and, pressed once more, lets it answer. F7
// stops the hub's status reports (it still answers commands) and, pressed
// once more, starts them again.
// --status-rate sets the hub's status reports per second (200), --still
// keeps their values unchanged, --restless changes outputs, inputs, knobs
// and engine speed in every report. With KELVANE_DEMO_TIMING set, the demo
// prints the wall-clock time of the window's first painted frame and its
// peak memory then, for start-up measurements.
#include <QCommandLineParser>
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
#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif
#include <string>
#include <vector>

#include "device/AccessHint.h"
#include "device/CKelvane.h"
#include "shell/Studio.h"
#include "shell/widgets/Language.h"
#include "shell/widgets/MyControls.h"
#include "shell/widgets/Resources.h"
#include "shell/profile/ProfileEdit.h"
#include "shell/programs/OfflineSimHub.h"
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
  return resources::FilePathText(path);
}

// The process's peak memory in kB.
long PeakMemoryKb() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
#endif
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
      std::printf("first-frame-epoch-ns %lld peak-rss-kb %ld\n",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                  PeakMemoryKb());
      std::fflush(stdout);
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  bool done_ = false;
};

// The hub as a user without the udev rule meets it: listed, but its hidraw
// node may not be opened.
class NoAccessPort final : public hid::ForwardingPort {
 public:
  using ForwardingPort::ForwardingPort;
  Handle OpenPath(const std::string&) override { return nullptr; }
  std::string OpenError() const override {
    return "Failed to open a device with path '/dev/hidraw3': Permission denied";
  }
  int Write(Handle, const uint8_t*, std::size_t) override { return -1; }
  int ReadTimeout(Handle, uint8_t*, std::size_t, int) override { return -1; }
  void Close(Handle) override {}
};

}  // namespace

int main(int argc, char** argv) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "The Kelvane studio with a simulated hub in place of the USB device. F5 unplugs and plugs the hub; F6 makes it stop answering and answer again."));
  const QCommandLineOption help_option({QStringLiteral("h"), QStringLiteral("help")},
                                       QStringLiteral("Print this help and exit."));
  const QCommandLineOption version_option(QStringLiteral("version"), QStringLiteral("Print the version and exit."));
  const QCommandLineOption firmware_option(
      QStringLiteral("firmware"),
      QStringLiteral("Start the hub on another firmware release, such as 0x0200, to show the forced update "
                     "(also KELVANE_DEMO_FIRMWARE)."),
      QStringLiteral("RELEASE"));
  const QCommandLineOption unplugged_option(QStringLiteral("unplugged"), QStringLiteral("Start with the hub unplugged."));
  const QCommandLineOption no_access_option(
      QStringLiteral("no-access"),
      QStringLiteral("Plug the hub in, but as one this user may not open (as without the udev rule)."));
  const QCommandLineOption access_case_option(
      QStringLiteral("access-case"),
      QStringLiteral("With --no-access, the permission note of one case, as if the udev rule were missing, "
                     "installed, or the session remote: missing, installed or remote."),
      QStringLiteral("CASE"));
  const QCommandLineOption lang_option(
      QStringLiteral("lang"),
      QStringLiteral("The interface in Chinese (zh_CN) or English (en); without it, the language chosen on the "
                     "settings page, else the system's."),
      QStringLiteral("LANG"));
  const QCommandLineOption rate_option(QStringLiteral("status-rate"),
                                       QStringLiteral("The hub's status reports per second, 0 to 100000 (200)."),
                                       QStringLiteral("N"));
  const QCommandLineOption still_option(QStringLiteral("still"), QStringLiteral("Keep the live values unchanged."));
  const QCommandLineOption hubs_option(
      QStringLiteral("hubs"),
      QStringLiteral("Plug in this many simulated hubs, 1 to 8, each with its own serial number, user name and "
                     "settings; the header then offers them (F5 unplugs and plugs the open one)."),
      QStringLiteral("N"));
  const QCommandLineOption restless_option(
      QStringLiteral("restless"),
      QStringLiteral("Give outputs, inputs, knobs and engine speed new values in every status report."));
  parser.addOptions({help_option, version_option, firmware_option, unplugged_option, no_access_option, access_case_option,
                     lang_option, rate_option, still_option, restless_option, hubs_option});
  parser.addPositionalArgument(QStringLiteral("FILE.kelvane"),
                               QStringLiteral("A profile file to edit (with --unplugged, F5 then plugs the demo's hub in)."),
                               QStringLiteral("[FILE.kelvane]"));
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const auto fail = [](QString why) {
    if (why.endsWith(u'.')) why.chop(1);
    std::fprintf(stderr, "kelvane-demo: %s; see kelvane-demo --help\n", qPrintable(why));
    return 2;
  };
  if (!parser.parse(args)) return fail(parser.errorText());
  if (parser.isSet(help_option)) {
    std::fputs(qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("kelvane-demo"))), stdout);
    return 0;
  }
  if (parser.isSet(version_option)) {
    std::printf("kelvane-demo %s\n", KELVANE_VERSION);
    return 0;
  }
  if (parser.positionalArguments().size() > 1)
    return fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments()[1]));

  std::optional<uint16_t> release = ParseRelease(std::getenv("KELVANE_DEMO_FIRMWARE"));
  if (parser.isSet(firmware_option)) {
    release = ParseRelease(parser.value(firmware_option).toLocal8Bit().constData());
    if (!release) return fail(QStringLiteral("--firmware takes a release number such as 0x0200"));
  }
  double status_rate = 200;
  if (parser.isSet(rate_option)) {
    bool ok = false;
    status_rate = parser.value(rate_option).toDouble(&ok);
    if (!ok || !(status_rate >= 0 && status_rate <= 100000))
      return fail(QStringLiteral("--status-rate takes reports per second, 0 to 100000"));
  }
  std::optional<AccessCase> access_case;
  if (parser.isSet(access_case_option)) {
    const QString c = parser.value(access_case_option);
    if (c == QLatin1String("missing")) access_case = AccessCase::kRuleMissing;
    else if (c == QLatin1String("installed")) access_case = AccessCase::kRuleInstalled;
    else if (c == QLatin1String("remote")) access_case = AccessCase::kRemoteSession;
    else return fail(QStringLiteral("--access-case takes missing, installed or remote"));
  }
  if (parser.isSet(lang_option) && language::Normalise(parser.value(lang_option)).isEmpty())
    return fail(QStringLiteral("--lang takes zh_CN or en"));
  int hub_count = 1;
  if (parser.isSet(hubs_option)) {
    bool ok = false;
    hub_count = parser.value(hubs_option).toInt(&ok);
    if (!ok || hub_count < 1 || hub_count > 8) return fail(QStringLiteral("--hubs takes a number of hubs, 1 to 8"));
  }
  const bool unplugged = parser.isSet(unplugged_option);
  const bool still = parser.isSet(still_option);

  // One hub as ever, or several on one port (Car 7, Car 12, ...).
  std::shared_ptr<sim::SimHubs> hubs;
  std::vector<std::shared_ptr<sim::SimHub>> each;
  if (hub_count == 1) {
    each.push_back(std::make_shared<sim::SimHub>(release.value_or(sim::kFirmwareRelease)));
    each[0]->FillDemoConfiguration();
  } else {
    hubs = sim::SimHubs::Demo(hub_count, release.value_or(sim::kFirmwareRelease));
    for (int i = 0; i < hubs->size(); ++i) each.push_back(hubs->shared(i));
  }
  for (const auto& h : each) {
    h->SetLively(!still);
    h->SetRestless(parser.isSet(restless_option));
    h->SetStatusRate(status_rate);
    h->SetRestartDelay(std::chrono::milliseconds(1500));
    h->SetUpdatedRelease(sim::kFirmwareRelease);
    // The update resets the hub, as a real one may: the studio offers its settings back.
    if (release && *release != sim::kFirmwareRelease) {
      SKelvane_Flash reset = h->Configuration();  // the owner block stays
      const SKelvane_Flash factory = profile::FactoryProfile().image;
      for (const settings::Key& k : settings::Keys())
        std::memcpy(reset.bytes() + k.offset, factory.bytes() + k.offset, k.width);
      h->SetConfigurationAfterUpdate(reset);
    }
    if (unplugged) h->Unplug();
  }
  std::shared_ptr<hid::HidPort> port = hubs ? std::shared_ptr<hid::HidPort>(hubs) : each[0];
  if (parser.isSet(no_access_option)) {
    SetHidPort(std::make_shared<NoAccessPort>(port));
  } else {
    SetHidPort(port);
  }
  // F5 and F6 act on the hub the studio has open (the first before any).
  const auto open_hub = [each] {
    const std::string path = kelvane.OpenHub().path;
    for (const auto& h : each)
      if (h->path() == path) return h;
    return each[0];
  };

  StudioSetup setup;
  if (parser.isSet(lang_option)) setup.language = parser.value(lang_option);
  if (!parser.positionalArguments().isEmpty()) setup.profile_file = parser.positionalArguments()[0];
  setup.options.offline_hub = OfflineSimHub::Maker();
  setup.desktop_file_name = QStringLiteral("io.kelvane.Studio.Demo");
  // Favourites picked in the demo stay the demo's (~/.local/share/kelvane-demo).
  setup.application_name = QStringLiteral("kelvane-demo");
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
    if (access_case) {
      window.panel_home.access_situation = [c = *access_case] {
        AccessSituation s = FindAccessSituation(ShippedRuleCandidates(resources::ProgramDir().toStdString()));
        s.kind = c;
        if (c == AccessCase::kRuleInstalled && s.installed_rule.empty())
          s.installed_rule = std::string("/usr/lib/udev/rules.d/") + kUdevRuleName;
        return s;
      };
    }
    auto* toggle = new QShortcut(QKeySequence(Qt::Key_F5), &window);
    QObject::connect(toggle, &QShortcut::activated, &window, [open_hub] {
      const auto hub = open_hub();
      if (hub->plugged()) hub->Unplug(); else hub->Plug();
    });
    auto* silence = new QShortcut(QKeySequence(Qt::Key_F6), &window);
    QObject::connect(silence, &QShortcut::activated, &window, [open_hub, silent = false]() mutable {
      const auto hub = open_hub();
      silent = !silent;
      hub->SetSilent(silent);
      if (silent) {
        hub->Unplug();  // the studio connects anew and meets the silence
        hub->Plug();
      }
    });
    auto* stream = new QShortcut(QKeySequence(Qt::Key_F7), &window);
    QObject::connect(stream, &QShortcut::activated, &window, [open_hub, status_rate, stopped = false]() mutable {
      stopped = !stopped;
      open_hub()->SetStatusRate(stopped ? 0 : (status_rate > 0 ? status_rate : 200));
    });
  };
  return RunStudio(argc, argv, std::move(setup));
}
