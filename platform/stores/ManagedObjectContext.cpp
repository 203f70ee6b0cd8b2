/*
 * Tracks objects by id in objects_, lists new ones in inserted_ as well and marks doomed ones in
 * deleted_, while edited ones are recognised by their changed keys. A fetch maps the store's rows
 * to registered objects and then adds unsaved matches. save() gathers the three kinds of change
 * into one coordinator call, and on success finishSave() brings the context to its saved state and
 * posts the notification that other contexts pass to mergeChanges().
 */
#include "platform/stores/ManagedObjectContext.h"

#include <algorithm>
#include <atomic>

#include "platform/foundation/Array.h"

namespace velora::platform::stores {

namespace {

std::int64_t nextTemporaryNumber() {
    // Atomic because contexts on different threads draw from the same counter.
    static std::atomic<std::int64_t> counter{0};
    return ++counter;
}

ErrorRef fetchError(const std::string& reason) {
    return Error::make(PersistentStoreCoordinator::kErrorDomain, ManagedObjectContext::kFetchError, reason);
}

// A copy that belongs to no context, for other threads to read.
Value detachedCopy(const ManagedObject& object) {
    auto copy = std::make_shared<ManagedObject>(object);
    return Value(ObjectRef(copy));
}

}  // namespace

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator)
    : coordinator_(std::move(coordinator)) {}

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObject(std::string_view entityName) {
    const EntityDescription* entity = coordinator_->model().entity(entityName);
    if (!entity) return nullptr;
    // Row 0 is what marks the id as temporary; the number keeps unsaved objects of one entity
    // apart.
    auto object = std::make_shared<ManagedObject>(*entity, ManagedObjectID{entity->name, 0, nextTemporaryNumber()},
                                                  ManagedObject::Values{});
    objects_.emplace(object->objectID(), object);
    inserted_.push_back(object);
    return object;
}

const EntityDescription* ManagedObjectContext::entityFor(const FetchRequest& request, ErrorRef* error) const {
    const EntityDescription* entity = coordinator_->model().entity(request.entityName);
    if (!entity) {
        if (error) *error = fetchError("The entity is not in the model.");
        return nullptr;
    }
    bool keysFit = (!request.predicate || request.predicate->appliesTo(*entity)) &&
                   (!request.sortKey || entity->hasAttribute(*request.sortKey));
    if (!keysFit) {
        if (error) *error = fetchError("The request names a key the entity does not have.");
        return nullptr;
    }
    return entity;
}

std::shared_ptr<ManagedObject> ManagedObjectContext::registered(const EntityDescription& entity,
                                                                PersistentStoreCoordinator::Row row) {
    ManagedObjectID id{entity.name, row.id, 0};
    // An object already here wins and the fetched values are dropped, so a fetch does not
    // overwrite unsaved edits.
    auto found = objects_.find(id);
    if (found != objects_.end()) return found->second;
    auto object = std::make_shared<ManagedObject>(entity, id, std::move(row.values));
    objects_.emplace(id, object);
    return object;
}

bool ManagedObjectContext::isUpdated(const ManagedObject& object) const {
    // New objects are saved as inserts and deleted ones as deletes, so both are left out here;
    // otherwise one object would be counted and written twice.
    return object.hasChanges() && !object.objectID().isTemporary() && !isDeleted(object);
}

std::optional<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::executeFetch(
    const FetchRequest& request, ErrorRef* error) {
    const EntityDescription* entity = entityFor(request, error);
    if (!entity) return std::nullopt;
    const Predicate* predicate = request.predicate ? &*request.predicate : nullptr;
    auto rows = coordinator_->fetchRows(*entity, predicate, error);
    if (!rows) return std::nullopt;

    auto matches = [&](const ManagedObject& object) { return !predicate || predicate->evaluate(object); };
    std::vector<std::shared_ptr<ManagedObject>> found;
    std::set<ManagedObjectID> seen;
    for (PersistentStoreCoordinator::Row& row : *rows) {
        auto object = registered(*entity, std::move(row));
        seen.insert(object->objectID());
        // The store matched the row by its saved values, which is enough for an unchanged object.
        // An edited one is tested again: if the predicate asks for "a" and the value was changed
        // here from "a" to "b", the object is left out.
        if (!isDeleted(*object) && (!object->hasChanges() || matches(*object))) found.push_back(object);
    }
    // Unsaved changes that make an object match where the store's row did not.
    for (const auto& [id, object] : objects_)
        if (id.entity == entity->name && isUpdated(*object) && !seen.count(id) && matches(*object))
            found.push_back(object);
    // Unsaved objects have no row, so this pass is what finds them. Without a sort key they come
    // last, in order of insertion.
    for (const auto& object : inserted_)
        if (object->entityName() == entity->name && matches(*object)) found.push_back(object);

    if (request.sortKey) {
        // Values compare as text, so "10" comes before "9", and an unset value comes before any
        // set one when ascending. The stable sort leaves ties in the order they were gathered.
        std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
            auto left = a->value(*request.sortKey);
            auto right = b->value(*request.sortKey);
            return request.ascending ? left < right : right < left;
        });
    }
    // Zero means no limit. The cut comes last because unsaved changes add and remove matches: with
    // a limit of 2 and the first of three rows deleted here, the third must still fill the place.
    if (request.limit > 0 && found.size() > request.limit) found.resize(request.limit);
    return found;
}

std::optional<std::size_t> ManagedObjectContext::count(const FetchRequest& request, ErrorRef* error) {
    // Runs the whole fetch, so the objects counted become registered and a nonzero limit caps the
    // count.
    auto found = executeFetch(request, error);
    if (!found) return std::nullopt;
    return found->size();
}

void ManagedObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
    if (!object) return;
    // An object that was never saved has nothing in the store to delete, so it is simply
    // forgotten.
    auto inserted = std::find(inserted_.begin(), inserted_.end(), object);
    if (inserted != inserted_.end()) {
        inserted_.erase(inserted);
        objects_.erase(object->objectID());
        return;
    }
    // A saved object is just marked and stays registered, since finishSave() still copies it for
    // the notification. Ignoring ids not registered here keeps each id in deleted_ present in
    // objects_, which the at() there relies on.
    if (objects_.count(object->objectID())) deleted_.insert(object->objectID());
}

std::shared_ptr<ManagedObject> ManagedObjectContext::objectWithID(const ManagedObjectID& id) {
    auto found = objects_.find(id);
    if (found != objects_.end()) return found->second;
    const EntityDescription* entity = coordinator_->model().entity(id.entity);
    // A temporary id has no row to load, so it can be found only among the objects already here.
    if (!entity || id.isTemporary()) return nullptr;
    auto row = coordinator_->fetchRow(*entity, id.row);
    return row ? registered(*entity, std::move(*row)) : nullptr;
}

std::size_t ManagedObjectContext::pendingChangesCount() const {
    std::size_t updated = std::count_if(objects_.begin(), objects_.end(),
                                        [&](const auto& entry) { return isUpdated(*entry.second); });
    return inserted_.size() + updated + deleted_.size();
}

bool ManagedObjectContext::save(ErrorRef* error) {
    if (!hasChanges()) return true;
    std::vector<PersistentStoreCoordinator::Insert> inserts;
    std::vector<PersistentStoreCoordinator::Update> updates;
    std::vector<PersistentStoreCoordinator::Delete> deletes;
    // The order matters: finishSave() pairs the returned rows with inserted_ by index.
    for (const auto& object : inserted_) inserts.push_back({object->entityName(), object->values()});
    for (const auto& [id, object] : objects_) {
        if (!isUpdated(*object)) continue;
        PersistentStoreCoordinator::Update update{id.entity, id.row, {}};
        // Sending just the changed keys leaves alone what another context has saved to the row's
        // other attributes.
        for (const std::string& key : object->changedKeys()) update.values.emplace(key, object->value(key));
        updates.push_back(std::move(update));
    }
    for (const ManagedObjectID& id : deleted_) deletes.push_back({id.entity, id.row});

    auto rows = coordinator_->save(inserts, updates, deletes, error);
    if (!rows) return false;
    finishSave(*rows);
    return true;
}

void ManagedObjectContext::finishSave(const std::vector<std::int64_t>& rows) {
    auto inserted = std::make_shared<Array>();
    auto updated = std::make_shared<Array>();
    auto deleted = std::make_shared<Array>();
    // Deletions go first, so that an object both edited and deleted has left objects_ before the
    // next loop and is not reported as updated too.
    for (const ManagedObjectID& id : deleted_) {
        deleted->push(detachedCopy(*objects_.at(id)));
        objects_.erase(id);
    }
    deleted_.clear();
    for (auto& [id, object] : objects_) {
        if (!object->hasChanges() || id.isTemporary()) continue;
        // Cleared before the copy is made, so the copy carries no pending changes either.
        object->changedKeys_.clear();
        updated->push(detachedCopy(*object));
    }
    for (std::size_t i = 0; i < inserted_.size(); ++i) {
        auto& object = inserted_[i];
        // The id is the map's key, so the entry is taken out under the temporary id before id_
        // changes and filed again under the permanent one. An object numbered 7 that got row 42
        // moves from (0, 7) to (42, 0).
        objects_.erase(object->objectID());
        object->id_ = ManagedObjectID{object->entityName(), rows[i], 0};
        object->changedKeys_.clear();
        objects_.emplace(object->objectID(), object);
        inserted->push(detachedCopy(*object));
    }
    inserted_.clear();
    auto userInfo = Dict::make(
        {{kInsertedObjectsKey, inserted}, {kUpdatedObjectsKey, updated}, {kDeletedObjectsKey, deleted}});
    // Posted last, when nothing is pending any more, so an observer that looks at this context
    // sees its saved state.
    NotificationCenter::defaultCenter().post(kDidSaveNotification, this, userInfo);
}

void ManagedObjectContext::mergeChanges(const Notification& didSave) {
    // The saving context already holds these values, so its own notification is ignored.
    if (didSave.sender == this || !didSave.userInfo) return;
    auto each = [&](const char* key, const std::function<void(const ManagedObject&)>& apply) {
        ArrayRef objects = didSave.userInfo->get(key).array();
        if (!objects) return;
        for (const Value& value : *objects)
            if (auto saved = value.objectAs<ManagedObject>()) apply(*saved);
    };
    // Objects not registered here are skipped, as a later fetch reads them from the store;
    // inserted ones need no step for the same reason.
    each(kUpdatedObjectsKey, [&](const ManagedObject& saved) {
        auto found = objects_.find(saved.objectID());
        if (found == objects_.end()) return;
        ManagedObject& mine = *found->second;
        // Merged attribute by attribute: if the other context saved two attributes and this one
        // has an unsaved edit to the first, it keeps its own first and takes the second.
        for (const auto& [key, value] : saved.values())
            if (!mine.changedKeys_.count(key)) mine.values_.insert_or_assign(key, value);
    });
    each(kDeletedObjectsKey, [&](const ManagedObject& saved) {
        // Both erased together, or a deletion also pending here would stay in deleted_ without its
        // object.
        objects_.erase(saved.objectID());
        deleted_.erase(saved.objectID());
    });
}

void ManagedObjectContext::reset() {
    objects_.clear();
    inserted_.clear();
    deleted_.clear();
}

}  // namespace velora::platform::stores
