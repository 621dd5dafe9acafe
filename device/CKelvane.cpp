#include "CKelvane.h"

#include <algorithm>
#include <cstddef>
#include <thread>

#include "Hubs.h"
#include "Protocol.h"

using namespace std::chrono;
using hid::HidPort;

namespace {

std::mutex g_port_mutex;
std::shared_ptr<HidPort> g_port;

}  // namespace

void SetHidPort(std::shared_ptr<HidPort> port) {
  std::lock_guard lock(g_port_mutex);
  g_port = std::move(port);
}

std::shared_ptr<HidPort> ActiveHidPort() {
  std::lock_guard lock(g_port_mutex);
  if (!g_port) g_port = hid::MakeHidapiPort();
  return g_port;
}

int GetHandle(uint16_t vid, uint16_t pid, int32_t* rev, HidPort::Handle* handle,
              std::string* open_error, const std::string& wanted, hid::HidDeviceEntry* opened,
              int* present, std::unique_ptr<HubLock>* lock, std::string* busy) {
  return GetHandleOn(*ActiveHidPort(), vid, pid, rev, handle, open_error, wanted, opened, present, lock, busy);
}

int GetHandleOn(HidPort& port_ref, uint16_t vid, uint16_t pid, int32_t* rev, HidPort::Handle* handle,
                std::string* open_error, const std::string& wanted, hid::HidDeviceEntry* opened,
                int* present, std::unique_ptr<HubLock>* lock, std::string* busy) {
  HidPort* port = &port_ref;
  std::string why;
  if (busy != nullptr) busy->clear();
  int matching = 0;
  std::vector<hid::HidDeviceEntry> candidates;
  // Only devices that already match are opened: nothing else is touched.
  for (auto& dev : port->Enumerate(vid, pid)) {
    if (dev.vendor_id != vid || dev.product_id != pid) continue;
    ++matching;
    if (wanted.empty() || HubNamed(dev, wanted)) candidates.push_back(std::move(dev));
  }
  if (present != nullptr) *present = matching;
  for (const auto& dev : candidates) {
    std::unique_ptr<HubLock> taken;
    if (lock != nullptr && port->Shared()) {
      std::string holder;
      taken = HubLock::Take(HubIdentity(dev), &holder);
      if (!taken) {
        if (busy != nullptr && busy->empty()) *busy = holder;
        continue;
      }
    }
    HidPort::Handle h = port->OpenPath(dev.path);
    *handle = h;
    if (h == nullptr) {
      if (why.empty()) why = port->OpenError();
      if (why.empty()) why = "cannot open " + dev.path;
      continue;
    }
    *rev = dev.release_number;
    if (open_error != nullptr) open_error->clear();
    if (opened != nullptr) *opened = dev;
    if (lock != nullptr) *lock = std::move(taken);
    return 1;
  }
  *handle = nullptr;
  if (open_error != nullptr) *open_error = why;
  return 0;
}

CKelvane kelvane;

CKelvane::CKelvane(SKelvane_Flash* image) : image_(image) {}

CKelvane::~CKelvane() {
  // Frames already handed over still go out before the handle closes.
  {
    std::lock_guard lock(queue_mutex_);
    writer_stop_ = true;
  }
  queue_cv_.notify_all();
  if (writer_.joinable()) writer_.join();
  CloseHandle();
}

void CKelvane::CloseHandle() {
  std::lock_guard io(io_mutex_);
  CloseHandleLocked();
}

void CKelvane::CloseHandleLocked() {
  if (handle_ != nullptr && port_) port_->Close(handle_);
  handle_ = nullptr;
  port_.reset();
  lock_.reset();
}

