#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stores/EntityDescription.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// A data model: named entities with text attributes, declared in code or read
// from a compiled model file (a property list: a dictionary of entity name
// to the array of its attribute names, in order). Names
// become table and column names of the store, so only identifiers (a letter,
// then letters, digits or "_") are taken. Not thread-safe while entities are
// added; read-only and shareable once handed to a coordinator.
class ManagedObjectModel {
public:
    explicit ManagedObjectModel(std::string name) : name_(std::move(name)) {}
    // The model in the file, named `name`; null when the file cannot be read
    // or declares an entity or attribute that addEntity refuses.
    static std::shared_ptr<ManagedObjectModel> modelWithContentsOfFile(std::string name, const std::string& path);

    const std::string& name() const { return name_; }
    // False, adding nothing, for a name or attribute that is not an
    // identifier, an entity name already taken or a repeated attribute.
    bool addEntity(std::string name, std::vector<std::string> attributes);
    // Null for an unknown name.
    const EntityDescription* entity(std::string_view name) const;
    const std::vector<EntityDescription>& entities() const { return entities_; }

    static bool isIdentifier(std::string_view name);

private:
    std::string name_;
    std::vector<EntityDescription> entities_;
};

}  // namespace velora::platform::stores
