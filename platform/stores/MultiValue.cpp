/*
 * Keeps labelled values in order and checks each against the list's type on the way in. Values are
 * deep-copied when added, replaced or read by index, so later changes to a caller's value do not
 * reach the list. Indexes shift when an entry is removed while identifiers do not, which is why
 * nextIdentifier_ only grows.
 */
#include "platform/stores/MultiValue.h"

#include <algorithm>

#include "platform/foundation/Dict.h"

namespace velora::platform::stores {

MultiValueRef MultiValue::createMutable(ABPropertyType type) {
    bool known = type == AB::kMultiStringPropertyType || type == AB::kMultiDateTimePropertyType ||
                 type == AB::kMultiDictionaryPropertyType || type == AB::kMultiIntegerPropertyType ||
                 type == AB::kMultiRealPropertyType;
    return known ? std::make_shared<MultiValue>(type) : nullptr;
}

// The gate for addValueAndLabel, replaceValueAtIndex and restore; integer and real lists share one
// number check.
bool MultiValue::fits(const Value& value) const {
    switch (type_) {
        case AB::kMultiStringPropertyType:
            return value.isString();
        case AB::kMultiDateTimePropertyType:
            return value.type() == Value::Type::Date;
        case AB::kMultiIntegerPropertyType:
        case AB::kMultiRealPropertyType:
            return value.isNumber();
        case AB::kMultiDictionaryPropertyType: {
            DictRef dict = value.dict();
            // An empty dictionary passes, since all_of holds for an empty range; one value that is
            // not a string refuses the whole dictionary.
            return dict && std::all_of(dict->begin(), dict->end(), [](const auto& e) { return e.second.isString(); });
        }
        default:
            return false;
    }
}

Value MultiValue::valueAtIndex(std::size_t index) const {
    return index < entries_.size() ? entries_[index].value.deepCopy() : Value();
}

std::optional<std::string> MultiValue::labelAtIndex(std::size_t index) const {
    return index < entries_.size() ? entries_[index].label : std::nullopt;
}

ABMultiValueIdentifier MultiValue::identifierAtIndex(std::size_t index) const {
    return index < entries_.size() ? entries_[index].identifier : AB::kInvalidIdentifier;
}

long MultiValue::indexForIdentifier(ABMultiValueIdentifier identifier) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].identifier == identifier) return static_cast<long>(i);
    return -1;
}

std::optional<ABMultiValueIdentifier> MultiValue::addValueAndLabel(Value value, std::optional<std::string> label) {
    if (!fits(value)) return std::nullopt;
    // A refused value returns above this line and so uses up no identifier.
    entries_.push_back({nextIdentifier_, std::move(label), value.deepCopy()});
    return nextIdentifier_++;
}

bool MultiValue::replaceValueAtIndex(std::size_t index, Value value) {
    if (index >= entries_.size() || !fits(value)) return false;
    entries_[index].value = value.deepCopy();
    return true;
}

bool MultiValue::replaceLabelAtIndex(std::size_t index, std::optional<std::string> label) {
    if (index >= entries_.size()) return false;
    entries_[index].label = std::move(label);
    return true;
}

bool MultiValue::removeValueAtIndex(std::size_t index) {
    if (index >= entries_.size()) return false;
    // The entries behind move down one index but keep their identifiers, and nextIdentifier_
    // stays, so the removed identifier is not handed out again by addValueAndLabel.
    entries_.erase(entries_.begin() + static_cast<long>(index));
    return true;
}

bool MultiValue::restore(Entry entry) {
    if (!fits(entry.value) || entry.identifier < 0) return false;
    // Keeps later additions clear of restored identifiers: restoring 7 while the next is 3 makes
    // the next 8, and restoring 2 after that leaves it at 8.
    nextIdentifier_ = std::max(nextIdentifier_, entry.identifier + 1);
    entries_.push_back(std::move(entry));
    return true;
}

// Order and identifiers count too, so lists with the same labels and values can differ;
// nextIdentifier_ is not compared.
bool MultiValue::operator==(const MultiValue& other) const {
    if (type_ != other.type_ || entries_.size() != other.entries_.size()) return false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& a = entries_[i];
        const Entry& b = other.entries_[i];
        if (a.identifier != b.identifier || a.label != b.label || !(a.value == b.value)) return false;
    }
    return true;
}

std::string MultiValue::description() const {
    std::string text = "ABMultiValue (";
    for (const Entry& entry : entries_)
        text += "\n    " + entry.label.value_or("(null)") + " = " + entry.value.description();
    return text + "\n)";
}

}  // namespace velora::platform::stores
