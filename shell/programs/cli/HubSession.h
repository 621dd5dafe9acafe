// What every command that talks to the hub shares: the connection with its
// explanation when it fails, Ctrl-C, and the history of the writes.
#pragma once

#include <string>
#include <vector>

#include "device/HidPort.h"
#include "shell/profile/Journal.h"

namespace cli {

// Stops the link's waits on SIGINT and SIGTERM; a second one, or a program
// still running 3 s after the first, ends it at once. Call before any thread starts.
void CatchInterrupts();
bool Interrupted();

// --hub: the hub the commands talk to, by serial number or path; empty: the
// only one plugged in.
void SetWantedHub(const std::string& wanted);

// The present hubs, one line each as list prints them ("V3 · Car 7 · serial
// 0001A2 · /dev/hidraw3", with why one cannot be opened), read with the
// owner-block commands; hubs another program has open are not opened.
struct ListedHub {
  hid::HidDeviceEntry device;
  std::string user_name;
  bool may_open = false;
  std::string reason;  // why not, or empty
  std::string line;
};
std::vector<ListedHub> ListPresentHubs();

// Connects within about a second to the hub --hub names, or to the only one.
// Returns kOk, or says on standard error why not and returns the exit status
// for it: more than one hub without --hub is kUsage with the list, a hub
// the studio has open kFailed ("in use by the studio").
int Connect();

// Connects and reads the whole configuration into the link's image. Returns
// kOk only when the hub answered every read; the journal then knows the hub.
int ReadHub();

// One read of the live values for watch and test: a status read, then the
// stream checked. A hub whose reports stop but which still answers is kept,
// and standard error says once that its live values stopped (and once
// that they came back). False, said on standard error, when the hub went
// away or answers nothing at all. `said_stopped` is the command's own,
// false at its start.
bool FollowLiveValues(bool& said_stopped);

// The user's data folder (backups, the history): the studio's, or with
// --simulate the demo's.
std::string DataFolder();
void UseDemoDataFolder();
// The journal every write of the link goes to; the link hands it its frames
// once StartHistory has run.
profile::Journal& History();
void StartHistory();
// The hub whose history a command reads: the only one the data folder knows
// of, else the one connected. kOk, or the reason on standard error.
int ChooseHub(std::string& hub);

}  // namespace cli
