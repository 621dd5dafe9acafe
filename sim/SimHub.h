// A simulated hub behind the HidPort seam, for tests and the demo.
//
// It answers the configuration commands from a configuration of its own,
// streams status reports, runs the firmware updater, and follows the rules
// of hidapi over Linux hidraw: a write is 65 bytes with report ID 0 first, a
// read gives the 64 report bytes without the ID, and each open handle queues
// at most 64 input reports, dropping the newest when full.
//
// Nothing runs in the background: status reports, delayed replies and the
// hub's return after a restart are worked out from the clock whenever any
// call comes in. Every call is safe from any thread.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/HidData.h"
#include "device/HidPort.h"
#include "device/SKelvane_Flash.h"

namespace sim {

using Clock = std::chrono::steady_clock;

// One report as the hub received it: report ID, then frame bytes 0..63.
using Report = std::array<uint8_t, 65>;

inline constexpr char kHubPath[] = "sim-hub-0";
inline constexpr uint16_t kHubVendor = 0x1818;
inline constexpr uint16_t kHubProduct = 2;
inline constexpr uint16_t kFirmwareRelease = 0x0300;
inline constexpr uint16_t kUpdaterRelease = 1;  // the hub reports 1 while in its updater
inline constexpr std::size_t kQueueLimit = 64;  // input reports per open handle, as hidraw
inline constexpr int kLiveCount = 59;           // live entries 0..51 first page, 52..58 second

// A plausible configuration: varied colours, mappings, an RPM map, names.
void FillDemoConfiguration(SKelvane_Flash& image);
// The same for variant 1, 2, ... of it (0 is the one above): its own user
// name ("Car 7", "Car 12", ...), colours, brightness and first name.
void FillDemoConfiguration(SKelvane_Flash& image, int variant);
// The USB serial number of simulated hub `i` of several: 0001A2, 0001B9, ...
std::string DemoSerial(int i);

// Frame bytes 0..63 of a written report (the report ID dropped).
HidData_t Decode(const Report& report);

// The newest second-page status report the hub made.
struct NewestReport {
  bool made = false;
  uint32_t sequence = 0;  // 1 for the first; the report carries its low 16 bits
  Clock::time_point made_at{};
};

struct FirmwarePacket {
  int32_t index = 0;
  std::array<uint8_t, wire::kPayload> bytes{};
};

// What the updater has received since the last start frame.
struct FirmwareTransfer {
  bool started = false;
  int32_t packet_count = 0;  // value_a of the start frame
  int32_t image_length = 0;  // value_b of the start frame
  std::vector<FirmwarePacket> packets;  // in arrival order, repeats included
  bool ended = false;
};

class SimHub : public hid::HidPort {
 public:
  explicit SimHub(uint16_t release_number = kFirmwareRelease);
  ~SimHub() override;
  SimHub(const SimHub&) = delete;
  SimHub& operator=(const SimHub&) = delete;

  // HidPort.
  std::vector<hid::HidDeviceEntry> Enumerate(uint16_t vendor_id, uint16_t product_id) override;
  Handle OpenPath(const std::string& path) override;
  int Write(Handle h, const uint8_t* data, std::size_t length) override;
  int ReadTimeout(Handle h, uint8_t* data, std::size_t length, int milliseconds) override;
  void Close(Handle h) override;

  // Presence. Unplug makes every open hub handle stale (reads and writes
  // fail) and hides the hub from enumeration; Plug brings it back.
  void Unplug();
  void Plug();
  bool plugged();
  // Release number reported by enumeration; 1 puts the hub in its updater.
  void SetReleaseNumber(uint16_t release);
  uint16_t release_number();
  // The device path and USB serial number the hub enumerates with
  // (kHubPath and none until set).
  void SetIdentity(const std::string& path, const std::string& serial);
  std::string path() const;
  // Another device, enumerated before or after the hub (a foreign device, a
  // second hub). It can be opened; it never sends anything.
  void AddDevice(const hid::HidDeviceEntry& device, bool before_hub);

