/*
 * Holds the array's bounds-checked edits, its linear search and its deep copy.
 */
#include "platform/foundation/Array.h"

#include <stdexcept>

namespace velora::platform {

void Array::insert(std::size_t index, Value v) {
    // An index equal to the size is allowed and appends: with 3 items, 3 works and 4 throws.
    if (index > items_.size()) throw std::out_of_range("Array::insert: index beyond bounds");
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
}

void Array::removeAt(std::size_t index) {
    if (index >= items_.size()) throw std::out_of_range("Array::removeAt: index beyond bounds");
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::size_t Array::indexOf(const Value& v) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == v) return i;
    }
    return npos;
}

ArrayRef Array::deepCopy() const {
    // Made without a storage argument, so the copy's items do not depend on the source's arena.
    auto copy = std::make_shared<Array>();
    copy->items_.reserve(items_.size());
    for (const auto& item : items_) copy->items_.push_back(item.deepCopy());
    return copy;
}

}  // namespace velora::platform
