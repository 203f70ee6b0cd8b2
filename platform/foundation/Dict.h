#pragma once

#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace velora::platform {

// A mutable, shared dictionary with text keys that keeps insertion order
// (held through DictRef). Setting nil removes the key. Its entries live in
// ordinary memory, or in a storage given at creation that must outlive it
// (a decoder building a whole tree in one arena); a copy, and a dictionary
// moved from such a one, keep theirs in ordinary memory.
class Dict {
public:
    using Entry = std::pair<std::string, Value>;

    Dict() = default;
    Dict(std::initializer_list<Entry> entries);
    explicit Dict(std::pmr::memory_resource* storage) : entries_(storage) {}
    Dict(const Dict& other);
    Dict(Dict&& other);
    Dict& operator=(const Dict& other);
    Dict& operator=(Dict&& other);

    static DictRef make(std::initializer_list<Entry> entries = {}) { return std::make_shared<Dict>(entries); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool contains(std::string_view key) const;
    // nil when the key is absent.
    Value get(std::string_view key) const;
    // The stored value itself, for reading large data without a copy; null
    // when the key is absent. Valid until the dictionary changes.
    const Value* find(std::string_view key) const;

    void set(std::string key, Value v);
    // Room for `count` entries in all, for a record whose size is known before
    // it is filled (a list of many records would otherwise keep unused room).
    void reserve(std::size_t count) { entries_.reserve(count); }
    void remove(std::string_view key);
    // Removes the entry and hands its value over without a copy; nil when absent.
    Value take(std::string_view key);
    void clear();
    // Adds every entry of other, replacing equal keys.
    void merge(const Dict& other);

    std::vector<std::string> keys() const;
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    DictRef deepCopy() const;
    // Equal when both hold the same keys with equal values, in any order.
    bool operator==(const Dict& other) const;

private:
    // Below this size a key is found by scanning the entries: most
    // dictionaries are small, and the index would cost more than it saves.
    static constexpr std::size_t kIndexedSize = 16;
    // Room made at the first entry, so that a record of a few fields is
    // built without moving its entries.
    static constexpr std::size_t kFirstCapacity = 8;
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

    using Index = std::unordered_map<std::string, std::size_t>;

    std::pmr::vector<Entry> entries_;
    // Position of every key, made only while the dictionary is large.
    std::unique_ptr<Index> index_;

    std::size_t position(std::string_view key) const;
    void reindexFrom(std::size_t first);
};

}  // namespace velora::platform
