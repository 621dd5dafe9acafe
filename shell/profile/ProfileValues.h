// How each kind of key is kept in the image, written to and read from the
// file, compared, and put into words. Works on whole images so that a knob's
// channel can look at its mode.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "device/SKelvane_Flash.h"
#include "shell/profile/ProfileKeys.h"

namespace profile {

using Json = nlohmann::ordered_json;

// Puts the key's bytes as the studio shows them: a position beyond its list
// becomes the last one, a non-zero hold or effect 1, a brightness below 50
// 50, a colour beyond its ranges their ends, a shift level above 10 10, a
// name the text the code page decodes. True when the bytes changed.
bool Normalise(const Key& key, SKelvane_Flash& image, int code_page);

// The key's value for the file, from bytes that Normalise left as they are.
Json ToValue(const Key& key, const SKelvane_Flash& image, int code_page);

// Checks a value from the file and stores it in the image; the reason it is
// refused otherwise. A knob's channel is checked against the mode already stored.
// A value the hub's bytes can hold is stored as written even where a page
// would correct it (a brightness below 50, a shift level above 10, a colour
// beyond its ranges, a list position beyond its list written as its number):
// ApplyPageRules corrects it. A name the hub cannot hold as written (too long,
// characters its code page lacks) is stored as the names page stores it, and
// the file's text put in `name_as_written`; without that it is refused.
// Channels are read as "OUT 1" or "OUT1" alike.
std::optional<std::string> FromValue(const Key& key, const Json& value, SKelvane_Flash& image,
                                     int code_page, std::string* name_as_written = nullptr);

// "OUT1" for "OUT 1", "IN12" for "IN 12", "OUT13-20" for "OUT 13-20": a
// channel's word and number without a space between; any other text as it is.
std::string ChannelSpelling(std::string_view text);

// "Push button 3: output channel", "LED brightness:" — a key as a plan names it.
std::string Label(const Key& key);

// The key holds the same setting in both images (a name: the same text bytes).
bool Same(const Key& key, const SKelvane_Flash& a, const SKelvane_Flash& b);

// The setting in words, as a plan shows it ("OUT 5", "lock", "H 120 S 100 V 100",
// "\"Oil P\""); a byte outside its list is shown with its number. Not for the
// RPM map and steps, which a plan counts or lists by row.
std::string Describe(const Key& key, const SKelvane_Flash& image, int code_page);

// The bytes of a name field up to its first zero (all 50 without one).
std::string NameBytes(const SKelvane_Flash& image, std::size_t offset);

}  // namespace profile
