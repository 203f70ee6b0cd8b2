#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What a transfer queue hands its archive at every change: its archived
// dictionary, with the record lists read where the queue keeps them. A
// change is to cost what it changes, and copying a list of thousands of
// records into an array at every change would cost what the queue holds.
// A list borrowed here must outlive the state. Main thread.
class TransferQueueState {
public:
    // A list of values: records borrowed from their holder, or an array's.
    class List {
    public:
        template <class Record>
        explicit List(const std::vector<std::shared_ptr<Record>>& records)
            : source_(&records),
              size_(records.size()),
              objectAt_([](const void* source, std::size_t at) -> const Object* {
                  return (*static_cast<const std::vector<std::shared_ptr<Record>>*>(source))[at].get();
              }),
              valueAt_([](const void* source, std::size_t at) {
                  return Value((*static_cast<const std::vector<std::shared_ptr<Record>>*>(source))[at]);
              }) {}
        explicit List(const Array& array);

        std::size_t size() const { return size_; }
        // The object at the place, without a counted reference; null for a plain value.
        const Object* objectAt(std::size_t at) const { return objectAt_(source_, at); }
        Value valueAt(std::size_t at) const { return valueAt_(source_, at); }
        ArrayRef array() const;

    private:
        const void* source_;
        std::size_t size_;
        const Object* (*objectAt_)(const void*, std::size_t);
        Value (*valueAt_)(const void*, std::size_t);
    };

    struct Entry {
        std::string key;
        std::optional<List> list;
        // A list's entry holds only what keeps the list alive, if anything.
        Value value;
    };

    TransferQueueState() = default;
    // The dictionary's entries, each array a list; nothing for a null one.
    TransferQueueState(const DictRef& dictionary);

    template <class Record>
    void addList(std::string key, const std::vector<std::shared_ptr<Record>>& records) {
        entries_.push_back({std::move(key), List(records), Value()});
    }
    void addValue(std::string key, Value value);

    const std::vector<Entry>& entries() const { return entries_; }
    bool contains(std::string_view key) const;
    // The state as the archive writes it, each list an array, in the order added.
    DictRef dictionary() const;

private:
    std::vector<Entry> entries_;
};

}  // namespace velora::app
