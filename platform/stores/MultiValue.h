#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/stores/AddressBookConstants.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

class MultiValue;
using MultiValueRef = std::shared_ptr<MultiValue>;

// A labelled list of values of one type (texts, dates or dictionaries of
// texts), each entry with an identifier that stays with it while entries
// come and go. Labels are the platform's label texts or any custom text, or
// absent. A record keeps its own copy: what a caller gets from a record and
// changes reaches the record only when set again. Not thread-safe.
class MultiValue : public Object {
public:
    struct Entry {
        ABMultiValueIdentifier identifier;
        std::optional<std::string> label;
        Value value;
    };

    // Null for a type that is not one of the multi-value types.
    static MultiValueRef createMutable(ABPropertyType type);
    MultiValueRef copy() const { return std::make_shared<MultiValue>(*this); }

    explicit MultiValue(ABPropertyType type) : type_(type) {}
    ABPropertyType propertyType() const { return type_; }
    std::size_t count() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }
    // Nil or absent past the end.
    Value valueAtIndex(std::size_t index) const;
    std::optional<std::string> labelAtIndex(std::size_t index) const;
    ABMultiValueIdentifier identifierAtIndex(std::size_t index) const;
    // -1 when no entry has it.
    long indexForIdentifier(ABMultiValueIdentifier identifier) const;

    // The new entry's identifier, or nothing (no entry) for a value of
    // another type than the list's.
    std::optional<ABMultiValueIdentifier> addValueAndLabel(Value value, std::optional<std::string> label);
    bool replaceValueAtIndex(std::size_t index, Value value);
    bool replaceLabelAtIndex(std::size_t index, std::optional<std::string> label);
    bool removeValueAtIndex(std::size_t index);
    // Adds an entry as stored, keeping its identifier (for loading).
    bool restore(Entry entry);

    bool fits(const Value& value) const;
    bool operator==(const MultiValue& other) const;
    std::string description() const override;

private:
    ABPropertyType type_;
    std::vector<Entry> entries_;
    ABMultiValueIdentifier nextIdentifier_ = 0;
};

}  // namespace velora::platform::stores
