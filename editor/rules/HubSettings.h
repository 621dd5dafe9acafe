// The settings of one hub, or of one profile without a hub: the image that
// holds them and the link that carries them. Every edit goes through Set:
// it stores the setting, sends it with its key's write command at once and
// tells whoever listens what changed. Plain C++: the studio's model, the
// restore and the command-line tool share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

#include "editor/rules/SettingKeys.h"

class CKelvane;
struct SKelvane_Flash;

namespace settings {

// Why keys changed: an edit here, a full read of the hub, a profile restored.
enum class Origin { kPage, kHub, kRestore };

class HubSettings {
 public:
  // A hub: its link's image, sent through the link.
  explicit HubSettings(CKelvane& link);
  // No hub (a profile being edited): a set only stores.
  explicit HubSettings(SKelvane_Flash& image);
  virtual ~HubSettings() = default;
  HubSettings(const HubSettings&) = delete;
  HubSettings& operator=(const HubSettings&) = delete;

  SKelvane_Flash& Image() const { return *image_; }
  CKelvane* Link() const { return link_; }

  // The key's bytes in the image.
  std::span<const uint8_t> Value(KeyId id) const;
  uint8_t Byte(KeyId id) const;

  // Stores the key's bytes, then sends its write at once (the keys the
  // command carries ride along) and tells what changed. False when the
  // write did not go out (no hub).
  bool Set(KeyId id, std::span<const uint8_t> bytes);
  bool Set(KeyId id, uint8_t byte);
  bool SetU16(KeyId id, uint16_t value);
  // A function byte sent as the page addresses it, not as the table does:
  // a paddle's list opened from the other paddle, a range correction.
  struct Route {
    int input;
    int code;
  };
  bool Set(KeyId id, uint8_t byte, Route via);
  // Sends the keys as the image holds them (the page edited them in place:
  // the RPM map, its steps, the names), each key's writes in table order.
  bool Commit(const KeySet& keys);
  // The CAN bit rate: sent, while the image keeps its byte until the next
  // full read brings the hub's. Tells nothing.
  bool Send(KeyId id, uint8_t byte);
  // What the hub holds as far as this model knows: the byte last sent for
  // the key since the hub was read or restored, else the image's. (A send
  // while the hub is away is followed by a full read on its return.)
  uint8_t SentOrStored(KeyId id) const;
  // One write of a restore plan: the bytes it carries copied from `from`,
  // then sent. Tells nothing: the restore announces what it read back.
  bool Apply(const Write& w, const SKelvane_Flash& from);
  // Tells the listener that these keys changed for this reason. After a
  // full read or a restore the image holds the hub's bytes again.
  void Announce(const KeySet& keys, Origin why);

 protected:
  virtual void Changed(const KeySet& /*keys*/, Origin /*why*/) {}

 private:
  bool Out(const Write& w);
  void Store(KeyId id, std::span<const uint8_t> bytes);

  CKelvane* link_;
  SKelvane_Flash* image_;
  std::map<KeyId, uint8_t> sent_;  // sent, not stored (Send)
};

}  // namespace settings
