// The simulated hub's transport: handles, per-handle input queues, the
// status stream, delayed replies, faults and the firmware updater.
#include "sim/SimHub.h"

#include <algorithm>
#include <cmath>

#include "sim/SimProtocol.h"

namespace {
// Guards g_settle alone. The hook is shared by the whole process, so one setting serves every hub,
// whichever hub it was set through.
std::mutex g_settle_mutex;
std::function<void()> g_settle;

// Runs a copy of the hook with no lock held, so the hook may itself call a hub or replace the
// hook. Callers keep to this by settling before they take mutex_. With no hook set it does
// nothing.
void Settle() {
  std::function<void()> settle;
  {
    std::lock_guard lock(g_settle_mutex);
    settle = g_settle;
  }
  if (settle) settle();
}
}  // namespace


namespace sim {

using namespace std::chrono;
using hid::HidDeviceEntry;

namespace {

// Firmware sub-commands.
constexpr uint8_t kStart = 1;
// The one sub-command the hub sends; the other three come from the host.
constexpr uint8_t kGoAhead = 2;
constexpr uint8_t kPacket = 3;
constexpr uint8_t kRestart = 4;  // restart request and end of transfer alike

// A zero ID is a wildcard, so 0 and 0 match every device.
bool Matches(const HidDeviceEntry& d, uint16_t vendor_id, uint16_t product_id) {
  return (vendor_id == 0 || d.vendor_id == vendor_id) && (product_id == 0 || d.product_id == product_id);
}

// A handle is a number dressed as a pointer and is never dereferenced, so an unknown one is merely
// a failed map lookup.
uintptr_t Key(hid::HidPort::Handle h) { return reinterpret_cast<uintptr_t>(h); }

}  // namespace

// Byte 0 is the report ID and is skipped; the frame starts behind it.
HidData_t Decode(const Report& report) {
  HidData_t frame;
  std::memcpy(frame.bytes(), report.data() + 1, wire::kReportBytes);
  return frame;
}

// next_status_at_ is copied from epoch_, so epoch_ must be declared before it in the class. epoch_
// is also time zero for the lively values.
SimHub::SimHub(uint16_t release_number)
    : release_(release_number), epoch_(Clock::now()), next_status_at_(epoch_) {
  std::memset(config_.bytes(), 0, img::kSize);
}

SimHub::~SimHub() = default;

// ---- HidPort --------------------------------------------------------------

std::vector<HidDeviceEntry> SimHub::Enumerate(uint16_t vendor_id, uint16_t product_id) {
  std::lock_guard lock(mutex_);
  AdvanceLocked(Clock::now());
  std::vector<HidDeviceEntry> found;
  auto add = [&](const HidDeviceEntry& d) {
    if (Matches(d, vendor_id, product_id)) found.push_back(d);
  };
  for (const auto& d : before_hub_) add(d);
  if (plugged_) add(HidDeviceEntry{path_, kHubVendor, kHubProduct, release_, serial_});
  for (const auto& d : after_hub_) add(d);
  return found;
}

hid::HidPort::Handle SimHub::OpenPath(const std::string& path) {
  std::lock_guard lock(mutex_);
  AdvanceLocked(Clock::now());
  const bool hub = plugged_ && path == path_;
  auto same_path = [&](const HidDeviceEntry& d) { return d.path == path; };
  const bool other = std::any_of(before_hub_.begin(), before_hub_.end(), same_path) ||
                     std::any_of(after_hub_.begin(), after_hub_.end(), same_path);
  if (!hub && !other) return nullptr;
  // Must never be 0: that key would turn into nullptr, which means the open failed.
  const uintptr_t key = next_handle_++;  // never reused, so a closed handle stays unknown
  handles_[key] = OpenHandle{path, hub, false, {}};
  ++total_opens_;
  ++opens_by_path_[path];
  return reinterpret_cast<Handle>(key);
}

int SimHub::Write(Handle h, const uint8_t* data, std::size_t length) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  // Time is brought up to now before the frame acts, so reports already due go out with the old
  // state and a restart that has fallen due is finished first.
  AdvanceLocked(now);
  OpenHandle* open = FindLocked(h);
  // A handle opened before the hub went away stays stale even after its return; the caller has to
  // close it and open the path again.
  if (open == nullptr || open->stale) return -1;
  // The hub has unnumbered reports: report ID 0, then exactly 64 bytes.
  if (data == nullptr || length != wire::kOutBytes || data[0] != wire::kReportId) {
    ++rejected_writes_;
    return -1;
  }
  // Only a write with a live handle and the right form uses up this fault. The failed frame is not
  // recorded and does not reach the hub.
  if (fail_write_) {
    fail_write_ = false;
    return -1;
  }
  if (open->hub) {
    Report report;
    std::memcpy(report.data(), data, report.size());
    // Recorded even while the hub is silent; silence only stops it from acting on the frame.
    // received_ and received_at_ grow together, so the same index in both is the same frame.
    received_.push_back(report);
    received_at_.push_back(now);
    if (!silent_) HandleFrameLocked(now, Decode(report));
    // The frame may have queued a reply that is due sooner than the moment a blocked reader is
    // sleeping towards.
    arrived_.notify_all();
  }
  return static_cast<int>(length);
}

