// The link's writer thread: write commands are handed over and sent from
// here in order, so the interface thread never waits for the hub (hidraw
// writes are synchronous and a stalled hub can block one for seconds).
#include "CKelvane.h"

bool CKelvane::Post(std::function<void(HidData_t&)> fill, int gap_after_ms) {
  const bool live = connected.load() != 0;
  if (on_post) {
    HidData_t frame;
    fill(frame);
    on_post(frame);
  }
  Enqueue({std::move(fill), gap_after_ms, generation_.load(), nullptr});
  return live;
}

bool CKelvane::SendFrame(const std::function<void(HidData_t&)>& fill) {
  bool idle;
  {
    std::lock_guard lock(queue_mutex_);
    idle = queue_.empty() && !writing_;
  }
  if (idle) {
    // Nothing handed over is waiting: sent from here, without the hop to
    // the writer (the firmware transfer sends a packet per go-ahead).
    auto frame = LockForWrite(frame_mutex_, frame_waiters_);
    fill(out);
    return WriteLocked();
  }
  auto sent = std::make_shared<std::promise<bool>>();
  std::future<bool> result = sent->get_future();
  Enqueue({fill, 0, generation_.load(), sent});
  return result.get();
}

void CKelvane::Enqueue(Outgoing item) {
  // A frame its sender waits for wakes the writer even while it looks by itself.
  bool wake = item.sent != nullptr;
  {
    std::lock_guard lock(queue_mutex_);
    if (!writer_.joinable()) writer_ = std::thread([this] { WriterLoop(); });
    queue_.push_back(std::move(item));
    wake = wake || !writer_looking_;
  }
  if (wake) queue_cv_.notify_all();
}

bool CKelvane::FlushWrites(int timeout_ms) {
  std::unique_lock lock(queue_mutex_);
  // The caller waits for what is queued: a writer looking by itself takes it now.
  queue_cv_.notify_all();
  const bool idle = queue_cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                       [this] { return queue_.empty() && !writing_; });
  const bool all = idle && !write_lost_;
  if (idle) write_lost_ = false;
  return all;
}

void CKelvane::WriterLoop() {
  std::unique_lock lock(queue_mutex_);
  for (;;) {
    // A drag hands over a frame per pointer move. Waking a sleeping thread
    // for each costs the interface thread more than the write itself, so
    // after a write the writer looks for the next one every millisecond for
    // a while; frames handed over meanwhile need no wake-up.
    writer_looking_ = true;
    for (int look = 0; look < kWriterLooks && queue_.empty() && !writer_stop_; ++look)
      queue_cv_.wait_for(lock, std::chrono::milliseconds(1));
    writer_looking_ = false;
    queue_cv_.wait(lock, [this] { return writer_stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything went out
    Outgoing item = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    lock.unlock();

    bool ok = false;
    {
      auto frame = LockForWrite(frame_mutex_, frame_waiters_);
      // A frame meant for a connection that has since been lost is not
      // sent to the hub found next: the full read brings its values back.
      if (item.sent || item.generation == generation_.load()) {
        item.fill(out);
        ok = WriteLocked(false, item.gap_after_ms);
      }
    }
    if (item.sent) item.sent->set_value(ok);

    lock.lock();
    writing_ = false;
    if (!ok) write_lost_ = true;
    queue_cv_.notify_all();
  }
}
