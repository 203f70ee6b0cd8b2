#pragma once

#include <cstdint>
#include <string_view>

#include "formats/json/JDArena.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

// A dictionary key as decoded dictionaries hold it: its bytes and its hash,
// kept once and pointed at by every pair with that key, so that a pair is a
// pointer and an object. The decoder keeps one per distinct key and tree in
// the tree's arena; a dictionary keeps the keys set later itself.
class JDKey {
public:
    JDKey(std::string_view text, std::uint32_t hash)
        : bytes_(text.data()), length_(static_cast<std::uint32_t>(text.size())), hash_(hash) {}

    // A key with a copy of the text, both in the arena.
    static const JDKey* make(JDArena& arena, std::string_view text, std::uint32_t hash);

    std::string_view text() const { return {bytes_, length_}; }
    std::uint32_t hash() const { return hash_; }
    bool matches(std::string_view text, std::uint32_t hash) const { return hash_ == hash && this->text() == text; }

private:
    const char* bytes_;
    std::uint32_t length_;
    std::uint32_t hash_;
};

}  // namespace velora::formats::json