// Gives the number of bytes copied, 0 when the time runs out, or -1 on failure. A negative timeout
// waits without end, and 0 looks once without sleeping. Each turn brings the hub up to date, looks
// in the queue, then sleeps until something can change.
int SimHub::ReadTimeout(Handle h, uint8_t* data, std::size_t length, int milliseconds_) {
  std::unique_lock lock(mutex_);
  const auto start = Clock::now();
  const auto deadline = milliseconds_ < 0 ? Clock::time_point::max() : start + milliseconds(milliseconds_);
  for (;;) {
    const auto now = Clock::now();
    AdvanceLocked(now);
    // Looked up again on every turn: the wait releases the lock, and Close on another thread may
    // have erased the entry meanwhile.
    OpenHandle* open = FindLocked(h);
    if (open == nullptr || open->stale || data == nullptr) return -1;
    if (fail_read_) {
      fail_read_ = false;
      return -1;
    }
    if (!open->queue.empty()) {
      // A shorter buffer gets the start of the report and the rest is lost, since the whole report
      // leaves the queue. No report ID is put in front.
      const std::size_t n = std::min(length, wire::kReportBytes);
      std::memcpy(data, open->queue.front().data(), n);
      open->queue.pop_front();
      return static_cast<int>(n);
    }
    if (now >= deadline) return 0;
    // Nothing runs in the background: sleep until the next report falls due
    // or another thread writes, injects or unplugs.
    const auto wake = std::min(deadline, NextEventLocked());
    // The largest time point means no deadline and no event ahead. A timed wait on it could
    // overflow when converted to another clock, so this case waits for a notification only.
    if (wake == Clock::time_point::max())
      arrived_.wait(lock);
    else
      arrived_.wait_until(lock, wake);
  }
}

void SimHub::Close(Handle h) {
  std::lock_guard lock(mutex_);
  // An unknown handle erases nothing. A reader blocked on this one is woken below, no longer finds
  // its entry and returns -1.
  handles_.erase(Key(h));
  arrived_.notify_all();
}

// ---- Presence and handles -------------------------------------------------

void SimHub::Unplug() {
  std::lock_guard lock(mutex_);
  AdvanceLocked(Clock::now());
  // If the hub is already away for a restart, only its planned return is cancelled.
  // release_when_back_ stays, so a later Plug still brings it back with the release that restart
  // was leading to.
  if (plugged_) GoAwayLocked(std::nullopt, release_);
  back_at_.reset();
}

void SimHub::Plug() {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  AdvanceLocked(now);
  // Also cuts a running restart short: the hub returns now, and its planned return is cleared.
  if (!plugged_) ComeBackLocked(now);
  arrived_.notify_all();
}

bool SimHub::plugged() {
  std::lock_guard lock(mutex_);
  AdvanceLocked(Clock::now());
  return plugged_;
}

