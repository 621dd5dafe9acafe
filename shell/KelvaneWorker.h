// A background worker whose progress reports are delivered on the thread
// that owns it (the interface thread). Reports never pile up: a report
// made while the last one is still waiting to be handled is dropped, and the
// handler acts on the state it finds when it runs.
//
// With a shortest interval set, reports coming faster than that are handled
// once per interval: the first at once, then one at the end of every
// interval in which any came, so the state after the last report is always
// handled. While they keep coming the worker posts nothing; the owner's
// timer picks them up.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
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
  // The shortest time between two deliveries; zero (the default) delivers
  // each report as soon as the owner's thread gets to it. Set on the owner's
  // thread.
  void SetShortestInterval(std::chrono::milliseconds interval) { interval_ = interval; }
  // Ends the work (through `stop`) and waits for the thread.
  void Join();

  bool Running() const { return thread_.joinable(); }
  // Reports delivered, and reports dropped because one was still pending.
  uint64_t Delivered() const { return delivered_.load(); }
  uint64_t Coalesced() const { return coalesced_.load(); }

 private:
  void Deliver();  // a posted report
  void Tick();     // the end of an interval
  void Handle();

  std::thread thread_;
  std::function<void()> stop_;
  std::chrono::milliseconds interval_{0};
  QTimer tick_;
  // The owner will look at the reports without being posted again.
  std::atomic<bool> pending_{false};
  // A report came since the handler last ran (with an interval set).
  std::atomic<bool> fresh_{false};
  std::atomic<uint64_t> delivered_{0};
  std::atomic<uint64_t> coalesced_{0};
};
