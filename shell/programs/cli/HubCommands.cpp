// info, dump --raw, watch: what the hub is and holds, read-only.
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BinaryOutput.h"
#include "CliCommands.h"
#include "HubSession.h"
#include "LiveJson.h"
#include "device/CKelvane.h"

#include <nlohmann/json.hpp>

namespace cli {

namespace {

// An empty result still prints a valid JSON array, then reports on standard error and fails, so a
// script can use either the output or the exit status.
int List(bool json) {
  const std::vector<ListedHub> hubs = ListPresentHubs();
  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ListedHub& h : hubs) {
      // Release 0x0300 becomes "0x0300", six characters and the terminator, which fits the eight
      // bytes.
      char release[8];
      std::snprintf(release, sizeof release, "0x%04x", h.device.release_number);
      list.push_back({{"serial", h.device.serial},
                      {"path", h.device.path},
                      {"release", release},
                      {"user_name", h.user_name},
                      {"may_open", h.may_open},
                      {"reason", h.reason}});
    }
    // With the replace handler, bytes that are not valid UTF-8 become replacement characters. The
    // default handler would throw on them.
    std::printf("%s\n", list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  } else {
    for (const ListedHub& h : hubs) std::printf("%s\n", h.line.c_str());
  }
  if (hubs.empty()) {
    std::fprintf(stderr, "kelvane-cli: no hub found (USB vendor 0x1818, product 2).\n");
    return kFailed;
  }
  return kOk;
}

// Needs only Connect, not ReadHub, so it also answers for a hub whose firmware ReadHub refuses.
// The high byte is the version: 0x0300 >> 8 prints V3.
int Info() {
  if (const int status = Connect(); status != kOk) return status;
  std::printf("V%d\n", kelvane.revision.load() >> 8);
  return kOk;
}

// ReadHub gives kOk only for a complete read, so a partly filled image never reaches the output.
int Dump() {
  if (const int status = ReadHub(); status != kOk) return status;
  const uint8_t* bytes = kelvane.image().bytes();
  // Must come before the first byte goes out, because a text-mode stream may alter bytes that look
  // like line ends.
  SetStdoutBinary();
  std::size_t done = 0;
  // A write may take fewer bytes than asked, as pipes often do, so the loop goes on from the first
  // byte not yet taken.
  while (done < img::kSize) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes + done, img::kSize - done);
    if (n <= 0) {
      std::perror("kelvane-cli: write");
      return kFailed;
    }
    done += static_cast<std::size_t>(n);
  }
  return kOk;
}

// The plain line: outputs, knob pairs, inputs, ECU states, engine speed.
std::string TextLine(const std::array<int32_t, kLiveEntries>& now) {
  std::string line = "out";
  for (int i = 0; i < 12; ++i) line += ' ' + std::to_string(now[i]);
  line += " | knobs";
  for (int i = 12; i < 16; ++i) line += ' ' + std::to_string(now[i]);
  line += " | in";
  for (int i = 16; i < 28; ++i) line += ' ' + std::to_string(now[i]);
  line += " | ecu";
  // The 28 states are run together as one string of 0 and 1, without spaces.
  for (int i = 28; i < 56; ++i) line += now[i] ? '1' : '0';
  // The low byte comes first: entry 56 at 184 and entry 57 at 11 give 11 * 256 + 184 = 3000.
  line += " | rpm " + std::to_string(now[57] * 256 + now[56]);
  return line;
}

// Uses the system clock, not the steady one, because the value is printed as a calendar time.
long long UtcMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Polls the link and prints only when a value differs from the last line printed. A change that
// comes and goes between two polls is not seen.
int Watch(bool json) {
  if (const int status = Connect(); status != kOk) return status;
  std::array<int32_t, kLiveEntries> shown{};
  bool first = true;
  bool said_stopped = false;
  while (!Interrupted()) {
    // False can also mean that Ctrl-C cut the read short, and that is a normal end for this
    // command.
    if (!FollowLiveValues(said_stopped)) return Interrupted() ? kOk : kFailed;
    std::array<int32_t, kLiveEntries> now{};
    for (int i = 0; i < kLiveEntries; ++i) now[i] = kelvane.live_input[i].load();
    // Without first, a hub whose values are all zero would match the zeroed array and print
    // nothing at the start.
    if (first || now != shown) {
      shown = now;
      first = false;
      // One line a change, flushed, so a logger reading a pipe gets each at once.
      std::printf("%s\n", json ? LiveJson(now, UtcMs()).c_str() : TextLine(now).c_str());
      std::fflush(stdout);
    }
    kelvane.Pause(10);
  }
  return kOk;
}

}  // namespace

// The flags are static since the handlers read them only when the chosen command runs, after this
// function has returned.
void AddHubCommands(Cli& cli) {
  static bool list_json = false;
  cli.Add("list", "list every hub plugged in: its serial number, path, firmware release, user name, and whether "
                  "this user may open it",
          [] { return List(list_json); })
      ->add_flag("--json", list_json, "as a JSON array");
  cli.Add("info", "find the hub and print its firmware version", Info);
  static bool raw = false;  // the only format so far; required so that later ones fit beside it
  cli.Add("dump", "read the whole configuration and write its 2051 bytes to standard output", Dump)
      ->add_flag("--raw", raw, "the bytes as the hub stores them")
      ->required();
  static bool json = false;
  cli.Add("watch", "print the hub's live values as they change, until interrupted", [] { return Watch(json); })
      ->add_flag("--json", json,
                 "one JSON object a line: UTC time, outputs, inputs, knobs, engine speed, MoTeC states");
}

}  // namespace cli
