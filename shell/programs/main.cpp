// The Kelvane studio. Its arguments are --lang and a profile file to edit
// without a hub; --help and --version answer on standard output before any
// window or display is needed.
#include <QString>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/Studio.h"
#include "shell/widgets/Language.h"
#include "shell/programs/OfflineSimHub.h"

namespace {

// Qt's own options that take a value (QApplication reads them).
bool TakesValue(const char* arg) {
  // Each of these takes its value as the next argument. The match below accepts one dash or two:
  // for "--style", arg + 1 is "-style". A joined "-style=fusion" does not match, so the argument
  // after it is not skipped.
  static const char* const kWithValue[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
                                           "-display", "-style", "-stylesheet", "-session", "-qwindowgeometry",
                                           "-qwindowtitle", "-qwindowicon", "-geometry", "-title"};
  for (const char* o : kWithValue)
    if (std::strcmp(arg, o) == 0 || (arg[0] == '-' && arg[1] == '-' && std::strcmp(arg + 1, o) == 0)) return true;
  return false;
}

}  // namespace

// Arguments are handled left to right, and the first that answers or fails ends the program: a
// --help after a refused --lang is not reached.
int main(int argc, char** argv) {
  StudioSetup setup;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "Usage: kelvane [--lang zh_CN|en] [FILE.kelvane | --open-profile | --new-profile]\n"
          "The Kelvane studio: configures the Kelvane steering-wheel hub (USB vendor 0x1818, product 2).\n"
          "Plug the hub in and start it. A newer start ends an older one; an older one editing a profile\n"
          "saves its changes first.\n"
          "\n"
          "  FILE.kelvane    edit this profile without a hub (\"Open profile...\" on the connect screen too)\n"
          "  --open-profile  start with the file dialog of \"Open profile...\"\n"
          "  --new-profile   start editing a new profile of a factory-fresh hub's values\n"
          "  --lang LANG     the interface in Chinese (zh_CN) or English (en); without it, the language\n"
          "                  chosen on the settings page, else the system's (zh_* gives Chinese)\n"
          "  -h, --help      print this help and exit\n"
          "  --version       print the version and exit\n"
          "\n"
          "The favourite colours are kept in ~/.local/share/kelvane/color_slots. For the hub to open\n"
          "without root, the udev rule 60-kelvane-hub.rules must be installed; see kelvane(1).\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("kelvane %s\n", KELVANE_VERSION);
      return 0;
    }
    const bool lang_eq = std::strncmp(argv[i], "--lang=", 7) == 0;
    if (lang_eq || std::strcmp(argv[i], "--lang") == 0) {
      // "--lang=en" gives the text after its seven characters; "--lang en" moves i on, so that
      // "en" is not taken for a profile file afterwards. With --lang as the last argument the
      // value is an empty text instead of a read past the end of argv.
      const char* value = lang_eq ? argv[i] + 7 : (i + 1 < argc ? argv[++i] : "");
      setup.language = language::Normalise(QString::fromLocal8Bit(value));
      if (setup.language.isEmpty()) {
        std::fprintf(stderr, "kelvane: --lang takes zh_CN or en\n");
        return 2;
      }
      continue;
    }
    if (std::strcmp(argv[i], "--open-profile") == 0) {
      setup.choose_profile = true;
      continue;
    }
    if (std::strcmp(argv[i], "--new-profile") == 0) {
      setup.new_profile = true;
      continue;
    }
    // Without this skip, "fusion" in "-style fusion" would be taken for the profile file. It has
    // to come before the dash test below, which passes over the option alone.
    if (TakesValue(argv[i])) {
      ++i;
      continue;
    }
    // An unknown option is skipped here without an error too. A file whose name begins with a dash
    // has to be given with a path, such as ./-car.kelvane.
    if (argv[i][0] == '-') continue;  // Qt's own flags
    if (!setup.profile_file.isEmpty()) {
      std::fprintf(stderr, "kelvane: one profile file at a time; see kelvane --help\n");
      return 2;
    }
    setup.profile_file = QString::fromLocal8Bit(argv[i]);
  }
  setup.options.offline_hub = OfflineSimHub::Maker();
  // argv goes on whole, as the Qt options skipped above still have to be read from it.
  return RunStudio(argc, argv, std::move(setup));
}
