/*
 * Turns SIGTERM into a call of `on_request` from the event loop. The handler writes a byte to a
 * pipe, the notifier sees its read end become readable, and OnReadable makes the call. Pipe and
 * former signal action are shared by the process, so one object holds them at a time.
 */
#include "shell/EndRequest.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe: [0] read on the interface thread, [1] written by the handler.
int end_pipe[2] = {-1, -1};
struct sigaction previous_action {};

extern "C" void OnTerminate(int) {
  // Only async-signal-safe calls here; a full pipe already holds a request.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(end_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

EndRequest::EndRequest(std::function<void()> on_request, QObject* parent)
    : QObject(parent), on_request_(std::move(on_request)) {
  if (end_pipe[0] >= 0) return;  // another one listens
  if (pipe2(end_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    end_pipe[0] = end_pipe[1] = -1;
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // Installed only once the pipe exists, as the handler writes to it.
  if (sigaction(SIGTERM, &action, &previous_action) != 0) {
    close(end_pipe[0]);
    close(end_pipe[1]);
    end_pipe[0] = end_pipe[1] = -1;
    return;
  }
  notifier_ = new QSocketNotifier(end_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &EndRequest::OnReadable);
}

EndRequest::~EndRequest() {
  if (!notifier_) return;
  // Put back before the pipe closes, so that no later signal reaches a closed descriptor.
  sigaction(SIGTERM, &previous_action, nullptr);
  delete notifier_;
  close(end_pipe[0]);
  close(end_pipe[1]);
  end_pipe[0] = end_pipe[1] = -1;
}

void EndRequest::OnReadable() {
  char buf[16];
  // Empties the pipe, so several waiting signals make one call.
  while (read(end_pipe[0], buf, sizeof buf) > 0) {
  }
  if (on_request_) on_request_();
}