void SimHub::SetReleaseNumber(uint16_t release) {
  std::lock_guard lock(mutex_);
  release_ = release;
  // Set as well so that a hub which is away returns with this number, in place of the one its
  // restart had chosen.
  release_when_back_ = release;
}

uint16_t SimHub::release_number() {
  std::lock_guard lock(mutex_);
  AdvanceLocked(Clock::now());
  return release_;
}

void SimHub::SetIdentity(const std::string& path, const std::string& serial) {
  std::lock_guard lock(mutex_);
  // Open handles go on working, because they remember that they belong to the hub and do not
  // compare paths again. Listing and opening use the new path from here on.
  path_ = path;
  serial_ = serial;
}

std::string SimHub::path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

void SimHub::AddDevice(const HidDeviceEntry& device, bool before_hub) {
  std::lock_guard lock(mutex_);
  (before_hub ? before_hub_ : after_hub_).push_back(device);
}

int SimHub::open_handles() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(handles_.size());
}

int SimHub::total_opens() const {
  std::lock_guard lock(mutex_);
  return total_opens_;
}

int SimHub::opens_of(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = opens_by_path_.find(path);
  return it == opens_by_path_.end() ? 0 : it->second;
}

// ---- Configuration and live values ----------------------------------------

SKelvane_Flash SimHub::Configuration() const {
  Settle();
  std::lock_guard lock(mutex_);
  return config_;
}

void SimHub::SetConfiguration(const SKelvane_Flash& image) {
  std::lock_guard lock(mutex_);
  config_ = image;
}

void SimHub::MutateConfiguration(const std::function<void(SKelvane_Flash&)>& change) {
  std::lock_guard lock(mutex_);
  // Runs under the lock, so no other thread sees a half-changed image. The callback should touch
  // only the image it is given and not call back into this hub.
  change(config_);
}

void SimHub::SetReplyDelay(microseconds delay) {
  std::lock_guard lock(mutex_);
  reply_delay_ = std::max(delay, microseconds(0));
}

void SimHub::SetStatusRate(double reports_per_second) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  AdvanceLocked(now);
  // A rate of 1000 gives a period of 1,000,000 ns. Rates above two billion would round to 0, which
  // means the stream is off, hence the floor of 1 ns. A rate of zero or less does switch it off.
  period_ = reports_per_second > 0
                ? std::max(nanoseconds(1), nanoseconds(std::llround(1e9 / reports_per_second)))
                : nanoseconds(0);
  // The due time stands still while the stream is off, so without this a new rate would begin with
  // a burst of overdue reports.
  next_status_at_ = now;
  arrived_.notify_all();
}

void SimHub::SetLive(int entry, uint8_t value) {
  std::lock_guard lock(mutex_);
  if (entry < 0 || entry >= kLiveCount) return;
  AdvanceLocked(Clock::now());  // reports already due carry the old value
  live_[static_cast<std::size_t>(entry)] = value;
}

uint8_t SimHub::live(int entry) const {
  std::lock_guard lock(mutex_);
  return entry >= 0 && entry < kLiveCount ? live_[static_cast<std::size_t>(entry)] : 0;
}

void SimHub::SetLively(bool on) {
  std::lock_guard lock(mutex_);
  // Reports due before the switch are made first, with the values of the old mode.
  AdvanceLocked(Clock::now());
  lively_ = on;
}

void SimHub::SetRestless(bool on) {
  std::lock_guard lock(mutex_);
  AdvanceLocked(Clock::now());
  restless_ = on;
}

void SimHub::SetNumbered(bool on) {
  std::lock_guard lock(mutex_);
  AdvanceLocked(Clock::now());
  numbered_ = on;
}

NewestReport SimHub::Newest() {
  std::lock_guard lock(mutex_);
  AdvanceLocked(Clock::now());
  return newest_;
}

// ---- Record ---------------------------------------------------------------

void SimHub::SetSettleHook(std::function<void()> settle) {
  std::lock_guard lock(g_settle_mutex);
  g_settle = std::move(settle);
}

