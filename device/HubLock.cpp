/*
 * Lets one process at a time claim a hub, through a named mutex on Windows and an flock elsewhere.
 * Take turns the identity into a file name, tries for the lock without waiting, and then either
 * writes this process into the lock file or reads there who came first. The lock decides, not the
 * file: the file stays behind after a release, so its text counts only while the lock is taken.
 * SetHubLockOwner has to run before Take for the file to carry the program's own name.
 */
#include "HubLock.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::mutex g_owner_mutex;
std::string g_owner = "another program";

std::string Owner() {
  std::lock_guard lock(g_owner_mutex);
  return g_owner;
}

std::string Folder() {
#ifdef _WIN32
  char temp[MAX_PATH + 1];
  // When the buffer is too small the call returns the size it needs, so a large n falls back to
  // the current folder just as 0 does.
  const DWORD n = GetTempPathA(sizeof temp, temp);
  std::string dir = n > 0 && n < sizeof temp ? std::string(temp, n) : std::string(".\\");
  dir += "kelvane";
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir + "\\";
#else
  // A relative value counts as unset: it would name another folder for each working directory, and
  // two programs would miss each other's lock.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = runtime != nullptr && *runtime == '/' ? std::string(runtime) + "/kelvane"
                                                          : "/tmp/kelvane-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  return dir + "/";
#endif
}

std::string Me() {
#ifdef _WIN32
  return Owner() + " (process " + std::to_string(GetCurrentProcessId()) + ")";
#else
  return Owner() + " (process " + std::to_string(getpid()) + ")";
#endif
}

// Reads at most 256 bytes; a file that is missing, empty or just truncated by a new holder gives
// "another program".
std::string ReadHolder(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[256];
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    text.assign(buf, n);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text.empty() ? "another program" : text;
}

}  // namespace

void SetHubLockOwner(const std::string& owner) {
  std::lock_guard lock(g_owner_mutex);
  g_owner = owner;
}

// Works byte by byte: "/dev/hidraw3" becomes "_dev_hidraw3".
std::string HubFileName(const std::string& identity) {
  std::string name;
  for (const char c : identity) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                       c == '.' || c == '_';
    name += plain ? c : '_';
  }
  return name.empty() ? "_" : name;
}

#ifdef _WIN32

struct HubLock::Held {
  HANDLE mutex = nullptr;
};

HubLock::~HubLock() {
  if (held_ && held_->mutex != nullptr) {
    ReleaseMutex(held_->mutex);
    CloseHandle(held_->mutex);
  }
}

std::unique_ptr<HubLock> HubLock::Take(const std::string& identity, std::string* holder) {
  const std::string name = "kelvane-hub-" + HubFileName(identity);
  const std::string file = Folder() + name + ".lock";
  HANDLE m = CreateMutexA(nullptr, TRUE, ("Local\\" + name).c_str());
  // An existing mutex still yields a handle; left open, it would keep the name alive after the
  // holder ends.
  if (m == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
    if (m != nullptr) CloseHandle(m);
    if (holder != nullptr) *holder = ReadHolder(file);
    return nullptr;
  }
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fputs((Me() + "\n").c_str(), f);
    std::fclose(f);
  }
  std::unique_ptr<HubLock> lock(new HubLock);
  lock->held_ = std::make_unique<Held>();
  lock->held_->mutex = m;
  return lock;
}

#else

struct HubLock::Held {
  int fd = -1;
};

HubLock::~HubLock() {
  if (held_ && held_->fd >= 0) close(held_->fd);  // closing releases the flock
}

std::unique_ptr<HubLock> HubLock::Take(const std::string& identity, std::string* holder) {
  const std::string path = Folder() + "hub-" + HubFileName(identity) + ".lock";
  // No O_TRUNC: the file may name the current holder, and a failed attempt still has to read that.
  // O_CLOEXEC matters because a program started through exec would otherwise inherit the
  // descriptor and keep the flock.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    // No folder to lock in: nothing can be shared through it either.
    std::unique_ptr<HubLock> lock(new HubLock);
    lock->held_ = std::make_unique<Held>();
    return lock;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    if (holder != nullptr) *holder = ReadHolder(path);
    return nullptr;
  }
  const std::string me = Me() + "\n";
  // Reached only with the lock held, so this clears the text of an earlier holder, not of a
  // current one.
  if (ftruncate(fd, 0) == 0) {
    const ssize_t written = pwrite(fd, me.data(), me.size(), 0);
    (void)written;  // the lock holds without the name
  }
  std::unique_ptr<HubLock> lock(new HubLock);
  lock->held_ = std::make_unique<Held>();
  lock->held_->fd = fd;
  return lock;
}

#endif
