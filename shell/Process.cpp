// Linux side of process control: /proc, pidfd and signals.
#include "shell/Process.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace process {
namespace {

// readlink adds no terminator, so the returned length bounds the text. Empty means that the
// process is gone or its link cannot be read.
QString ReadExeLink(pid_t pid) {
  char buf[4096];
  const QByteArray link = QStringLiteral("/proc/%1/exe").arg(pid).toLocal8Bit();
  const ssize_t n = readlink(link.constData(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  return QString::fromLocal8Bit(buf, static_cast<int>(n));
}

bool SameExecutable(pid_t pid, const QString& exe) {
  const QString target = ReadExeLink(pid);
  if (target.isEmpty()) return false;
  // A program replaced on disk while it runs shows its old path so.
  return target == exe || target == exe + QStringLiteral(" (deleted)");
}

// Goes by the owner of the process's /proc directory. A pid that has ended fails stat and counts
// as not ours.
bool OwnedByUs(pid_t pid) {
  struct stat st {};
  const QByteArray dir = QStringLiteral("/proc/%1").arg(pid).toLocal8Bit();
  return stat(dir.constData(), &st) == 0 && st.st_uid == getuid();
}

// Gives -1 where pidfds are not available; callers then go on with the plain pid, and Signal falls
// back to kill.
int PidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

bool Signal(int pidfd, pid_t pid, int sig) {
#ifdef SYS_pidfd_send_signal
  if (pidfd >= 0) return syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0) == 0;
#else
  (void)pidfd;
#endif
  return kill(pid, sig) == 0;
}

// Signal 0 only tests for existence. EPERM still means the process exists, and so does success on
// one that has exited but was not yet reaped.
bool Alive(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

QString SelfExecutable() { return ReadExeLink(getpid()); }

std::vector<pid_t> FindByExecutable(const QString& executable) {
  std::vector<pid_t> found;
  const QString exe = QFileInfo(executable).absoluteFilePath();
  const pid_t self = getpid();
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& e : entries) {
    // /proc also holds names such as "sys" that are no process; toInt rejects them.
    bool ok = false;
    const pid_t pid = static_cast<pid_t>(e.toInt(&ok));
    if (!ok || pid <= 0 || pid == self) continue;
    if (!OwnedByUs(pid) || !SameExecutable(pid, exe)) continue;
    found.push_back(pid);
  }
  return found;
}

bool TerminateByExecutable(const QString& executable, int wait_ms) {
  using namespace std::chrono;
  const QString exe = QFileInfo(executable).absoluteFilePath();
  struct Target {
    pid_t pid;
    int fd;
  };
  std::vector<Target> targets;
  for (pid_t pid : FindByExecutable(exe)) {
    // Hold the process by a pidfd and check it again, so a recycled id is never hit.
    const int fd = PidfdOpen(pid);
    if (!OwnedByUs(pid) || !SameExecutable(pid, exe)) {
      if (fd >= 0) close(fd);
      continue;
    }
    targets.push_back({pid, fd});
    Signal(fd, pid, SIGTERM);
  }
  // One deadline serves all targets, which were all asked above: with 2000 ms and three targets
  // the polite wait is about 2 s in total, not 6.
  const auto deadline = steady_clock::now() + milliseconds(wait_ms);
  bool all_gone = true;
  for (const Target& t : targets) {
    // An exited process its parent has not reaped still passes Alive, but its exe link no longer
    // reads, so SameExecutable ends the wait.
    while (Alive(t.pid) && SameExecutable(t.pid, exe) && steady_clock::now() < deadline)
      std::this_thread::sleep_for(milliseconds(10));
    if (Alive(t.pid) && SameExecutable(t.pid, exe)) {
      Signal(t.fd, t.pid, SIGKILL);
      // After SIGKILL each target gets up to 50 waits of 10 ms, about half a second, before it
      // counts as still running.
      for (int i = 0; i < 50 && Alive(t.pid) && SameExecutable(t.pid, exe); ++i)
        std::this_thread::sleep_for(milliseconds(10));
      if (Alive(t.pid) && SameExecutable(t.pid, exe)) all_gone = false;
    }
    if (t.fd >= 0) close(t.fd);
  }
  return all_gone;
}

}  // namespace process
