#pragma once

#include <initializer_list>
#include <memory_resource>
#include <vector>

#include "platform/foundation/Value.h"

namespace velora::platform {

// A mutable, shared array of values (held through ArrayRef). Its values live
// in ordinary memory, or in a storage given at creation that must outlive it
// (a decoder building a whole tree in one arena); a copy, and an array moved
// from such a one, keep theirs in ordinary memory.
class Array {
public:
    using Items = std::pmr::vector<Value>;

    Array() = default;
    Array(std::initializer_list<Value> items) : items_(items) {}
    explicit Array(std::vector<Value> items)
        : items_(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())) {}
    explicit Array(std::pmr::memory_resource* storage) : items_(storage) {}
    Array(const Array&) = default;
    Array(Array&& other) : items_(std::move(other.items_), std::pmr::get_default_resource()) { other.items_.clear(); }
    Array& operator=(const Array&) = default;
    Array& operator=(Array&& other) {
        if (this == &other) return *this;
        items_ = std::move(other.items_);
        other.items_.clear();
        return *this;
    }

    static ArrayRef make(std::initializer_list<Value> items = {}) { return std::make_shared<Array>(items); }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // nil past the end, as a safe lookup; use at() where a bad index is a bug.
    Value get(std::size_t index) const { return index < items_.size() ? items_[index] : Value(); }
    const Value& at(std::size_t index) const { return items_.at(index); }
    Value& at(std::size_t index) { return items_.at(index); }

    void push(Value v) { items_.push_back(std::move(v)); }
    // Room for `count` values in all, for an array whose size is known before it is filled.
    void reserve(std::size_t count) { items_.reserve(count); }
    void insert(std::size_t index, Value v);
    void set(std::size_t index, Value v) { items_.at(index) = std::move(v); }
    void removeAt(std::size_t index);
    void clear() { items_.clear(); }
    // Index of the first equal value, or npos.
    std::size_t indexOf(const Value& v) const;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    const Items& items() const { return items_; }

    ArrayRef deepCopy() const;
    bool operator==(const Array& other) const { return items_ == other.items_; }

private:
    Items items_;
};

}  // namespace velora::platform
