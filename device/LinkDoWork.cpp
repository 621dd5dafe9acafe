// The poll loop: connect, read status, read the whole configuration after
// each new connection, report every pass.
#include "CKelvane.h"

bool FullRead(CKelvane& link) {
  // A failed command leaves its slice as it was, and after a lost link the
  // rest fail at once; the poll loop does not look at the result.
  bool all = link.GetCan();
  all = link.GetCar() && all;
  all = link.GetLED() && all;
  all = link.GetFunction() && all;
  for (int i = 0; i < 28; ++i) {
    all = link.GetName(i) && all;
    link.Pause(10);
  }
  all = link.GetRpmInterval() && all;
  for (int p = 0; p < 7; ++p) {
    all = link.GetRpm(p) && all;
    link.Pause(10);
  }
  all = link.GetUserNameRecord() && all;
  all = link.GetDistributor() && all;
  all = link.GetFactory() && all;
  all = link.GetMotec() && all;
  all = link.GetKeilReset() && all;
  return all;
}

void LinkPass(CKelvane& link, std::atomic<bool>& data_ready, const std::function<void()>& progress) {
  if (link.updating.load() == 0) {
    link.ReadInput();
    if (link.just_connected.load() && link.needs_full_read.load() &&
        link.revision.load() == kExpectedRevision && !link.StopRequested()) {
      FullRead(link);
      data_ready.store(true);
    }
    if (progress) progress();
  }
  link.Pause(10);
}

void LinkDoWork(CKelvane& link, std::atomic<bool>& data_ready, const std::function<void()>& progress) {
  while (!link.StopRequested()) LinkPass(link, data_ready, progress);
}