std::vector<Report> SimHub::Received() const {
  Settle();
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<Clock::time_point> SimHub::ReceivedTimes() const {
  Settle();
  std::lock_guard lock(mutex_);
  return received_at_;
}

std::vector<HidData_t> SimHub::ReceivedFrames() const {
  Settle();
  // ArrivedFrames is the same record without settling, so the settle hook can look at it without
  // starting itself again.
  return ArrivedFrames();
}

std::vector<HidData_t> SimHub::ArrivedFrames() const {
  std::lock_guard lock(mutex_);
  std::vector<HidData_t> frames;
  frames.reserve(received_.size());
  for (const auto& r : received_) frames.push_back(Decode(r));
  return frames;
}

void SimHub::ClearReceived() {
  // Settled before the wipe, so frames the hook lets arrive are cleared too and do not turn up in
  // the next record.
  Settle();
  std::lock_guard lock(mutex_);
  received_.clear();
  received_at_.clear();
}

int SimHub::rejected_writes() const {
  std::lock_guard lock(mutex_);
  return rejected_writes_;
}

std::size_t SimHub::dropped_reports() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

// ---- Faults ---------------------------------------------------------------

void SimHub::DropReplies(int count) {
  std::lock_guard lock(mutex_);
  // Replaces the count still left over instead of adding to it.
  drop_replies_ = std::max(count, 0);
}

void SimHub::InsertBeforeNextReply(int status_reports) {
  std::lock_guard lock(mutex_);
  // An empty entry stands for a status report that is made only when the reply is, with the live
  // values of that moment. Repeated calls add up.
  for (int i = 0; i < status_reports; ++i) before_reply_.emplace_back(std::nullopt);
}

void SimHub::InsertBeforeNextReply(const std::vector<HidData_t>& frames) {
  std::lock_guard lock(mutex_);
  for (const auto& f : frames) before_reply_.emplace_back(f);
}

void SimHub::FailNextRead() {
  std::lock_guard lock(mutex_);
  // Checked ahead of the queue, so a waiting report is kept for the read after. The notification
  // makes a read that is already blocked fail too.
  fail_read_ = true;
  arrived_.notify_all();
}

void SimHub::FailNextWrite() {
  std::lock_guard lock(mutex_);
  fail_write_ = true;
}

void SimHub::SetSilent(bool silent) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  AdvanceLocked(now);
  if (silent_ && !silent) next_status_at_ = now;  // no backlog from the silent spell
  silent_ = silent;
  arrived_.notify_all();
}

void SimHub::Flood(int status_reports) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  AdvanceLocked(now);
  // Delivered at once, whatever the status rate and even while silent. What goes beyond
  // kQueueLimit on a handle is dropped and counted.
  for (int i = 0; i < status_reports; ++i) DeliverLocked(MakeStatusLocked(now));
  arrived_.notify_all();
}

void SimHub::Inject(const HidData_t& frame) {
  std::lock_guard lock(mutex_);
  AdvanceLocked(Clock::now());
  InputReport report;
  std::memcpy(report.data(), frame.bytes(), report.size());
  // Goes straight into the queues, past pending_, so neither the reply delay nor DropReplies
  // touches it.
  DeliverLocked(report);
  arrived_.notify_all();
}

// ---- Firmware -------------------------------------------------------------

void SimHub::SetRestartDelay(milliseconds delay) {
  std::lock_guard lock(mutex_);
  restart_delay_ = std::max(delay, milliseconds(0));
}

void SimHub::SetUpdatedRelease(uint16_t release) {
  std::lock_guard lock(mutex_);
  updated_release_ = release;
}

void SimHub::SetConfigurationAfterUpdate(std::optional<SKelvane_Flash> image) {
  std::lock_guard lock(mutex_);
  after_update_ = std::move(image);
}

bool SimHub::in_updater() {
  std::lock_guard lock(mutex_);
  AdvanceLocked(Clock::now());
  // release_ keeps its old value while the hub is away and changes only on its return, so the
  // number alone would still say updater during the final restart.
  return plugged_ && release_ == kUpdaterRelease;
}

