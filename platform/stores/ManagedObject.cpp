/*
 * Keeps an object's attribute values in a map and notes the key of each accepted write, from which
 * its context later tells what to save.
 */
#include "platform/stores/ManagedObject.h"

#include "platform/foundation/Format.h"

namespace velora::platform::stores {

ManagedObject::ManagedObject(const EntityDescription& entity, ManagedObjectID id, Values values)
    : entity_(&entity), id_(std::move(id)), values_(std::move(values)) {}

std::optional<std::string> ManagedObject::value(std::string_view key) const {
    auto found = values_.find(key);
    // An attribute never set and one set to null both come back as nullopt here.
    return found == values_.end() ? std::nullopt : found->second;
}

bool ManagedObject::setValue(std::string_view key, std::optional<std::string> value) {
    if (!entity_->hasAttribute(key)) return false;
    values_.insert_or_assign(std::string(key), std::move(value));
    // The key is noted even when the new value equals the old one, so such a write still counts as
    // a change.
    changedKeys_.insert(std::string(key));
    return true;
}

std::string ManagedObject::description() const {
    std::string text = format("<%s %s%lld>", entity_->name, id_.isTemporary() ? "t" : "p",
                              static_cast<long long>(id_.isTemporary() ? id_.temporary : id_.row));
    for (const auto& [key, value] : values_) text += format(" %s=%s", key, value ? *value : "(null)");
    return text;
}

}  // namespace velora::platform::stores