  // Handles: open now (not yet closed, stale ones included), opened ever.
  int open_handles() const;
  int total_opens() const;
  int opens_of(const std::string& path) const;

  // The hub's own configuration (all zeros at construction).
  SKelvane_Flash Configuration() const;
  void SetConfiguration(const SKelvane_Flash& image);
  void MutateConfiguration(const std::function<void(SKelvane_Flash&)>& change);
  void FillDemoConfiguration();

  // Timing. Replies become readable this long after the request (default 0).
  void SetReplyDelay(std::chrono::microseconds delay);
  // Status reports per second, pages alternating from page 0; 0 = none (default).
  void SetStatusRate(double reports_per_second);

  // Live values carried by status reports: entries 0..51 are first-page data
  // 0..51, entries 52..58 second-page data 0..6.
  void SetLive(int entry, uint8_t value);
  uint8_t live(int entry) const;
  // Lively: channels blink, knobs move, engine speed sweeps, ECU states change.
  void SetLively(bool on);
  // Restless: outputs, inputs, knobs and engine speed take new values in
  // every report (the hardest live load for the window).
  void SetRestless(bool on);
  // Numbered: engine speed (entries 56, 57) carries the second-page report's
  // sequence number.
  void SetNumbered(bool on);
  NewestReport Newest();

  // Every report the hub accepted, as written, and when it arrived.
  std::vector<Report> Received() const;
  std::vector<HidData_t> ReceivedFrames() const;
  // The same without the settle hook: what has arrived so far, however
  // long the link's writer still needs.
  std::vector<HidData_t> ArrivedFrames() const;
  std::vector<Clock::time_point> ReceivedTimes() const;
  void ClearReceived();
  // Run before the hub's record or configuration is looked at, so that a
  // test sees every write its link has been handed (the link sends them
  // from a thread of its own): tests set it to the link's FlushWrites.
  static void SetSettleHook(std::function<void()> settle);
  // Writes refused for their length or report ID.
  int rejected_writes() const;
  // Input reports lost to full queues.
  std::size_t dropped_reports() const;

  // Faults.
  void DropReplies(int count);
  void InsertBeforeNextReply(int status_reports);
  void InsertBeforeNextReply(const std::vector<HidData_t>& frames);
  void FailNextRead();
  void FailNextWrite();
  // A silent hub sends nothing and ignores what it is sent; transfers still succeed.
  void SetSilent(bool silent);
  void Flood(int status_reports);
  void Inject(const HidData_t& frame);

  // Firmware update. After a restart the hub is away for this long (default 5000 ms).
  void SetRestartDelay(std::chrono::milliseconds delay);
  // Release number the hub comes back with after a completed update.
  void SetUpdatedRelease(uint16_t release);
  // The configuration a completed update leaves the hub with, as an update
  // that resets the hub does; none (the default) keeps what it held.
  void SetConfigurationAfterUpdate(std::optional<SKelvane_Flash> image);
  bool in_updater();
  int restarts() const;
  FirmwareTransfer Firmware() const;
  // No go-ahead for any packet whose index is above `index`.
  void StallFirmwareAfter(int32_t index);
  // The next `count` go-aheads carry a non-zero param.
  void RejectNextGoAheads(int count, uint16_t param = 1);
  // The first time packet `index` arrives, ask for it again.
  void RepeatPacketOnce(int32_t index);

 private:
  using InputReport = std::array<uint8_t, wire::kReportBytes>;

  struct OpenHandle {
    std::string path;
    bool hub = false;    // false: one of the added devices
    bool stale = false;  // the hub went away after it was opened
    std::deque<InputReport> queue;
  };
  struct Pending {
    Clock::time_point at;
    InputReport report;
  };

