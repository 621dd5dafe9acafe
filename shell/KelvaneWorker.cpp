#include "shell/KelvaneWorker.h"

#include <QMetaObject>

KelvaneWorker::KelvaneWorker(QObject* parent) : QObject(parent) {}

KelvaneWorker::~KelvaneWorker() { Join(); }

void KelvaneWorker::Start(std::function<void()> work, std::function<void()> stop) {
  if (thread_.joinable()) return;
  stop_ = std::move(stop);
  thread_ = std::thread(std::move(work));
}

void KelvaneWorker::ReportProgress() {
  if (pending_.exchange(true)) {
    coalesced_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // Queued to this object: dropped by Qt if the object is gone by then.
  QMetaObject::invokeMethod(this, &KelvaneWorker::Deliver, Qt::QueuedConnection);
}

void KelvaneWorker::Deliver() {
  // Cleared first, so a pass that ends while the handler runs reports again.
  pending_.store(false);
  delivered_.fetch_add(1, std::memory_order_relaxed);
  if (progress_changed) progress_changed();
}

void KelvaneWorker::Join() {
  if (!thread_.joinable()) return;
  if (stop_) stop_();
  thread_.join();
}
