// The firmware transfer: the file goes to the hub's updater in 52-byte
// packets, in the order the hub asks for them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CKelvane;

inline constexpr std::size_t kFirmwareBuffer = 131072;  // the hub's whole flash area
inline constexpr std::size_t kFirmwarePacket = 52;      // payload of one data packet
inline constexpr std::size_t kFirmwareTail = 4096;      // 0xFF sent after the file
inline constexpr int32_t kUpdaterRevision = 1;          // release number of the hub's updater
// Largest file whose packets 0..packetnum all lie inside the buffer.
inline constexpr std::size_t kFirmwareMaxFile =
    (kFirmwareBuffer / kFirmwarePacket - 1) * kFirmwarePacket - kFirmwareTail;

// The image sent to the hub: the file's bytes at the start of a 0xFF-filled
// buffer, followed by at least kFirmwareTail bytes of 0xFF.
struct FirmwareImage {
  std::vector<uint8_t> buffer;  // kFirmwareBuffer bytes
  uint32_t length = 0;          // file bytes + kFirmwareTail
  uint32_t packetnum = 0;       // length / 52, rounded up; indexes run 0..packetnum
  const uint8_t* Packet(uint32_t k) const { return buffer.data() + std::size_t{k} * kFirmwarePacket; }
};

// Both return an empty string when the image is usable, else why not.
std::string MakeFirmwareImage(const std::vector<uint8_t>& file, FirmwareImage& image);
std::string LoadFirmwareImage(const std::string& path, FirmwareImage& image);

enum class FirmwareOutcome {
  kCompleted,  // the end frame went out; the hub restarts into the new firmware
  kRefused,    // nothing was sent; the hub is as it was
  kFailed,     // the transfer stopped part-way, or the hub could not be reached
};

struct FirmwareResult {
  FirmwareOutcome outcome = FirmwareOutcome::kFailed;
  std::string message;  // for the user; empty when completed
};

struct FirmwareOptions {
  std::string file_path;
  // The companion program is stopped before and started after the transfer.
  std::function<void()> stop_companion;
  std::function<void()> start_companion;
  int restart_wait_ms = 5000;          // the hub restarts into its updater
  int first_goahead_reports = 1000;    // reports read for the first go-ahead
  int first_goahead_wait_ms = 10000;   // and the time they may take
  int packet_goahead_reports = 100;    // reports read for each later go-ahead
  int packet_goahead_wait_ms = 1000;   // and the time they may take
  int max_unconfirmed = 16;            // packets in a row the hub may leave unconfirmed
};

// Shared with the dialog's progress ticker.
struct FirmwareState {
  std::atomic<bool> running{true};          // false once the transfer has completed
  std::atomic<uint32_t> packetnum{1024};    // set by the transfer
  std::atomic<bool> cancel{false};          // set to end a transfer early (the studio closes)
};

// The whole update over `link`; runs on a thread of its own while the poll
// loop is paused by link.updating, which it clears on completion.
FirmwareResult FirmwareUpdate(CKelvane& link, const FirmwareOptions& options, FirmwareState& state);

// The bar width for a progress of index v of packetnum, truncating.
inline int FirmwareBarWidth(uint32_t v, uint32_t packetnum, int track = 305) {
  if (packetnum == 0) return 0;
  const uint64_t w = uint64_t{static_cast<uint32_t>(track)} * v / packetnum;
  return static_cast<int>(w > static_cast<uint64_t>(track) ? track : w);
}