int SimHub::restarts() const {
  std::lock_guard lock(mutex_);
  return restarts_;
}

FirmwareTransfer SimHub::Firmware() const {
  std::lock_guard lock(mutex_);
  return firmware_;
}

void SimHub::StallFirmwareAfter(int32_t index) {
  std::lock_guard lock(mutex_);
  // Packets beyond this index are still recorded but get no go-ahead. It stays in force for later
  // transfers as well.
  stall_after_ = index;
}

void SimHub::RejectNextGoAheads(int count, uint16_t param) {
  std::lock_guard lock(mutex_);
  reject_go_aheads_ = std::max(count, 0);
  reject_param_ = param == 0 ? 1 : param;
}

void SimHub::RepeatPacketOnce(int32_t index) {
  std::lock_guard lock(mutex_);
  repeat_packet_ = index;
}

// ---- The hub's side --------------------------------------------------------

void SimHub::HandleFrameLocked(Clock::time_point now, const HidData_t& frame) {
  // Comes before the updater check because the firmware group is understood in both modes.
  if (frame.command == protocol::kFirmwareGroup) {
    HandleFirmwareLocked(now, frame);
    return;
  }
  if (release_ == kUpdaterRelease) return;  // the updater knows only the transfer
  if (frame.command == protocol::kReadGroup) {
    HidData_t reply;
    // A read that ReadReply turns down gets no answer at all; writes are never answered.
    if (protocol::ReadReply(config_, frame, reply)) ReplyLocked(now, reply);
  } else if (frame.command == protocol::kWriteGroup) {
    protocol::ApplyWrite(config_, frame);
  }
}

void SimHub::HandleFirmwareLocked(Clock::time_point now, const HidData_t& frame) {
  if (release_ != kUpdaterRelease) {
    // At normal firmware only the restart request counts: into the updater.
    if (frame.sub == kRestart) {
      // A full update restarts twice: here into the updater, and again when the transfer ends.
      ++restarts_;
      GoAwayLocked(now + restart_delay_, kUpdaterRelease);
    }
    return;
  }
  // Asks the host for packet `index`. A rejection changes only param, and it is used up even if
  // ReplyLocked then drops the reply.
  auto go_ahead = [&](int32_t index) {
    HidData_t g;
    g.command = protocol::kFirmwareGroup;
    g.sub = kGoAhead;
    if (reject_go_aheads_ > 0) {
      --reject_go_aheads_;
      g.param = reject_param_;
    }
    g.value_b = index;
    ReplyLocked(now, g);
  };
  switch (frame.sub) {
    case kStart:
      // A new start forgets the packets and the ended mark of any earlier transfer.
      firmware_ = FirmwareTransfer{};
      firmware_.started = true;
      firmware_.packet_count = frame.value_a;
      firmware_.image_length = frame.value_b;
      go_ahead(0);
      break;
    case kPacket: {
      FirmwarePacket packet;
      packet.index = frame.value_b;
      std::memcpy(packet.bytes.data(), frame.data, packet.bytes.size());
      // Stored before any check, so the record also holds repeated packets, those past the stall
      // point and those sent without a start.
      firmware_.packets.push_back(packet);
      if (!firmware_.started) break;
      if (stall_after_ && packet.index > *stall_after_) break;
      // With a packet_count of 10, packet 3 asks for 4, while packets 10 and 15 both ask for 11.
      // The sums are done in 64 bits because index + 1 could overflow 32.
      int64_t next = std::min<int64_t>(int64_t{packet.index} + 1, int64_t{firmware_.packet_count} + 1);
      if (repeat_packet_ && *repeat_packet_ == packet.index) {
        // Cleared before asking, so the second copy of the packet moves the transfer on.
        repeat_packet_.reset();
        next = packet.index;
      }
      // Past packet_count the hub asks for packet_count + 1: the transfer is over.
      go_ahead(static_cast<int32_t>(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX)));
      break;
    }
    case kRestart:
      firmware_.ended = true;
      ++restarts_;
      // The new configuration is in place at once, but the new release shows only after the
      // restart delay.
      if (after_update_) config_ = *after_update_;
      GoAwayLocked(now + restart_delay_, updated_release_);
      break;
    default:
      break;
  }
}

