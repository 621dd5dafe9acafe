// The poll loop: connect, read status, read the whole configuration after
// each new connection, report every pass.
#include "CKelvane.h"

bool FullRead(CKelvane& link) {
  // The link spaces the indexed requests (names, RPM pages) itself. A
  // command that gets no reply even on its retry ends the read: the rest of
  // the image would not be the hub's, and a silent hub would keep every
  // remaining command waiting for its second.
  const auto names = [&] {
    for (int i = 0; i < 28; ++i)
      if (!link.GetName(i)) return false;
    return true;
  };
  const auto rpm_pages = [&] {
    for (int p = 0; p < 7; ++p)
      if (!link.GetRpm(p)) return false;
    return true;
  };
  return link.GetCan() && link.GetCar() && link.GetLED() && link.GetFunction() && names() &&
         link.GetRpmInterval() && rpm_pages() && link.GetUserNameRecord() && link.GetDistributor() &&
         link.GetFactory() && link.GetMotec() && link.GetKeilReset();
}

void LinkPass(CKelvane& link, std::atomic<bool>& data_ready, const std::function<void()>& progress) {
  if (link.updating.load() == 0) {
    link.ReadInput();
    if (link.just_connected.load() && link.needs_full_read.load() &&
        link.revision.load() == kExpectedRevision && !link.StopRequested()) {
      if (FullRead(link)) {
        link.unanswered_reads.store(0);
        data_ready.store(true);
      } else if (link.connected.load() && !link.StopRequested()) {
        // The hub is there but did not answer: that is no connection. The
        // handle goes at once and the next pass connects and reads again;
        // the pages keep what they showed.
        link.Drop();
        link.unanswered_reads.fetch_add(1);
      }
    } else if (link.connected.load() && !link.just_connected.load() && !link.StopRequested() &&
               link.CheckStream() == CKelvane::Stream::kSilent && link.connected.load() && !link.StopRequested()) {
      // Connected, but neither a report nor a reply comes: the same as a
      // read that went unanswered. The next pass connects and reads again.
      // A hub that still answers keeps its connection and its image: the
      // studio says its live values stopped.
      link.Drop();
      link.unanswered_reads.fetch_add(1);
    }
    if (progress) progress();
  }
  link.Pause(10);
}

void LinkDoWork(CKelvane& link, std::atomic<bool>& data_ready, const std::function<void()>& progress) {
  while (!link.StopRequested()) LinkPass(link, data_ready, progress);
}
