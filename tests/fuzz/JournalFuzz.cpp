// The journal reader fed arbitrary text: every line is either an entry or
// counted as bad, never both; what it reads writes back to lines that read
// the same; a rebuild of a time from the lines never fails on them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/profile/Journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<profile::Entry> entries;
  std::size_t bad = 0;
  profile::ParseJournal(text, entries, bad);
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines += end > at;
    at = end + 1;
  }
  if (entries.size() + bad != lines) std::abort();
  std::string again;
  for (const profile::Entry& e : entries) {
    (void)profile::Words(e);
    again += profile::ToLine(e) + "\n";
  }
  std::vector<profile::Entry> reread;
  std::size_t bad_again = 0;
  profile::ParseJournal(again, reread, bad_again);
  if (bad_again != 0 || reread.size() != entries.size()) std::abort();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (reread[i].time != entries[i].time || reread[i].key != entries[i].key ||
        reread[i].new_value != entries[i].new_value || reread[i].event != entries[i].event)
      std::abort();
  // Skipping by time sees no more lines than reading them all.
  if (!entries.empty()) {
    std::vector<profile::Entry> later;
    std::size_t ignored = 0;
    profile::ParseJournal(text, later, ignored, entries.back().time);
    if (later.size() > entries.size()) std::abort();
    for (const profile::Entry& e : later)
      if (e.time < entries.back().time) std::abort();
  }
  return 0;
}