void SimHub::ReplyLocked(Clock::time_point now, const HidData_t& reply) {
  // A dropped reply leaves before_reply_ alone, so the inserted frames wait for the next reply
  // that does go out.
  if (drop_replies_ > 0) {
    --drop_replies_;
    return;
  }
  const auto at = now + reply_delay_;
  for (const auto& extra : before_reply_) {
    if (extra) {
      PostLocked(at, *extra);
    } else {
      // Made now but delivered at the reply's time. The extras and the reply share one time, and
      // PostLocked keeps their order, so the reply comes last.
      InputReport status = MakeStatusLocked(now);
      HidData_t frame;
      std::memcpy(frame.bytes(), status.data(), status.size());
      PostLocked(at, frame);
    }
  }
  before_reply_.clear();
  PostLocked(at, reply);
}

void SimHub::PostLocked(Clock::time_point at, const HidData_t& frame) {
  Pending p{at, {}};
  std::memcpy(p.report.data(), frame.bytes(), p.report.size());
  // Kept in time order; equal times keep the order they were posted in.
  const auto pos = std::upper_bound(pending_.begin(), pending_.end(), at,
                                    [](Clock::time_point t, const Pending& q) { return t < q.at; });
  // A reply posted later can still go out first if the reply delay was shortened in between.
  pending_.insert(pos, p);
}

// Takes the hub off the bus: its handles go stale and undelivered replies are lost. Without
// back_at it stays away until Plug. The handles remain in the map, and in open_handles(), until
// they are closed.
void SimHub::GoAwayLocked(std::optional<Clock::time_point> back_at, uint16_t release) {
  for (auto& [key, open] : handles_) {
    if (!open.hub) continue;
    open.stale = true;
    open.queue.clear();
  }
  pending_.clear();
  before_reply_.clear();
  plugged_ = false;
  back_at_ = back_at;
  release_when_back_ = release;
  arrived_.notify_all();
}

// `at` is the moment of return, which may lie in the past when a planned return is noticed late;
// the stream then runs from that moment, not from now. Old handles stay stale.
void SimHub::ComeBackLocked(Clock::time_point at) {
  plugged_ = true;
  back_at_.reset();
  release_ = release_when_back_;
  next_status_at_ = at;
}

// ---- The output stream ------------------------------------------------------

bool SimHub::StreamingLocked() const { return plugged_ && !silent_ && period_.count() > 0; }

// The earliest moment at which AdvanceLocked would have work, or the largest time point if nothing
// is planned. ReadTimeout sleeps until then.
Clock::time_point SimHub::NextEventLocked() const {
  auto next = Clock::time_point::max();
  if (StreamingLocked()) next = next_status_at_;
  if (!pending_.empty()) next = std::min(next, pending_.front().at);
  if (!plugged_ && back_at_) next = std::min(next, *back_at_);
  return next;
}

// Also true with no handle open at all, so a hub nobody listens to is skipped through instead of
// making each report.
bool SimHub::AllQueuesFullLocked() const {
  return std::all_of(handles_.begin(), handles_.end(), [](const auto& kv) {
    const OpenHandle& h = kv.second;
    return !h.hub || h.stale || h.queue.size() >= kQueueLimit;
  });
}

