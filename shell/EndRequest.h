// A request to end the studio, as a later instance (or the system) sends it:
// on Linux SIGTERM. The signal handler only writes a byte to a pipe; the
// interface thread reads it and calls `on_request` (Kelvane::EndOnRequest),
// so the edits can be sent before the older instance is ended by force
// (2 s after the request). On Windows the request is a window message that a
// native event filter turns into the same call.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class EndRequest : public QObject {
  Q_OBJECT
 public:
  // Takes SIGTERM over until destroyed; one at a time.
  explicit EndRequest(std::function<void()> on_request, QObject* parent = nullptr);
  ~EndRequest() override;
  EndRequest(const EndRequest&) = delete;
  EndRequest& operator=(const EndRequest&) = delete;

  // Whether SIGTERM now comes here (false when the pipe could not be made:
  // the signal then ends the process as before).
  bool listening() const { return notifier_ != nullptr; }

 private:
  void OnReadable();

  std::function<void()> on_request_;
  QSocketNotifier* notifier_ = nullptr;
};
