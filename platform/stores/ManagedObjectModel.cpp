/*
 * Builds a model one entity at a time and answers lookups by name. The file loader sends what it
 * reads through addEntity, so code and files meet the same checks, and a model that breaks one of
 * them is dropped whole rather than returned in part.
 */
#include "platform/stores/ManagedObjectModel.h"

#include <set>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/PropertyList.h"

namespace velora::platform::stores {

bool ManagedObjectModel::isIdentifier(std::string_view name) {
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || !letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || digit(c) || c == '_'; });
}

std::shared_ptr<ManagedObjectModel> ManagedObjectModel::modelWithContentsOfFile(std::string name,
                                                                              const std::string& path) {
    // Whatever does not yield a dictionary here ends in null, before a model is made.
    const DictRef entities = PropertyList::readFromFile(path).dict();
    if (!entities) return nullptr;
    auto model = std::make_shared<ManagedObjectModel>(std::move(name));
    for (const auto& [entity, declared] : *entities) {
        const ArrayRef list = declared.array();
        if (!list) return nullptr;
        std::vector<std::string> attributes;
        for (const Value& attribute : *list) {
            if (!attribute.isString()) return nullptr;
            attributes.push_back(attribute.string());
        }
        if (!model->addEntity(entity, std::move(attributes))) return nullptr;
    }
    return model;
}

bool ManagedObjectModel::addEntity(std::string name, std::vector<std::string> attributes) {
    if (!isIdentifier(name) || entity(name)) return false;
    // Catches repeats before entities_ is touched: for "a", "b", "a" the third insert reports no
    // insertion and the entity is refused.
    std::set<std::string, std::less<>> seen;
    for (const std::string& attribute : attributes)
        if (!isIdentifier(attribute) || !seen.insert(attribute).second) return false;
    entities_.push_back({std::move(name), std::move(attributes)});
    return true;
}

// The pointer leads into entities_, so a later addEntity can move the storage and leave it
// dangling.
const EntityDescription* ManagedObjectModel::entity(std::string_view name) const {
    for (const EntityDescription& entity : entities_)
        if (entity.name == name) return &entity;
    return nullptr;
}

}  // namespace velora::platform::stores
