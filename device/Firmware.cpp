#include "Firmware.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>

#include "CKelvane.h"
#include "FilePath.h"
#include "Protocol.h"
#include "RegularFile.h"

namespace {

constexpr uint8_t kFirmwareCommand = proto::kFirmwareGroup;
constexpr uint8_t kSubStart = 1;
constexpr uint8_t kSubGoAhead = 2;
constexpr uint8_t kSubData = 3;
constexpr uint8_t kSubRestart = 4;  // the restart request and the end frame

FirmwareResult Refused(std::string message) { return {FirmwareOutcome::kRefused, std::move(message)}; }
FirmwareResult Failed(std::string message) { return {FirmwareOutcome::kFailed, std::move(message)}; }

std::string TooLarge(unsigned long long size) {
  return "The firmware file is too large (" + std::to_string(size) + " bytes; at most " +
         std::to_string(kFirmwareMaxFile) + ").";
}

bool IsGoAhead(const HidData_t& r) {
  return r.command == kFirmwareCommand && r.sub == kSubGoAhead && r.param == 0;
}

constexpr int kReadSliceMs = 50;

// Waits `ms`, ending early on a cancel or a stop of the link.
void Sleep(CKelvane& link, const FirmwareState& state, int ms) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(ms);
  for (;;) {
    if (state.cancel.load() || link.StopRequested()) return;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return;
    link.Pause(static_cast<int>(std::min<long long>(left, kReadSliceMs)));
  }
}

enum class Wait { kGoAhead, kNone, kLost };

// Reads until a go-ahead, at most `reports` reports and `wait_ms` in all.
// After a report that is not a go-ahead the wait pauses `pause_ms`, but only
// when no further report is already waiting: the hub's reports are taken as
// fast as they come, so its input queue never fills and drops a go-ahead.
Wait AwaitGoAhead(CKelvane& link, const FirmwareState& state, int reports, int wait_ms, int pause_ms,
                  uint32_t& k) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(wait_ms);
  bool pause_due = false;
  for (int n = 0; n < reports;) {
    if (state.cancel.load()) return Wait::kLost;
    ReadResult r = link.ReadFor(0);
    if (r == ReadResult::kTimeout) {
      if (pause_due) link.Pause(pause_ms);
      pause_due = false;
      const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
      if (left <= 0) return Wait::kNone;
      // Short reads, so that a cancel is seen soon.
      r = link.ReadFor(static_cast<int>(std::min<long long>(left, kReadSliceMs)));
    }
    switch (r) {
      case ReadResult::kReport:
        break;
      case ReadResult::kTimeout:
        continue;
      case ReadResult::kFailed:
      case ReadResult::kAborted:
        return Wait::kLost;
    }
    // A go-ahead names its packet in value_b: a report too short for it is none.
    if (link.transferred.load() >= offsetof(HidData_t, data) && IsGoAhead(link.in)) {
      k = static_cast<uint32_t>(link.in.value_b);
      link.acknowledged.store(1);
      return Wait::kGoAhead;
    }
    ++n;
    pause_due = pause_ms > 0;
  }
  return Wait::kNone;
}

}  // namespace

std::string MakeFirmwareImage(const std::vector<uint8_t>& file, FirmwareImage& image) {
  if (file.empty()) return "The firmware file is empty.";
  if (file.size() > kFirmwareMaxFile) return TooLarge(file.size());
  image.buffer.assign(kFirmwareBuffer, 0xFF);
  std::copy(file.begin(), file.end(), image.buffer.begin());
  image.length = static_cast<uint32_t>(file.size() + kFirmwareTail);
  image.packetnum = static_cast<uint32_t>((image.length + kFirmwarePacket - 1) / kFirmwarePacket);
  return {};
}

std::string LoadFirmwareImage(const std::string& path, FirmwareImage& image) {
  // One byte past the limit is enough to know the file is too large.
  const FileContents file = ReadRegularFile(path, kFirmwareMaxFile);
  switch (file.status) {
    case FileStatus::kMissing:
      return "The firmware file " + path + " is missing.";
    case FileStatus::kNotRegular:
      return "The firmware file " + path + " is not a plain file.";
    case FileStatus::kUnreadable:
      return "The firmware file " + path + " cannot be read (" + file.error + ").";
    case FileStatus::kRead:
      break;
  }
  if (file.bytes.size() > kFirmwareMaxFile) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(FsPath(path), ec);
    return TooLarge(ec ? file.bytes.size() : size);
  }
  return MakeFirmwareImage(file.bytes, image);
}

