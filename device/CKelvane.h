// The device link: the hub's handle, the two report frames, the connection
// flags, the live input array, and every configuration command.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HidData.h"
#include "HidPort.h"
#include "HubLock.h"
#include "SKelvane_Flash.h"

inline constexpr uint16_t kKelvaneVid = 0x1818;
inline constexpr uint16_t kKelvanePid = 2;
inline constexpr int32_t kExpectedRevision = 0x0300;
inline constexpr int kLiveEntries = 83;

// Finds the first present device with this vendor and product through the
// active HID port (or, when `wanted` is not empty, only the one it names by
// serial or path), opens it and stores its handle and release number.
// Returns 1 when found, 0 otherwise. When a matching device is present but
// none opens, `open_error` (if given) gets the port's reason, else it is
// cleared. `opened` gets the device opened, `present` how many matched.
// With `lock`, a hub on a shared port (the system's HID) is opened only
// when its lock is taken, and `lock` holds it; a hub another program holds
// is left closed and `busy` names the holder.
int GetHandle(uint16_t vid, uint16_t pid, int32_t* rev, hid::HidPort::Handle* handle,
              std::string* open_error = nullptr, const std::string& wanted = {},
              hid::HidDeviceEntry* opened = nullptr, int* present = nullptr,
              std::unique_ptr<HubLock>* lock = nullptr, std::string* busy = nullptr);
// The same on a given port.
int GetHandleOn(hid::HidPort& port, uint16_t vid, uint16_t pid, int32_t* rev, hid::HidPort::Handle* handle,
                std::string* open_error = nullptr, const std::string& wanted = {},
                hid::HidDeviceEntry* opened = nullptr, int* present = nullptr,
                std::unique_ptr<HubLock>* lock = nullptr, std::string* busy = nullptr);

// The HID port the program talks through: hidapi unless a test or the demo
// put another one (the simulated hub) in its place before the link runs.
void SetHidPort(std::shared_ptr<hid::HidPort> port);
std::shared_ptr<hid::HidPort> ActiveHidPort();

enum class ReadResult { kReport, kTimeout, kFailed, kAborted };

class CKelvane {
 public:
  // How long the link waits for a reply or a report; see the .cpp.
  static constexpr int kCommandTimeoutMs = 1000;
  static constexpr int kCommandMaxMismatches = 1000;
  static constexpr int kStatusWaitMs = 100;
  static constexpr int kIoSliceMs = 1;
  // Reports taken away at most before a request or in a pass, and for how
  // long: the kernel's hidraw queue holds 64, and a node that is always
  // readable must not keep the link reading.
  static constexpr int kDrainLimit = 64;
  static constexpr std::chrono::microseconds kDrainTime{1000};
  // The hub stores each indexed slice (a name, an RPM page) before it takes
  // the next frame: nothing goes out sooner than this after an indexed
  // write's send, or after an indexed read's reply.
  static constexpr int kIndexedGapMs = 10;
  // After a write the writer looks for the next one every millisecond for
  // this many milliseconds before it sleeps until woken.
  static constexpr int kWriterLooks = 50;
  // Full reads in a row that went unanswered before the studio says so.
  static constexpr int kUnansweredReads = 2;
  // The hub streams status reports all the time: connected and this long
  // without one, the link asks it a question (CheckStream).
  static constexpr int kSilenceMs = 2000;

  explicit CKelvane(SKelvane_Flash* image = &flash);
  ~CKelvane();
  CKelvane(const CKelvane&) = delete;
  CKelvane& operator=(const CKelvane&) = delete;

  // Transport. Write sends `out`; Read takes one report into `in`.
  bool Write();
  bool Read();
  // One report within timeout_ms (0: only one already waiting). A timeout is
  // "no report yet"; only kFailed marks the link disconnected.
  ReadResult ReadFor(int timeout_ms, bool poll_side = false);

  bool GetKelvaneHandle();
  // Talks through this port from now on instead of the program's (null: the
  // program's again): the connection is dropped and the next pass finds the
  // hub there and reads it in full.
  void UsePort(std::shared_ptr<hid::HidPort> port);

  // Which hub the link opens: the one this identity (HubIdentity, or a path)
  // names, or with an empty one the first present. A link that opens one of
  // several present hubs keeps to it from then on: when it goes away the
  // link waits for it and never takes another by itself. Choosing another
  // hub than the open one drops the connection; the next pass opens the
  // chosen one and reads it in full.
  void ChooseHub(const std::string& identity);
  std::string ChosenHub() const;
  // The hub opened last (its path, serial and release), whether or not it
  // is still connected; an empty path before the first.
  hid::HidDeviceEntry OpenHub() const;
  // How many hubs the last discovery found present.
  std::atomic<int> hubs_present{0};
  // Who holds the hub the last discovery left closed because another
  // program had it open ("the studio (process 4242)"), or empty.
  std::string InUseBy() const;
  // Why the last discovery found the hub but could not open it (hid_error's
  // text, e.g. "Permission denied"); empty when it opened or was not there.
  std::string OpenError() const;

