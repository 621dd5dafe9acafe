// The poll loop: connect, read status, read the whole configuration after
// each new connection, report every pass.
#include "CKelvane.h"

void FullRead(CKelvane& link) {
  // Results are not looked at: a failed command leaves its slice as it was,
  // and after a lost link the rest fail at once.
  link.GetCan();
  link.GetCar();
  link.GetLED();
  link.GetFunction();
  for (int i = 0; i < 28; ++i) {
    link.GetName(i);
    link.Pause(10);
  }
  link.GetRpmInterval();
  for (int p = 0; p < 7; ++p) {
    link.GetRpm(p);
    link.Pause(10);
  }
  link.GetUserNameRecord();
  link.GetDistributor();
  link.GetFactory();
  link.GetMotec();
  link.GetKeilReset();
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
