// The Kelvane studio. Its one option is --lang; --help and --version answer
// on standard output before any window or display is needed.
#include <cstdio>
#include <cstring>
#include <utility>

#include <QStringList>

#include "shell/Studio.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "Usage: kelvane [--lang zh_CN|en]\n"
          "The Kelvane studio: configures the Kelvane steering-wheel hub (USB vendor 0x1818, product 2).\n"
          "Plug the hub in and start it. A newer start ends an older one.\n"
          "\n"
          "  --lang LANG  the interface in Chinese (zh_CN) or English (en); without it, the language\n"
          "               chosen on the settings page, else the system's (zh_* gives Chinese)\n"
          "  -h, --help   print this help and exit\n"
          "  --version    print the version and exit\n"
          "\n"
          "The favourite colours are kept in ~/.local/share/kelvane/color_slots. For the hub to open\n"
          "without root, the udev rule 60-kelvane-hub.rules must be installed; see kelvane(1).\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("kelvane %s\n", KELVANE_VERSION);
      return 0;
    }
  }
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  bool valid = true;
  StudioSetup setup;
  setup.language = LanguageOption(args, &valid);
  if (!valid) {
    std::fprintf(stderr, "kelvane: --lang takes zh_CN or en\n");
    return 2;
  }
  return RunStudio(argc, argv, std::move(setup));
}