FirmwareResult FirmwareUpdate(CKelvane& link, const FirmwareOptions& options, FirmwareState& state) {
  // The file is checked first: a refused update leaves the hub and the
  // companion program as they were.
  FirmwareImage image;
  if (std::string why = LoadFirmwareImage(options.file_path, image); !why.empty()) return Refused(why);

  if (options.stop_companion) options.stop_companion();
  link.acknowledged.store(0);
  if (!link.connected.load()) return Failed("The hub is not connected.");

  const uint32_t packetnum = image.packetnum;
  state.packetnum.store(packetnum);

  if (link.revision.load() != kUpdaterRevision) {
    if (!link.SendFrame([](HidData_t& f) {
          f.command = kFirmwareCommand;
          f.sub = kSubRestart;
        }))
      return Failed("The hub did not take the restart request.");
    Sleep(link, state, options.restart_wait_ms);
  }
  if (state.cancel.load() || link.StopRequested()) return Failed("The update was interrupted.");

  link.GetKelvaneHandle();  // the hub comes back as its updater
  auto start = [&](HidData_t& f) {
    f.command = kFirmwareCommand;
    f.sub = kSubStart;
    f.value_a = static_cast<int32_t>(packetnum);
    f.value_b = static_cast<int32_t>(image.length);
  };
  if (!link.SendFrame(start)) {
    link.GetKelvaneHandle();
    link.SendFrame(start);
    link.Pause(20);
    link.SendFrame(start);
  }

  uint32_t k = 0;
  switch (AwaitGoAhead(link, state, options.first_goahead_reports, options.first_goahead_wait_ms, 0, k)) {
    case Wait::kGoAhead:
      break;
    case Wait::kNone:
      return Failed("The hub's updater did not answer.");
    case Wait::kLost:
      return Failed("The hub was lost before the transfer began.");
  }

  // The hub asks for each packet by index and ends the transfer by asking
  // for one past packetnum. A packet it leaves unconfirmed is followed by
  // the next one, but never past packetnum and never for long.
  int unconfirmed = 0;
  while (k <= packetnum) {
    link.acknowledged.store(0);
    const uint8_t* packet = image.Packet(k);
    if (!link.SendFrame([&](HidData_t& f) {
          f.command = kFirmwareCommand;
          f.sub = kSubData;
          f.param = kFirmwarePacket;
          f.value_b = static_cast<int32_t>(k);
          std::copy(packet, packet + kFirmwarePacket, f.data);
        }))
      return Failed("The hub was lost at packet " + std::to_string(k) + ".");
    switch (AwaitGoAhead(link, state, options.packet_goahead_reports, options.packet_goahead_wait_ms, 1, k)) {
      case Wait::kGoAhead:
        unconfirmed = 0;
        break;
      case Wait::kNone:
        if (k == packetnum || ++unconfirmed > options.max_unconfirmed)
          return Failed("The hub stopped confirming packets at packet " + std::to_string(k) + ".");
        ++k;
        break;
      case Wait::kLost:
        return Failed("The hub was lost at packet " + std::to_string(k) + ".");
    }
  }

  // The end frame carries the index of the hub's last go-ahead, the one
  // past packetnum that ended the transfer.
  if (!link.SendFrame([&](HidData_t& f) {
        f.command = kFirmwareCommand;
        f.sub = kSubRestart;
        f.param = kFirmwarePacket;
        f.value_b = static_cast<int32_t>(k);
      }))
    return Failed("The hub did not take the end of the transfer.");

  state.running.store(false);
  link.acknowledged.store(1);
  link.updating.store(0);
  // The companion is optional: a missing one leaves the update completed.
  if (options.start_companion) {
    try {
      options.start_companion();
    } catch (...) {
    }
  }
  return {FirmwareOutcome::kCompleted, {}};
}
