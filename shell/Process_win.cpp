// Windows side of process control: a Toolhelp snapshot to find processes,
// their image path and their user's SID to pick only this program's own,
// an end request posted to their windows, then TerminateProcess.
#include <windows.h>

#include <tlhelp32.h>

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <functional>
#include <vector>

#include "shell/Process.h"

namespace process {
namespace {

// Closes a handle on scope exit.
struct Handle {
  HANDLE h = nullptr;
  explicit Handle(HANDLE handle) : h(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Handle() {
    if (h) CloseHandle(h);
  }
  Handle(Handle&& o) noexcept : h(o.h) { o.h = nullptr; }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  explicit operator bool() const { return h != nullptr; }
};

// The message a newer studio posts to an older one's windows.
UINT EndRequestMessage() {
  static const UINT message = RegisterWindowMessageW(L"Kelvane.EndRequest");
  return message;
}

QString Normalised(const QString& path) {
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString ImagePath(HANDLE process) {
  wchar_t buf[MAX_PATH * 4];
  DWORD size = static_cast<DWORD>(std::size(buf));
  if (!QueryFullProcessImageNameW(process, 0, buf, &size)) return {};
  return QString::fromWCharArray(buf, static_cast<int>(size));
}

// The SID of the user a process runs as, as bytes.
std::vector<unsigned char> UserSid(HANDLE process) {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
  const Handle token(raw);
  DWORD size = 0;
  GetTokenInformation(token.h, TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<unsigned char> info(size);
  if (!GetTokenInformation(token.h, TokenUser, info.data(), size, &size)) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
  if (!IsValidSid(sid)) return {};
  const auto* bytes = static_cast<const unsigned char*>(sid);
  return {bytes, bytes + GetLengthSid(sid)};
}

const std::vector<unsigned char>& OwnSid() {
  static const std::vector<unsigned char> sid = UserSid(GetCurrentProcess());
  return sid;
}

// Windows compares file names without regard to case.
bool IsOurs(HANDLE process, const QString& exe) {
  const QString image = ImagePath(process);
  if (image.isEmpty() || Normalised(image).compare(exe, Qt::CaseInsensitive) != 0) return false;
  const std::vector<unsigned char> sid = UserSid(process);
  return !sid.empty() && sid == OwnSid();
}

struct Posting {
  DWORD pid;
  UINT message;
  int posted;
};

BOOL CALLBACK PostToWindowsOf(HWND window, LPARAM param) {
  auto* p = reinterpret_cast<Posting*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == p->pid && PostMessageW(window, p->message, 0, 0)) ++p->posted;
  return TRUE;
}

// Posts `message` to every top-level window of the process; how many got it.
int PostToProcess(DWORD pid, UINT message) {
  Posting p{pid, message, 0};
  EnumWindows(PostToWindowsOf, reinterpret_cast<LPARAM>(&p));
  return p.posted;
}

// The request arrives at a hidden top-level window of its own, so it is
// delivered whatever Qt's platform plugin (offscreen too) and whether or not
// a window is shown yet. Qt's event loop dispatches its messages.
std::function<void()>& EndRequestHandler() {
  static std::function<void()> handler;
  return handler;
}

LRESULT CALLBACK EndRequestWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  static bool asked = false;
  if (message == EndRequestMessage()) {
    // The request reaches each window of this program: act once.
    if (!asked && EndRequestHandler()) {
      asked = true;
      EndRequestHandler()();
    }
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace

QString SelfExecutable() {
  wchar_t buf[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
  if (n == 0 || n >= std::size(buf)) return {};
  return Normalised(QString::fromWCharArray(buf, static_cast<int>(n)));
}

std::vector<pid_t> FindByExecutable(const QString& executable) {
  std::vector<pid_t> found;
  const QString exe = Normalised(executable);
  const DWORD self = GetCurrentProcessId();
  const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.h, &entry); more; more = Process32NextW(snapshot.h, &entry)) {
    if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (process && IsOurs(process.h, exe)) found.push_back(static_cast<pid_t>(entry.th32ProcessID));
  }
  return found;
}

bool TerminateByExecutable(const QString& executable, int wait_ms) {
  using namespace std::chrono;
  const QString exe = Normalised(executable);
  const bool studio = exe.compare(SelfExecutable(), Qt::CaseInsensitive) == 0;
  struct Target {
    Handle process;
    bool asked;
  };
  std::vector<Target> targets;
  for (pid_t pid : FindByExecutable(exe)) {
    // The handle keeps the process object, so a recycled id is never hit;
    // check it again through the handle.
    Handle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                               static_cast<DWORD>(pid)));
    if (!process || !IsOurs(process.h, exe)) continue;
    const UINT message = studio ? EndRequestMessage() : WM_CLOSE;
    const bool asked = PostToProcess(static_cast<DWORD>(pid), message) > 0;
    targets.push_back({std::move(process), asked});
  }
  const auto deadline = steady_clock::now() + milliseconds(wait_ms);
  bool all_gone = true;
  for (Target& t : targets) {
    // A process without windows cannot be asked: it is ended at once.
    if (t.asked) {
      const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
      if (WaitForSingleObject(t.process.h, static_cast<DWORD>(left > 0 ? left : 0)) == WAIT_OBJECT_0) continue;
    }
    if (WaitForSingleObject(t.process.h, 0) == WAIT_OBJECT_0) continue;
    TerminateProcess(t.process.h, 1);
    if (WaitForSingleObject(t.process.h, 500) != WAIT_OBJECT_0) all_gone = false;
  }
  return all_gone;
}

void WatchEndRequests(std::function<void()> on_request) {
  EndRequestHandler() = std::move(on_request);
  static HWND window = [] {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = EndRequestWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"Kelvane.EndRequestWindow";
    RegisterClassW(&wc);
    // Hidden, but top-level (not message-only): EnumWindows finds it.
    return CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           instance, nullptr);
  }();
  (void)window;
}

}  // namespace process
