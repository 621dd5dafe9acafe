// Starting programs and the companion telemetry program: the same on every system.
#include <QFileInfo>
#include <QProcess>

#include "shell/Process.h"
#include "shell/widgets/Resources.h"

namespace process {

bool Start(const QString& program, const QStringList& arguments) {
  const QFileInfo info(program);
  // A folder or a file without execute permission is refused before launching.
  if (!info.isFile() || !info.isExecutable()) return false;
  // The program runs detached and outlives the studio, with its own folder as working directory.
  return QProcess::startDetached(info.absoluteFilePath(), arguments, info.absolutePath());
}

QString CompanionPath() {
#ifdef _WIN32
  return resources::ProgramDir() + QStringLiteral("/telemetry/talvix telemetry.exe");
#else
  return resources::ProgramDir() + QStringLiteral("/telemetry/talvix telemetry");
#endif
}

// Goes by path, since Start keeps no process id.
void StopCompanion() { TerminateByExecutable(CompanionPath()); }

bool StartCompanion() { return Start(CompanionPath()); }

}  // namespace process
