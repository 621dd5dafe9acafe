#include "shell/KelvaneWorker.h"

#include <QMetaObject>

KelvaneWorker::KelvaneWorker(QObject* parent) : QObject(parent) {
  tick_.setSingleShot(true);
  tick_.setTimerType(Qt::PreciseTimer);
  connect(&tick_, &QTimer::timeout, this, &KelvaneWorker::Tick);
}

KelvaneWorker::~KelvaneWorker() { Join(); }

void KelvaneWorker::Start(std::function<void()> work, std::function<void()> stop) {
  if (thread_.joinable()) return;
  stop_ = std::move(stop);
  thread_ = std::thread(std::move(work));
}

void KelvaneWorker::ReportProgress() {
  fresh_.store(true);
  if (pending_.exchange(true)) {
    coalesced_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // Queued to this object: dropped by Qt if the object is gone by then.
  QMetaObject::invokeMethod(this, &KelvaneWorker::Deliver, Qt::QueuedConnection);
}

void KelvaneWorker::Deliver() {
  if (interval_.count() > 0) {
    if (tick_.isActive()) return;  // the interval's end takes this report
    // Until the interval is up, pending_ stays set: the reports wait for the tick.
    fresh_.store(false);
    tick_.start(interval_);
    Handle();
    return;
  }
  // Cleared first, so a pass that ends while the handler runs reports again.
  pending_.store(false);
  Handle();
}

void KelvaneWorker::Tick() {
  // The next interval starts before the handler runs, so that it ends even
  // inside an event loop the handler opens (a modal dialog).
  if (fresh_.exchange(false)) {
    tick_.start(interval_);
    Handle();
    return;
  }
  // A whole interval without a report: the next one is posted again. One
  // that came while this was decided is handled now.
  pending_.store(false);
  if (fresh_.exchange(false)) {
    pending_.store(true);
    tick_.start(interval_);
    Handle();
  }
}

void KelvaneWorker::Handle() {
  delivered_.fetch_add(1, std::memory_order_relaxed);
  if (progress_changed) progress_changed();
}

void KelvaneWorker::Join() {
  if (!thread_.joinable()) return;
  if (stop_) stop_();
  thread_.join();
}
