// What the start-up probes share with the demo's timing: one line on standard
// output when the first frame is painted, with the wall clock and peak memory.
#pragma once

#include <QEvent>
#include <QObject>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

class ProbeFirstFrame : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Paint && !done_) {
      done_ = true;
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      std::printf("first-frame-epoch-ns %lld peak-rss-kb %ld\n",
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                  usage.ru_maxrss);
      std::fflush(stdout);
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  bool done_ = false;
};