  // Read commands (group 17), run on the poll thread.
  bool GetLED();
  bool GetFunction();
  bool GetCar();
  bool GetName(int index);
  bool GetCan();
  bool GetRpm(int index);
  bool GetRpmInterval();
  bool GetUserNameRecord();
  bool GetDistributor();
  bool GetFactory();
  bool GetMotec();
  bool GetKeilReset();

  // Write commands (group 18), run on the interface thread.
  bool SetLED(uint8_t index);
  bool SetFunction(uint8_t function, uint8_t index, uint8_t combobox_id);
  bool SetBrightness(int8_t mode);
  bool SetCar(uint8_t index);
  bool SetName(uint8_t index);
  bool SetCAN(uint8_t index);
  bool SetRpm(uint8_t index);
  bool SetRpmInterval();
  bool SetUserName();
  bool SetDistributor();
  bool SetFactory();
  bool SetMotec();
  bool SetKeilReset();

  // One connect-or-read step of the poll loop.
  void ReadInput();

  // Whether the status stream still keeps the live values current, run on
  // the poll side while connected. After kSilenceMs without a status report
  // the hub is asked one read (its reply is not stored), and asked again
  // every kSilenceMs while the silence lasts. A hub that answers keeps its
  // connection: kStopped, and `stream_stopped` until a status report comes.
  // One that does not answer is kSilent; the caller drops it or gives up.
  enum class Stream { kLive, kStopped, kSilent };
  Stream CheckStream();
  std::atomic<bool> stream_stopped{false};

  // Sends a frame built by `fill` as one indivisible step and waits for the
  // send (the firmware update builds its frames this way). It goes out
  // after every write handed over before it.
  bool SendFrame(const std::function<void(HidData_t&)>& fill);

  // Hands a frame to the link's writer thread and returns at once: the
  // caller never waits for the hub. Frames go out in the order handed over,
  // `fill` applied to the outgoing frame just before its send, so it must
  // carry its own copy of any image bytes. False when no hub is connected
  // (the frame is still handed over and fails in turn, marking the link
  // lost as a failed send does).
  bool Post(std::function<void(HidData_t&)> fill, int gap_after_ms = 0);
  // Called with each frame handed to Post, on the caller's thread, before it
  // is queued (the history reads the write commands here). Set it before
  // the link is used by more than one thread; it must not call the link.
  std::function<void(const HidData_t&)> on_post;
  // Waits until every frame handed over so far has been sent or dropped;
  // true when all of them since the last flush went out. A frame handed
  // over before the link was lost is dropped, not sent to the next hub.
  bool FlushWrites(int timeout_ms = 10000);

  // Ask the poll loop and any wait in the link to end; used at program exit.
  void RequestStop();
  bool StopRequested() const { return stop_.load(); }
  // A pause that ends early when a stop is requested.
  void Pause(int milliseconds);

  // Closes the handle; the next discovery opens a fresh one.
  void CloseHandle();
  // Ends the connection: the handle closed, the flags as after a failed
  // transfer, so the next pass connects and reads again.
  void Drop();

  SKelvane_Flash& image() { return *image_; }

  // Fields, in the order the hub's protocol describes them.
  std::array<std::atomic<int32_t>, kLiveEntries> live_input{};
  std::atomic<int32_t> revision{0};
  std::atomic<uint8_t> acknowledged{0};
  std::atomic<uint8_t> updating{0};
  std::atomic<uint8_t> just_connected{0};
  std::atomic<uint8_t> needs_full_read{1};
  std::atomic<uint8_t> connected{0};
  std::atomic<uint32_t> transferred{0};
  // Full reads in a row that lost a reply; cleared by the next complete one.
  // The poll loop keeps retrying meanwhile.
  std::atomic<int> unanswered_reads{0};
  bool Unanswered() const { return unanswered_reads.load() >= kUnansweredReads; }
  // Since the last status report, or since the connection was made.
  std::chrono::steady_clock::duration Silence() const {
    return std::chrono::steady_clock::now() - std::chrono::steady_clock::time_point(
                                                  std::chrono::steady_clock::duration(last_status_.load()));
  }
  HidData_t out;  // owned by the command holding frame_mutex_
  HidData_t in;   // written only by the thread that reads
  // value_b of the last report read, for the firmware dialog's progress bar.
  std::atomic<int32_t> last_value_b{0};

