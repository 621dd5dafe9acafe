// A small HID port whose reads and writes a test scripts frame by frame.
#pragma once

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "device/HidData.h"
#include "device/HidPort.h"

// Plays a HID device by handing out queued reports and recording what is written. A test fills the
// read queue through Queue or QueueStatus, beforehand or from on_write, which Write calls once it
// has accepted a frame; ReadTimeout then pops one report per call, oldest first. The queue,
// recordings, counters and one-shot failure flags share one mutex, so a reader thread can wait for
// a report while the test queues it.
class ScriptedPort : public hid::HidPort {
 public:
  using Report = std::array<uint8_t, 64>;

  std::vector<hid::HidDeviceEntry> devices{{"hub-0", 0x1818, 2, 0x0300, {}}};
  // Called with each frame written (without the report ID); may queue replies.
  std::function<void(const HidData_t&)> on_write;

  static Report ToReport(const HidData_t& f) {
    Report r{};
    std::memcpy(r.data(), f.bytes(), 64);
    return r;
  }
  // Queues a report; `length` below 64 makes the read return only its first bytes.
  void Queue(const HidData_t& f, std::size_t length = 64) {
    std::lock_guard l(m_);
    reads_.push_back({ToReport(f), length});
    cv_.notify_all();
  }
  void QueueStatus(int page, uint8_t fill, int count = 1) {
    HidData_t f;
    f.value_a = 19;
    f.value_b = page;
    std::memset(f.data, fill, 52);
    for (int i = 0; i < count; ++i) Queue(f);
  }
  std::vector<std::vector<uint8_t>> Writes() {
    std::lock_guard l(m_);
    return writes_;
  }
  void FailNextWrite() { std::lock_guard l(m_); fail_write_ = true; }
  void FailNextRead() { std::lock_guard l(m_); fail_read_ = true; }
  int opens() { std::lock_guard l(m_); return opens_; }
  int closes() { std::lock_guard l(m_); return closes_; }
  std::vector<std::string> opened_paths() { std::lock_guard l(m_); return paths_; }

  std::vector<hid::HidDeviceEntry> Enumerate(uint16_t vid, uint16_t pid) override {
    std::lock_guard l(m_);
    std::vector<hid::HidDeviceEntry> r;
    for (auto& d : devices)
      if ((vid == 0 || d.vendor_id == vid) && (pid == 0 || d.product_id == pid)) r.push_back(d);
    return r;
  }
  Handle OpenPath(const std::string& path) override {
    std::lock_guard l(m_);
    ++opens_;
    paths_.push_back(path);
    // The running count of opens serves as the handle, so the first is 1 and none is null.
    return reinterpret_cast<Handle>(static_cast<intptr_t>(opens_));
  }
  int Write(Handle, const uint8_t* data, std::size_t length) override {
    HidData_t f;
    {
      std::lock_guard l(m_);
      // Recorded ahead of the failure checks, so Writes() also holds frames whose write returned
      // -1.
      writes_.emplace_back(data, data + length);
      if (fail_write_) {
        fail_write_ = false;
        return -1;
      }
      if (length != 65 || data[0] != 0) return -1;
      std::memcpy(f.bytes(), data + 1, 64);
    }
    // The lock has ended by here: a callback that calls Queue takes m_ again, and one thread must
    // not lock a std::mutex twice.
    if (on_write) on_write(f);
    return static_cast<int>(length);
  }
  int ReadTimeout(Handle, uint8_t* data, std::size_t length, int ms) override {
    std::unique_lock l(m_);
    if (fail_read_) {
      fail_read_ = false;
      return -1;
    }
    // 0 polls without waiting, and a negative timeout waits at most one second, so a read with
    // nothing queued still returns.
    if (reads_.empty() && ms != 0) cv_.wait_for(l, std::chrono::milliseconds(ms < 0 ? 1000 : ms));
    if (reads_.empty()) return 0;
    const std::size_t n = std::min<std::size_t>(length, reads_.front().second);
    std::memcpy(data, reads_.front().first.data(), n);
    // The whole report goes even if `length` took only part of it; the rest is not kept for the
    // next read.
    reads_.pop_front();
    return static_cast<int>(n);
  }
  void Close(Handle) override {
    std::lock_guard l(m_);
    ++closes_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::pair<Report, std::size_t>> reads_;
  std::vector<std::vector<uint8_t>> writes_;
  std::vector<std::string> paths_;
  bool fail_write_ = false, fail_read_ = false;
  int opens_ = 0, closes_ = 0;
};