// The hub's clock: no thread runs behind it, so methods that depend on time call this first to
// make up what has happened since the last call. A due return comes first, because it can start
// the stream that the loop then emits.
void SimHub::AdvanceLocked(Clock::time_point now) {
  if (!plugged_ && back_at_ && now >= *back_at_) ComeBackLocked(*back_at_);
  // Emit everything due by now, status reports and replies in time order.
  for (;;) {
    const auto status_at = StreamingLocked() ? next_status_at_ : Clock::time_point::max();
    const auto pending_at = pending_.empty() ? Clock::time_point::max() : pending_.front().at;
    if (std::min(status_at, pending_at) > now) return;
    // On a tie the reply goes first; the skip below relies on this when it stops just short of the
    // next reply.
    if (pending_at <= status_at) {
      DeliverLocked(pending_.front().report);
      pending_.pop_front();
      continue;
    }
    if (AllQueuesFullLocked()) {
      // Nobody can take a report: count the ones due before the next reply at once.
      const auto until = std::min(now, pending_at - nanoseconds(1));
      // With a period of 10 ms, the next report due at 100 and now at 135, this is 35 / 10 + 1 = 4
      // reports: 100, 110, 120 and 130. With a reply due at 120 it is 2. The count is at least 1
      // here, so the loop always moves on.
      SkipStatusLocked((until - next_status_at_) / period_ + 1);
      continue;
    }
    // Made for its due time, not for now, so lively values and made_at do not depend on how late
    // the call comes.
    DeliverLocked(MakeStatusLocked(next_status_at_));
    next_status_at_ += period_;
  }
}

void SimHub::DeliverLocked(const InputReport& report) {
  // Like hidraw: every open handle gets its copy; a full queue drops the newest.
  for (auto& [key, open] : handles_) {
    if (!open.hub || open.stale) continue;
    if (open.queue.size() >= kQueueLimit) {
      // Counted once for each handle that misses the report, not once per report.
      ++dropped_;
      continue;
    }
    open.queue.push_back(report);
  }
}

// Makes the next status report, pages 0 and 1 in turn. It moves the report counter on, so each
// call must stand for one report really sent or dropped.
SimHub::InputReport SimHub::MakeStatusLocked(Clock::time_point at) {
  const int page = static_cast<int>(status_made_ % 2);
  ++status_made_;
  // A copy, so live_ keeps what SetLive stored. Lively, restless and numbered values are laid over
  // it in that order, the last one winning; entries a mode does not cover keep the value below.
  std::array<uint8_t, kLiveCount> values = live_;
  if (lively_) {
    const double seconds = duration<double>(at - epoch_).count();
    for (int e = 0; e < kLiveCount; ++e) protocol::LivelyValue(e, seconds, values[static_cast<std::size_t>(e)]);
  }
  if (restless_)
    for (int e = 0; e < kLiveCount; ++e) protocol::RestlessValue(e, status_made_, values[static_cast<std::size_t>(e)]);
  // A report counts as newest only with its second page, so the sequence grows by one for every
  // two reports.
  if (page == 1) {
    ++newest_.sequence;
    newest_.made = true;
    newest_.made_at = at;
    if (numbered_) {
      // The low 16 bits, low byte first: sequence 300 gives 44 and 1. These entries carry the
      // engine speed in the other modes.
      values[56] = static_cast<uint8_t>(newest_.sequence & 0xFF);
      values[57] = static_cast<uint8_t>((newest_.sequence >> 8) & 0xFF);
    }
  }
  const HidData_t frame = protocol::StatusReport(page, values);
  InputReport report;
  std::memcpy(report.data(), frame.bytes(), report.size());
  return report;
}

// Must leave the counters as `count` calls of MakeStatusLocked, each dropped by every listener,
// would. AdvanceLocked uses it so that a long idle spell costs one step.
void SimHub::SkipStatusLocked(long long count) {
  if (count <= 0) return;
  const auto first = status_made_;
  const auto last = first + static_cast<uint64_t>(count) - 1;
  // Second pages are the odd-numbered reports.
  const uint64_t odd_upto_last = (last + 1) / 2;
  const uint64_t odd_before_first = first / 2;
  // Odd numbers up to the last report less those before the first. For 4 reports from number 3,
  // that is 3 to 6: 7 / 2 = 3 less 3 / 2 = 1 leaves 2, the reports 3 and 5.
  const uint64_t second_pages = odd_upto_last - odd_before_first;
  if (second_pages > 0) {
    const uint64_t last_odd = last % 2 == 1 ? last : last - 1;
    newest_.sequence += static_cast<uint32_t>(second_pages);
    newest_.made = true;
    // Needs next_status_at_ while it is still the due time of the first skipped report, so it must
    // come before the step at the end. In the same example report 5 is due two periods after
    // report 3.
    newest_.made_at = next_status_at_ + period_ * static_cast<long long>(last_odd - first);
  }
  long long listeners = 0;
  for (const auto& [key, open] : handles_)
    if (open.hub && !open.stale) ++listeners;
  // Four reports skipped with two live handles count as 8 drops; with no handle open nothing is
  // counted.
  dropped_ += static_cast<std::size_t>(count * listeners);
  status_made_ += static_cast<uint64_t>(count);
  next_status_at_ += period_ * count;
}

