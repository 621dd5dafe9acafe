// The studio on a simulated hub for the screen-reader tier (--lang zh_CN|en,
// English without it): it says "ready" on standard output once the hub is
// read, and answers commands on standard input: "clear" forgets the frames
// received so far, "frames" prints each frame the hub received since
// ("frame COMMAND SUB PARAM DATA0 DATA1"), then "end". The end of its input
// closes the window.
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "device/CKelvane.h"
#include "shell/Kelvane.h"
#include "shell/Studio.h"
#include "shell/widgets/MyControls.h"
#include "sim/SimHub.h"

namespace {

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void Answer(sim::SimHub& hub, const std::string& command) {
  if (command == "clear") {
    hub.ClearReceived();
    Say("cleared");
  } else if (command == "frames") {
    for (const HidData_t& f : hub.ReceivedFrames())
      Say("frame " + std::to_string(f.command) + " " + std::to_string(f.sub) + " " + std::to_string(f.param) + " " +
          std::to_string(f.data[0]) + " " + std::to_string(f.data[1]));
    Say("end");
  } else {
    Say("unknown " + command);
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto hub = std::make_shared<sim::SimHub>();
  hub->FillDemoConfiguration();
  hub->SetStatusRate(20);
  SetHidPort(hub);

  StudioSetup setup;
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  setup.language = LanguageOption(args);  // --lang zh_CN|en; English without it
  if (setup.language.isEmpty()) setup.language = QStringLiteral("en");
  setup.application_name = QStringLiteral("kelvane-a11y");
  setup.desktop_file_name = QStringLiteral("io.kelvane.Studio.Demo");
  std::string pending;
  setup.window_ready = [&](Kelvane& window) {
    auto* ready = new QTimer(&window);
    QObject::connect(ready, &QTimer::timeout, &window, [ready, &window] {
      if (kelvane.connected.load() != 1 || kelvane.needs_full_read.load() || !window.setting_panel.base ||
          !window.setting_panel.base->isVisible())
        return;
      ready->stop();
      Say("ready");
    });
    ready->start(50);
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
    QObject::connect(input, &QSocketNotifier::activated, &window, [&, input] {
      char buffer[256];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {  // the client is gone: so is the studio
        input->setEnabled(false);
        window.close();
        return;
      }
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        Answer(*hub, pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    });
  };
  return RunStudio(argc, argv, std::move(setup));
}
