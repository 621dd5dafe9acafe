/*
 * Keeps an image and, when there is one, its link in step: an edit is stored first, then sent,
 * then reported through Changed. Key offsets, widths and write commands come from the key table,
 * so the methods differ mainly in which of those three steps they take. Neither the link nor the
 * image is owned, so both must outlive this object.
 */
#include "editor/rules/HubSettings.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "device/CKelvane.h"
#include "device/SKelvane_Flash.h"

namespace settings {

HubSettings::HubSettings(CKelvane& link) : link_(&link), image_(&link.image()) {}
HubSettings::HubSettings(SKelvane_Flash& image) : link_(nullptr), image_(&image) {}

std::span<const uint8_t> HubSettings::Value(KeyId id) const {
  const Key& k = KeyOf(id);
  return {image_->bytes() + k.offset, k.width};
}

uint8_t HubSettings::Byte(KeyId id) const { return image_->at(KeyOf(id).offset); }

void HubSettings::Store(KeyId id, std::span<const uint8_t> bytes) {
  const Key& k = KeyOf(id);
  // Extra bytes are cut at the key's width; fewer bytes leave the rest of the key unchanged.
  std::memcpy(image_->bytes() + k.offset, bytes.data(), std::min(bytes.size(), k.width));
}

bool HubSettings::Out(const Write& w) { return link_ && settings::Send(*link_, w); }

bool HubSettings::Set(KeyId id, std::span<const uint8_t> bytes) {
  Store(id, bytes);
  bool sent = true;
  // Out comes first in the expression so that a failed write does not stop the remaining ones.
  for (const Write& w : WritesOf(id)) sent = Out(w) && sent;
  Changed({id}, Origin::kPage);
  return sent;
}

bool HubSettings::Set(KeyId id, uint8_t byte) { return Set(id, std::span<const uint8_t>(&byte, 1)); }

bool HubSettings::SetU16(KeyId id, uint16_t value) {
  // Low byte first: 0x0200 is stored as 00 02.
  const uint8_t bytes[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  return Set(id, bytes);
}

bool HubSettings::Set(KeyId id, uint8_t byte, Route via) {
  Store(id, std::span<const uint8_t>(&byte, 1));
  // Only the key's first write is rerouted and sent, so the key needs at least one.
  Write w = WritesOf(id).front();
  w.index = via.input;
  w.code = via.code;
  const bool sent = Out(w);
  Changed({id}, Origin::kPage);
  return sent;
}

bool HubSettings::Commit(const KeySet& keys) {
  bool sent = true;
  std::vector<std::tuple<Command, int, int>> done;
  keys.ForEach([&](KeyId id) {
    for (const Write& w : WritesOf(id)) {
      // A write that carries several of the keys goes once.
      const auto which = std::make_tuple(w.command, w.index, w.code);
      // Command, index and code identify a write, even when it is reached through different keys.
      if (std::find(done.begin(), done.end(), which) != done.end()) continue;
      done.push_back(which);
      sent = Out(w) && sent;
    }
  });
  Changed(keys, Origin::kPage);
  return sent;
}

bool HubSettings::Send(KeyId id, uint8_t byte) {
  Write w = WritesOf(id).front();
  w.value = byte;
  // Recorded whether or not the write goes out, so SentOrStored returns this byte until Announce
  // drops it.
  sent_[id] = byte;
  return Out(w);
}

uint8_t HubSettings::SentOrStored(KeyId id) const {
  const auto it = sent_.find(id);
  return it != sent_.end() ? it->second : Byte(id);
}

void HubSettings::Announce(const KeySet& keys, Origin why) {
  // Page edits keep the sent bytes, as they bring no news of what the hub holds.
  if (why != Origin::kPage) keys.ForEach([this](KeyId id) { sent_.erase(id); });
  Changed(keys, why);
}

bool HubSettings::Apply(const Write& w, const SKelvane_Flash& from) {
  // The bytes are copied before sending and stay in the image even if the send fails.
  for (const auto& [offset, length] : w.spans) std::memcpy(image_->bytes() + offset, from.bytes() + offset, length);
  return Out(w);
}

}  // namespace settings