bool CKelvane::GetKelvaneHandle() {
  std::lock_guard io(io_mutex_);
  // A lost connection's handle is closed before a new one is opened.
  CloseHandleLocked();
  {
    std::lock_guard lock(own_port_mutex_);
    port_ = own_port_;
  }
  if (!port_) port_ = ActiveHidPort();
  int32_t rev = revision.load();
  HidPort::Handle h = nullptr;
  std::string why;
  hid::HidDeviceEntry opened;
  int present = 0;
  std::string busy;
  const int found = GetHandleOn(*port_, kKelvaneVid, kKelvanePid, &rev, &h, &why, ChosenHub(), &opened, &present,
                                &lock_, &busy);
  handle_ = h;
  hubs_present.store(present);
  {
    std::lock_guard lock(hub_mutex_);
    in_use_by_ = std::move(busy);
  }
  if (found) {
    revision.store(rev);
    std::lock_guard lock(hub_mutex_);
    // One of several: keep to it, so that its loss never opens the other.
    if (chosen_.empty() && present > 1) chosen_ = HubIdentity(opened);
    open_hub_ = std::move(opened);
  }
  {
    std::lock_guard lock(open_error_mutex_);
    open_error_ = std::move(why);
  }
  return found != 0;
}

void CKelvane::UsePort(std::shared_ptr<HidPort> port) {
  {
    std::lock_guard lock(own_port_mutex_);
    own_port_ = std::move(port);
  }
  {
    // A hub chosen on the other port is not looked for on this one.
    std::lock_guard lock(hub_mutex_);
    chosen_.clear();
  }
  Drop();
}

void CKelvane::ChooseHub(const std::string& identity) {
  bool other = false;
  {
    std::lock_guard lock(hub_mutex_);
    chosen_ = identity;
    other = !identity.empty() && !HubNamed(open_hub_, identity);
  }
  if (other && connected.load()) Drop();
}

std::string CKelvane::ChosenHub() const {
  std::lock_guard lock(hub_mutex_);
  return chosen_;
}

std::string CKelvane::InUseBy() const {
  std::lock_guard lock(hub_mutex_);
  return in_use_by_;
}

hid::HidDeviceEntry CKelvane::OpenHub() const {
  std::lock_guard lock(hub_mutex_);
  return open_hub_;
}

void CKelvane::Drop() {
  CloseHandle();
  MarkFailed();
}

std::string CKelvane::OpenError() const {
  std::lock_guard lock(open_error_mutex_);
  return open_error_;
}

void CKelvane::MarkFailed() {
  generation_.fetch_add(1);
  connected.store(0);
  just_connected.store(0);
  needs_full_read.store(1);
  stream_stopped.store(false);
}

std::unique_lock<std::mutex> CKelvane::LockForWrite(std::mutex& m, std::atomic<int>& waiting) {
  waiting.fetch_add(1);
  std::unique_lock lock(m);
  waiting.fetch_sub(1);
  return lock;
}

void CKelvane::GiveWay(const std::atomic<int>& waiting) const {
  while (waiting.load() > 0 && !stop_.load()) std::this_thread::yield();
}

bool CKelvane::Write() {
  auto frame = LockForWrite(frame_mutex_, frame_waiters_);
  return WriteLocked();
}

bool CKelvane::WriteLocked(bool drain, int gap_after_ms) {
  // Kept even while the program ends: the last names or RPM pages sent on
  // the way out need their pause as much as any.
  // Until the time, not once: on Windows a sleep may end a little early, and
  // libstdc++ does not sleep again for a steady clock.
  while (steady_clock::now() < quiet_until_) std::this_thread::sleep_until(quiet_until_);
  if (drain && !DrainLocked()) return false;
  uint8_t report[wire::kOutBytes];
  wire::ToWire(out, report);
  int n = -1;
  {
    auto io = LockForWrite(io_mutex_, io_waiters_);
    if (handle_ != nullptr) n = port_->Write(handle_, report, sizeof report);
  }
  quiet_until_ = steady_clock::now() + milliseconds(gap_after_ms);
  if (n < 0) {
    transferred.store(0);
    MarkFailed();
    return false;
  }
  transferred.store(static_cast<uint32_t>(n));
  return true;
}

