// Ending and starting programs: the older instance of the studio and the
// companion telemetry program beside it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace process {

// Processes of this user whose executable is the file `executable`
// (an older instance whose file was since replaced counts too), not this one.
std::vector<pid_t> FindByExecutable(const QString& executable);

// Ends every such process: a polite request first, then by force after
// `wait_ms`. Returns false when one was still running after that.
// Linux: SIGTERM, then SIGKILL. Windows: an older studio gets the end request
// (WatchEndRequests), another program WM_CLOSE on its windows; then
// TerminateProcess.
bool TerminateByExecutable(const QString& executable, int wait_ms = 2000);

#ifdef _WIN32
// Calls `on_request` (once) on the calling thread, which runs the event loop,
// when a newer instance asks this one to end: a hidden window receives the
// end request message. An empty function stops it. (On Linux the request is
// SIGTERM, which EndRequest handles.)
void WatchEndRequests(std::function<void()> on_request);
#endif

// The executable of this process.
QString SelfExecutable();

// Starts `program` detached; false when it is missing or cannot start.
bool Start(const QString& program, const QStringList& arguments = {});

// The companion telemetry program beside the studio.
QString CompanionPath();
// The two companion actions around an update and at close.
void StopCompanion();
bool StartCompanion();

}  // namespace process
