// What every command that talks to the hub shares: the connection with its
// explanation when it fails, Ctrl-C, and the history of the writes.
#pragma once

#include <string>

#include "shell/profile/Journal.h"

namespace cli {

// Stops the link's waits on SIGINT and SIGTERM; a second one, or a program
// still running 3 s after the first, ends it at once. Call before any thread starts.
void CatchInterrupts();
bool Interrupted();

// Connects within about a second. Returns kOk, or says on standard error
// why not and returns the exit status for it.
int Connect();

// Connects and reads the whole configuration into the link's image. Returns
// kOk only when the hub answered every read; the journal then knows the hub.
int ReadHub();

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
