// What every command that talks to the hub shares: the connection with its
// explanation when it fails, and Ctrl-C.
#pragma once

namespace cli {

// Stops the link's waits on SIGINT and SIGTERM; a second one, or a program
// still running 3 s after the first, ends it at once. Call before any thread starts.
void CatchInterrupts();
bool Interrupted();

// Connects within about a second. Returns kOk, or says on standard error
// why not and returns the exit status for it.
int Connect();

// Connects and reads the whole configuration into the link's image. Returns
// kOk only when the hub answered every read.
int ReadHub();

}  // namespace cli