// The pointer is good only while the lock is held, since Close may erase the entry.
SimHub::OpenHandle* SimHub::FindLocked(Handle h) {
  const auto it = handles_.find(Key(h));
  return it == handles_.end() ? nullptr : &it->second;
}

// ---- Several hubs ----------------------------------------------------------

SimHubs::SimHubs(std::vector<std::shared_ptr<SimHub>> hubs) : hubs_(std::move(hubs)) {}

std::shared_ptr<SimHubs> SimHubs::Demo(int count, uint16_t release) {
  std::vector<std::shared_ptr<SimHub>> hubs;
  for (int i = 0; i < count; ++i) {
    auto hub = std::make_shared<SimHub>(release);
    // Paths must differ between the hubs, because OpenPath finds the right one by its path alone.
    hub->SetIdentity("sim-hub-" + std::to_string(i), DemoSerial(i));
    // One hub is the demo's own; several are Car 7, Car 12, ...
    const int variant = count == 1 ? 0 : i + 1;
    hub->MutateConfiguration([variant](SKelvane_Flash& f) { FillDemoConfiguration(f, variant); });
    hubs.push_back(std::move(hub));
  }
  return std::make_shared<SimHubs>(std::move(hubs));
}

std::vector<HidDeviceEntry> SimHubs::Enumerate(uint16_t vendor_id, uint16_t product_id) {
  std::vector<HidDeviceEntry> found;
  for (const auto& hub : hubs_)
    for (auto& d : hub->Enumerate(vendor_id, product_id)) found.push_back(std::move(d));
  return found;
}

hid::HidPort::Handle SimHubs::OpenPath(const std::string& path) {
  for (const auto& hub : hubs_) {
    if (Handle inner = hub->OpenPath(path)) {
      std::lock_guard lock(mutex_);
      // Each hub numbers its handles by itself, so two hubs may give out the same one; the key
      // made here is unique across them.
      const uintptr_t key = next_++;
      // The plain pointer stays valid because hubs_ shares ownership of the hub.
      routes_[key] = Route{hub.get(), inner};
      return reinterpret_cast<Handle>(key);
    }
  }
  return nullptr;
}

// Returns a copy so that the lock is free before the hub is called; a blocking read on one hub
// then does not hold up the others.
std::optional<SimHubs::Route> SimHubs::Find(Handle h) {
  std::lock_guard lock(mutex_);
  const auto it = routes_.find(Key(h));
  if (it == routes_.end()) return std::nullopt;
  return it->second;
}

int SimHubs::Write(Handle h, const uint8_t* data, std::size_t length) {
  const auto route = Find(h);
  return route ? route->hub->Write(route->inner, data, length) : -1;
}

int SimHubs::ReadTimeout(Handle h, uint8_t* data, std::size_t length, int milliseconds) {
  const auto route = Find(h);
  return route ? route->hub->ReadTimeout(route->inner, data, length, milliseconds) : -1;
}

void SimHubs::Close(Handle h) {
  std::optional<Route> route;
  {
    std::lock_guard lock(mutex_);
    const auto it = routes_.find(Key(h));
    if (it == routes_.end()) return;
    route = it->second;
    // Removed under the lock before the hub's own Close, so a second close of the same handle
    // finds nothing and returns.
    routes_.erase(it);
  }
  route->hub->Close(route->inner);
}

}  // namespace sim
