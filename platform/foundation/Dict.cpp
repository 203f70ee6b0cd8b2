#include "platform/foundation/Dict.h"

Dict::Dict(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) set(key, value);
}

bool Dict::contains(std::string_view key) const { return index_.find(std::string(key)) != index_.end(); }

Value Dict::get(std::string_view key) const {
    auto it = index_.find(std::string(key));
    return it == index_.end() ? Value() : entries_[it->second].second;
}

void Dict::set(std::string key, Value v) {
    if (v.isNil()) {
        remove(key);
        return;
    }
    auto it = index_.find(key);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(v);
        return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(v));
}

void Dict::remove(std::string_view key) {
    auto it = index_.find(std::string(key));
    if (it == index_.end()) return;
    std::size_t position = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    reindexFrom(position);
}

void Dict::clear() {
    entries_.clear();
    index_.clear();
}

void Dict::merge(const Dict& other) {
    for (const auto& [key, value] : other) set(key, value);
}

std::vector<std::string> Dict::keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_) keys.push_back(entry.first);
    return keys;
}

DictRef Dict::deepCopy() const {
    auto copy = std::make_shared<Dict>();
    for (const auto& [key, value] : entries_) copy->set(key, value.deepCopy());
    return copy;
}

bool Dict::operator==(const Dict& other) const {
    if (size() != other.size()) return false;
    for (const auto& [key, value] : entries_) {
        auto it = other.index_.find(key);
        if (it == other.index_.end() || !(other.entries_[it->second].second == value)) return false;
    }
    return true;
}

void Dict::reindexFrom(std::size_t first) {
    for (std::size_t i = first; i < entries_.size(); ++i) index_[entries_[i].first] = i;
}
