#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/stores/EntityDescription.h"
#include "platform/stores/ManagedObjectID.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

class ManagedObjectContext;

// One object of an entity with its text attributes (absent until set). It
// belongs to the context that inserted or fetched it and to that context's
// thread; a copy made for a save notification belongs to no context and may
// be read on any thread. Changes stay in the context until it saves.
class ManagedObject : public Object {
public:
    using Values = std::map<std::string, std::optional<std::string>, std::less<>>;

    ManagedObject(const EntityDescription& entity, ManagedObjectID id, Values values);

    const std::string& entityName() const { return entity_->name; }
    const ManagedObjectID& objectID() const { return id_; }
    // Absent when unset or not an attribute of the entity.
    std::optional<std::string> value(std::string_view key) const;
    // False, changing nothing, for a key that is not an attribute.
    bool setValue(std::string_view key, std::optional<std::string> value);
    const Values& values() const { return values_; }
    // Attributes changed since the last save or fetch.
    const std::set<std::string, std::less<>>& changedKeys() const { return changedKeys_; }
    bool hasChanges() const { return !changedKeys_.empty(); }

    std::string description() const override;

private:
    friend class ManagedObjectContext;

    const EntityDescription* entity_;
    ManagedObjectID id_;
    Values values_;
    std::set<std::string, std::less<>> changedKeys_;
};

}  // namespace velora::platform::stores
