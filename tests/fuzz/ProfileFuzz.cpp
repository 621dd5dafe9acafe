// The profile loader fed arbitrary text: it refuses with a reason or loads a
// profile; what it loads saves and loads again to the same settings, and a
// plan against itself is empty. The pages' rules leave alone what the hub
// holds, and what they corrected once they do not correct again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/profile/PageRules.h"
#include "shell/profile/ProfileFile.h"
#include "shell/profile/ProfileValues.h"
#include "shell/profile/RestorePlan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A single-byte and a double-byte code page, by the input's length.
  const int code_page = size % 2 ? 936 : 1252;
  const profile::LoadResult r = profile::Parse(text, code_page);
  if (!r.profile) {
    if (r.errors.empty()) std::abort();
    return 0;
  }
  if (!r.errors.empty()) std::abort();
  const profile::LoadResult again = profile::Parse(profile::ToJson(*r.profile, code_page), code_page);
  if (!again.profile) std::abort();
  for (const profile::Key& k : profile::Keys())
    if (!profile::Same(k, r.profile->image, again.profile->image)) std::abort();
  if (!profile::MakePlan(*r.profile, again.profile->image, code_page).Empty()) std::abort();
  const profile::Ruling held = profile::ApplyPageRules(*r.profile, &r.profile->image, code_page);
  if (held.corrections.size() != r.profile->names_as_written.size()) std::abort();
  const profile::Ruling ruled = profile::ApplyPageRules(*r.profile, nullptr, code_page);
  if (ruled.corrections.size() != ruled.details.size() || ruled.corrections.size() != ruled.keys.size()) std::abort();
  if (!profile::ApplyPageRules(ruled.profile, nullptr, code_page).corrections.empty()) std::abort();
  return 0;
}