 private:
  // Caller holds frame_mutex_. Waits out the gap of an earlier indexed
  // send, reads away waiting reports when `drain` (so a reply finds room in
  // the hub's queue), sends, and sets the gap that must follow this send.
  bool WriteLocked(bool drain = false, int gap_after_ms = 0);
  bool DrainLocked();  // false when the link was lost
  void MarkFailed();
  struct Outgoing {
    std::function<void(HidData_t&)> fill;
    int gap_after_ms = 0;
    uint32_t generation = 0;
    std::shared_ptr<std::promise<bool>> sent;  // only for SendFrame
  };
  void Enqueue(Outgoing item);
  void WriterLoop();
  void CloseHandleLocked();  // caller holds io_mutex_
  // Runs a read command with sub-command `sub` (and index for indexed ones);
  // its reply must carry data_bytes of data for `copy`.
  bool ReadCommand(uint8_t sub, int index, std::size_t data_bytes,
                   const std::function<void(const HidData_t&)>& copy, int attempts = 2);
  bool ReadCommandLocked(uint8_t sub, int index, std::size_t data_bytes,
                         const std::function<void(const HidData_t&)>& copy, int attempts = 2);
  // Waits for the reply to the request just sent.
  ReadResult AwaitReply(uint8_t sub, int index, std::size_t data_bytes);
  // A copy of `length` image bytes from `offset` (the rest zero).
  template <std::size_t N>
  std::array<uint8_t, N> Slice(std::size_t offset, std::size_t length = N) const {
    std::array<uint8_t, N> bytes{};
    std::memcpy(bytes.data(), image_->bytes() + offset, length < N ? length : N);
    return bytes;
  }
  void ApplyStatus(const HidData_t& report);
  // std::mutex hands no turn to a waiter: a thread that unlocks and locks
  // again at once keeps a waiting write out. Writes count themselves while
  // they wait for a lock, and the reading side lets them go first.
  std::unique_lock<std::mutex> LockForWrite(std::mutex& m, std::atomic<int>& waiting);
  void GiveWay(const std::atomic<int>& waiting) const;

  SKelvane_Flash* image_;
  hid::HidPort::Handle handle_ = nullptr;
  std::shared_ptr<hid::HidPort> port_;  // the port the handle belongs to
  std::mutex own_port_mutex_;
  std::shared_ptr<hid::HidPort> own_port_;  // UsePort's, under own_port_mutex_
  std::mutex frame_mutex_;  // the outgoing frame belongs to one command at a time
  std::mutex io_mutex_;     // every hidapi call on the handle, held only briefly
  std::atomic<int> frame_waiters_{0};  // writes waiting for frame_mutex_
  std::atomic<int> io_waiters_{0};     // writes waiting for io_mutex_
  std::atomic<bool> stop_{false};
  mutable std::mutex open_error_mutex_;
  std::string open_error_;
  mutable std::mutex hub_mutex_;
  std::string chosen_;           // under hub_mutex_
  hid::HidDeviceEntry open_hub_;  // under hub_mutex_
  std::string in_use_by_;        // under hub_mutex_
  std::unique_ptr<HubLock> lock_;  // the open hub's, under io_mutex_
  std::mutex stop_mutex_;
  std::condition_variable stop_cv_;
  std::chrono::steady_clock::time_point quiet_until_{};  // under frame_mutex_
  // Counts connections and losses: a frame handed over in one connection
  // is never sent in the next.
  std::atomic<uint32_t> generation_{0};
  // Steady clock ticks of the last status report (or the connection), and
  // of CheckStream's last question (poll side only).
  std::atomic<std::chrono::steady_clock::rep> last_status_{0};
  std::chrono::steady_clock::time_point last_asked_{};

  // The writer thread and its queue.
  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::deque<Outgoing> queue_;
  bool writing_ = false;        // the writer holds an item
  bool write_lost_ = false;     // a frame failed or was dropped since the last flush
  bool writer_stop_ = false;
  bool writer_looking_ = false;  // the writer looks for frames by itself: no wake-up needed
  std::thread writer_;
};

// The one device link of the program.
extern CKelvane kelvane;

// The poll loop. One pass: connect or read status, run the full read after a
// new connection with the expected firmware, report progress. The loop
// repeats passes until the link is asked to stop.
void LinkPass(CKelvane& link, std::atomic<bool>& data_ready, const std::function<void()>& progress);
void LinkDoWork(CKelvane& link, std::atomic<bool>& data_ready, const std::function<void()>& progress);
// The full configuration read, in the hub's order. It ends at the first
// command that gets no reply even on its retry, or when the link is lost;
// true when every command got its reply (only then is the image the hub's).
bool FullRead(CKelvane& link);
