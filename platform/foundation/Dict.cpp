/*
 * Stores entries in a vector in insertion order and, from 16 entries on, adds a hash index from
 * key to position. Lookups by key go through position(), which picks the scan or the index by size
 * alone. The index must therefore exist whenever the size is 16 or more, with each position up to
 * date, and the changing methods keep it so.
 */
#include "platform/foundation/Dict.h"

namespace velora::platform {

Dict::Dict(std::initializer_list<Entry> entries) {
    // Going through set() means a repeated key keeps its first place but takes the last value, and
    // a nil value removes an earlier entry of that key.
    for (const auto& [key, value] : entries) set(key, value);
}

Dict::Dict(const Dict& other)
    : entries_(other.entries_), index_(other.index_ ? std::make_unique<Index>(*other.index_) : nullptr) {}

// From another storage the entries move one by one and stay behind, moved
// from: the other dictionary is emptied, as it would be from the same one.
Dict::Dict(Dict&& other)
    : entries_(std::move(other.entries_), std::pmr::get_default_resource()), index_(std::move(other.index_)) {
    other.entries_.clear();
}

Dict& Dict::operator=(const Dict& other) {
    if (this == &other) return *this;
    entries_ = other.entries_;
    index_ = other.index_ ? std::make_unique<Index>(*other.index_) : nullptr;
    return *this;
}

Dict& Dict::operator=(Dict&& other) {
    if (this == &other) return *this;
    entries_ = std::move(other.entries_);
    index_ = std::move(other.index_);
    // Assignment does not carry the storage over, so entries from a different one are moved singly
    // and would stay behind hollow. Clearing them keeps the source consistent with the index it
    // has just lost.
    other.entries_.clear();
    return *this;
}

std::size_t Dict::position(std::string_view key) const {
    if (entries_.size() < kIndexedSize) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first == key) return i;
        }
        return kAbsent;
    }
    // At this size the index exists. Its find() takes a std::string, hence the temporary copy of
    // the key.
    auto it = index_->find(std::string(key));
    return it == index_->end() ? kAbsent : it->second;
}

bool Dict::contains(std::string_view key) const { return position(key) != kAbsent; }

Value Dict::get(std::string_view key) const {
    const std::size_t at = position(key);
    return at == kAbsent ? Value() : entries_[at].second;
}

const Value* Dict::find(std::string_view key) const {
    const std::size_t at = position(key);
    return at == kAbsent ? nullptr : &entries_[at].second;
}

void Dict::set(std::string key, Value v) {
    if (v.isNil()) {
        remove(key);
        return;
    }
    // A known key gets its new value in place, so its position and the index stay as they are.
    if (const std::size_t at = position(key); at != kAbsent) {
        entries_[at].second = std::move(v);
        return;
    }
    if (entries_.capacity() == 0) entries_.reserve(kFirstCapacity);
    entries_.emplace_back(std::move(key), std::move(v));
    // The 16th entry builds the index for positions 0 to 15; the 17th then only adds its own
    // position, 16.
    if (entries_.size() == kIndexedSize) {
        reindexFrom(0);
    } else if (entries_.size() > kIndexedSize) {
        index_->emplace(entries_.back().first, entries_.size() - 1);
    }
}

void Dict::remove(std::string_view key) {
    const std::size_t at = position(key);
    if (at == kAbsent) return;
    // Must come before the vector erase, because the key is read from the entry itself.
    if (index_) index_->erase(entries_[at].first);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    if (entries_.size() < kIndexedSize) {
        index_.reset();
    } else {
        // Entries behind the removed one moved down by one, and only their positions are
        // rewritten: removing position 3 of 20 updates 3 to 18.
        reindexFrom(at);
    }
}

Value Dict::take(std::string_view key) {
    const std::size_t at = position(key);
    if (at == kAbsent) return Value();
    // Only the value is moved out; the key stays intact, so remove() can still find the entry.
    Value taken = std::move(entries_[at].second);
    remove(key);
    return taken;
}

void Dict::clear() {
    entries_.clear();
    index_.reset();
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
    // Nested values are copied too, and the copy lives in ordinary memory whatever storage this
    // dictionary uses.
    for (const auto& [key, value] : entries_) copy->set(key, value.deepCopy());
    return copy;
}

bool Dict::operator==(const Dict& other) const {
    if (size() != other.size()) return false;
    for (const auto& [key, value] : entries_) {
        // Keys are unique and the sizes are equal, so finding each of our keys in the other proves
        // that it has no extra ones.
        const std::size_t at = other.position(key);
        if (at == kAbsent || !(other.entries_[at].second == value)) return false;
    }
    return true;
}

void Dict::reindexFrom(std::size_t first) {
    if (!index_) index_ = std::make_unique<Index>();
    // The subscript both adds missing keys and overwrites old positions, so it serves a first
    // build as well as a shift.
    for (std::size_t i = first; i < entries_.size(); ++i) (*index_)[entries_[i].first] = i;
}

}  // namespace velora::platform
