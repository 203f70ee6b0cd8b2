#pragma once

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

// A mutable, shared dictionary with text keys that keeps insertion order
// (held through DictRef). Setting nil removes the key.
class Dict {
public:
    using Entry = std::pair<std::string, Value>;

    Dict() = default;
    Dict(std::initializer_list<Entry> entries);

    static DictRef make(std::initializer_list<Entry> entries = {}) { return std::make_shared<Dict>(entries); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool contains(std::string_view key) const;
    // nil when the key is absent.
    Value get(std::string_view key) const;

    void set(std::string key, Value v);
    void remove(std::string_view key);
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
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;

    void reindexFrom(std::size_t first);
};