  void AdvanceLocked(Clock::time_point now);
  Clock::time_point NextEventLocked() const;
  bool StreamingLocked() const;
  bool AllQueuesFullLocked() const;
  void DeliverLocked(const InputReport& report);
  InputReport MakeStatusLocked(Clock::time_point at);
  void SkipStatusLocked(long long count);
  void PostLocked(Clock::time_point at, const HidData_t& frame);
  void ReplyLocked(Clock::time_point now, const HidData_t& reply);
  void HandleFrameLocked(Clock::time_point now, const HidData_t& frame);
  void HandleFirmwareLocked(Clock::time_point now, const HidData_t& frame);
  void GoAwayLocked(std::optional<Clock::time_point> back_at, uint16_t release);
  void ComeBackLocked(Clock::time_point at);
  OpenHandle* FindLocked(Handle h);

  mutable std::mutex mutex_;
  std::condition_variable arrived_;

  // Presence and handles.
  bool plugged_ = true;
  uint16_t release_;
  std::string path_ = kHubPath;
  std::string serial_;
  std::optional<Clock::time_point> back_at_;  // set while restarting
  uint16_t release_when_back_ = kFirmwareRelease;
  std::vector<hid::HidDeviceEntry> before_hub_, after_hub_;
  std::map<uintptr_t, OpenHandle> handles_;
  uintptr_t next_handle_ = 1;
  int total_opens_ = 0;
  std::map<std::string, int> opens_by_path_;

  // Configuration and live values.
  SKelvane_Flash config_;
  std::array<uint8_t, kLiveCount> live_{};
  bool lively_ = false;
  bool numbered_ = false;
  bool restless_ = false;
  Clock::time_point epoch_;

  // Output stream: status reports on a schedule, replies when due.
  std::chrono::microseconds reply_delay_{0};
  std::chrono::nanoseconds period_{0};
  Clock::time_point next_status_at_;
  uint64_t status_made_ = 0;
  NewestReport newest_;
  std::deque<Pending> pending_;  // ordered by time
  std::size_t dropped_ = 0;

  // Record.
  std::vector<Report> received_;
  std::vector<Clock::time_point> received_at_;
  int rejected_writes_ = 0;

  // Faults.
  int drop_replies_ = 0;
  std::vector<std::optional<HidData_t>> before_reply_;  // nullopt: a status report
  bool fail_read_ = false;
  bool fail_write_ = false;
  bool silent_ = false;

  // Firmware.
  std::chrono::milliseconds restart_delay_{5000};
  uint16_t updated_release_ = kFirmwareRelease;
  std::optional<SKelvane_Flash> after_update_;
  int restarts_ = 0;
  FirmwareTransfer firmware_;
  std::optional<int32_t> stall_after_;
  int reject_go_aheads_ = 0;
  uint16_t reject_param_ = 1;
  std::optional<int32_t> repeat_packet_;
};

// Several simulated hubs behind one port, as several plugged into one PC:
// enumeration lists each in turn, a handle belongs to the hub that opened it.
class SimHubs : public hid::HidPort {
 public:
  explicit SimHubs(std::vector<std::shared_ptr<SimHub>> hubs);
  // `count` demo hubs on `release`: paths sim-hub-0, sim-hub-1, ..., serials
  // DemoSerial(i); one holds the demo configuration, several the variants
  // 1, 2, ... (Car 7, Car 12, ...).
  static std::shared_ptr<SimHubs> Demo(int count, uint16_t release = kFirmwareRelease);

  int size() const { return static_cast<int>(hubs_.size()); }
  SimHub& hub(int i) { return *hubs_.at(static_cast<std::size_t>(i)); }
  std::shared_ptr<SimHub> shared(int i) { return hubs_.at(static_cast<std::size_t>(i)); }

  std::vector<hid::HidDeviceEntry> Enumerate(uint16_t vendor_id, uint16_t product_id) override;
  Handle OpenPath(const std::string& path) override;
  int Write(Handle h, const uint8_t* data, std::size_t length) override;
  int ReadTimeout(Handle h, uint8_t* data, std::size_t length, int milliseconds) override;
  void Close(Handle h) override;

 private:
  struct Route {
    SimHub* hub;
    Handle inner;
  };
  std::optional<Route> Find(Handle h);

  std::vector<std::shared_ptr<SimHub>> hubs_;
  std::mutex mutex_;
  std::map<uintptr_t, Route> routes_;
  uintptr_t next_ = 1;
};

}  // namespace sim