bool CKelvane::DrainLocked() {
  // The hub's queue holds 64 reports and drops the newest when full: under
  // a fast status stream a reply would find no room. Take what is waiting,
  // as a poll pass does, but never without bound.
  const auto until = steady_clock::now() + kDrainTime;
  for (int n = 0; n < kDrainLimit && steady_clock::now() < until; ++n) {
    const ReadResult r = ReadFor(0);
    if (r == ReadResult::kFailed) return false;
    if (r != ReadResult::kReport) break;
    ApplyStatus(in);
  }
  return true;
}

bool CKelvane::Read() { return ReadFor(kCommandTimeoutMs) == ReadResult::kReport; }

ReadResult CKelvane::ReadFor(int timeout_ms, bool poll_side) {
  // hidapi is not safe for a read and a write on one handle at once, so
  // every call runs under io_mutex_, in slices of a millisecond: a write
  // from another thread waits at most one slice.
  const auto deadline = steady_clock::now() + milliseconds(timeout_ms);
  uint8_t report[wire::kReportBytes];
  for (;;) {
    if (stop_.load()) return ReadResult::kAborted;
    // The firmware update owns the link: a pending status read gives way.
    if (poll_side && updating.load()) return ReadResult::kAborted;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    const int slice = timeout_ms == 0 ? 0 : static_cast<int>(std::clamp<long long>(left, 0, kIoSliceMs));
    int n;
    GiveWay(io_waiters_);
    {
      std::lock_guard io(io_mutex_);
      n = handle_ != nullptr ? port_->ReadTimeout(handle_, report, sizeof report, slice) : -1;
    }
    if (n < 0) {
      transferred.store(0);
      MarkFailed();
      return ReadResult::kFailed;
    }
    if (n > 0) {
      // A short report is zero-filled; `transferred` keeps its length, by
      // which a reply or status page too short for its fields is refused.
      if (static_cast<std::size_t>(n) < sizeof report) std::memset(report + n, 0, sizeof report - n);
      wire::FromWire(report, in);
      transferred.store(static_cast<uint32_t>(n));
      if (in.value_a == proto::kStatusMark) last_status_.store(steady_clock::now().time_since_epoch().count());
      last_value_b.store(in.value_b);
      return ReadResult::kReport;
    }
    if (timeout_ms == 0 || steady_clock::now() >= deadline) return ReadResult::kTimeout;
  }
}

void CKelvane::RequestStop() {
  {
    std::lock_guard lock(stop_mutex_);
    stop_.store(true);
  }
  stop_cv_.notify_all();
}

void CKelvane::Pause(int milliseconds_) {
  std::unique_lock lock(stop_mutex_);
  stop_cv_.wait_for(lock, milliseconds(milliseconds_), [this] { return stop_.load(); });
}

void CKelvane::ApplyStatus(const HidData_t& report) {
  if (report.value_a != proto::kStatusMark) return;
  // A report too short for its page's entries is not a status page.
  const std::size_t entries = report.value_b == 0 ? 52 : 7;
  if (transferred.load() < offsetof(HidData_t, data) + entries) return;
  if (report.value_b == 0) {
    for (int i = 0; i <= 51; ++i) live_input[i].store(report.data[i], std::memory_order_relaxed);
  } else {
    for (int i = 0; i <= 6; ++i) live_input[52 + i].store(report.data[i], std::memory_order_relaxed);
  }
}

void CKelvane::ReadInput() {
  if (connected.load() == 0) {
    const bool found = GetKelvaneHandle();
    if (found) {
      generation_.fetch_add(1);
      last_status_.store(steady_clock::now().time_since_epoch().count());
      stream_stopped.store(false);
    }
    connected.store(found ? 1 : 0);
    if (found) just_connected.store(1);
    return;
  }
  if (ReadFor(kStatusWaitMs, true) != ReadResult::kReport) return;
  ApplyStatus(in);
  // The hub streams faster than one report a pass: take what is already
  // waiting too, so the live values are current, but never without bound.
  const auto until = steady_clock::now() + kDrainTime;
  for (int n = 1; n < kDrainLimit && steady_clock::now() < until; ++n) {
    if (ReadFor(0, true) != ReadResult::kReport) break;
    ApplyStatus(in);
  }
}
