// What the X server shows: the moment a process's first window holds a pixel
// other than what the screen held there before the process started. That is
// the first frame on the screen, whatever the program says of its own paint.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ScreenWatch {
 public:
  using Clock = std::chrono::system_clock;

  ScreenWatch();  // the display of $DISPLAY
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  bool ok() const;
  int width() const;
  int height() const;

  // Keeps the screen as it is now, to compare against; call before starting
  // the process, with no window of an earlier one left.
  void Remember();
  // Waits until no viewable top-level window of `pid` remains.
  void WaitGone(pid_t pid, std::chrono::milliseconds timeout);
  // Polls until a viewable top-level window of `pid` shows a changed pixel
  // in one of the rows it samples; the time it was seen, or none on timeout.
  std::optional<Clock::time_point> FirstPixel(pid_t pid, std::chrono::milliseconds timeout);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
