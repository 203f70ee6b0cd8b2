/*
 * Presents a queue's dictionary as entries whose lists can be read in place. A List reaches its
 * source through two plain functions that know the source's type, so arrays and vectors of records
 * look alike to the reader.
 */
#include "Classes/session/transfers/TransferQueueState.h"

#include <algorithm>

#include "Classes/Namespace.h"

namespace velora::app {

// The size is read once here, so the array must keep its length, as well as stay alive, while the
// List is used.
TransferQueueState::List::List(const Array& array)
    : source_(&array),
      size_(array.size()),
      objectAt_([](const void* source, std::size_t at) {
          return static_cast<const Array*>(source)->at(at).objectAddress();
      }),
      valueAt_([](const void* source, std::size_t at) { return static_cast<const Array*>(source)->at(at); }) {}

ArrayRef TransferQueueState::List::array() const {
    ArrayRef values = Array::make();
    values->reserve(size_);
    for (std::size_t at = 0; at < size_; ++at) values->push(valueAt(at));
    return values;
}

TransferQueueState::TransferQueueState(const DictRef& dictionary) {
    if (!dictionary) return;
    for (const auto& [key, value] : *dictionary) {
        if (const ArrayRef array = value.array()) {
            // The List only borrows the array, so the value is stored beside it to keep the array
            // alive.
            entries_.push_back({key, List(*array), value});
        } else {
            addValue(key, value);
        }
    }
}

void TransferQueueState::addValue(std::string key, Value value) {
    entries_.push_back({std::move(key), std::nullopt, std::move(value)});
}

bool TransferQueueState::contains(std::string_view key) const {
    return std::ranges::any_of(entries_, [key](const Entry& entry) { return entry.key == key; });
}

DictRef TransferQueueState::dictionary() const {
    DictRef dictionary = Dict::make();
    dictionary->reserve(entries_.size());
    for (const Entry& entry : entries_) dictionary->set(entry.key, entry.list ? Value(entry.list->array()) : entry.value);
    return dictionary;
}

}  // namespace velora::app
