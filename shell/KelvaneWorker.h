// A background worker whose progress reports are delivered on the thread
// that owns it (the interface thread). Reports never pile up: a report
// made while the last one is still waiting to be handled is dropped, and the
// handler acts on the state it finds when it runs.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

class KelvaneWorker : public QObject {
  Q_OBJECT
 public:
  explicit KelvaneWorker(QObject* parent = nullptr);
  ~KelvaneWorker() override;

  // Handler of the progress reports; attach before Start.
  std::function<void()> progress_changed;

  // Runs `work` on a thread of its own. `stop` is called by Join to end it.
  void Start(std::function<void()> work, std::function<void()> stop = {});
  // From any thread: asks for one call of progress_changed on the owner's thread.
  void ReportProgress();
  // Ends the work (through `stop`) and waits for the thread.
  void Join();

  bool Running() const { return thread_.joinable(); }
  // Reports delivered, and reports dropped because one was still pending.
  uint64_t Delivered() const { return delivered_.load(); }
  uint64_t Coalesced() const { return coalesced_.load(); }

 private:
  void Deliver();

  std::thread thread_;
  std::function<void()> stop_;
  std::atomic<bool> pending_{false};
  std::atomic<uint64_t> delivered_{0};
  std::atomic<uint64_t> coalesced_{0};
};
