#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/stores/FetchRequest.h"
#include "platform/stores/ManagedObject.h"
#include "platform/stores/PersistentStoreCoordinator.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// A scratch pad of objects over a coordinator's store: inserts, changes and
// deletions stay here until save() writes them all in one transaction.
// Fetches and counts see the context's own unsaved changes. The in-memory
// values of the context's objects win over the store's: a save writes the
// changed attributes as they are here.
//
// Objects fetched or inserted stay registered (one object per row) until
// reset(). A context and its objects belong to one thread; give each thread
// its own.
// A successful save with changes posts kDidSaveNotification on the saving
// thread (sender: the context) with copies of the saved objects under the
// inserted, updated and deleted keys; another context takes them over with
// mergeChanges() on its own thread.
class ManagedObjectContext {
public:
    static constexpr const char* kDidSaveNotification = "NSManagedObjectContextDidSaveNotification";
    static constexpr const char* kInsertedObjectsKey = "inserted";
    static constexpr const char* kUpdatedObjectsKey = "updated";
    static constexpr const char* kDeletedObjectsKey = "deleted";
    static constexpr int kFetchError = 134060;

    explicit ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    ManagedObjectContext(const ManagedObjectContext&) = delete;
    ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

    PersistentStoreCoordinator& coordinator() const { return *coordinator_; }

    // Null for an entity the model does not have.
    std::shared_ptr<ManagedObject> insertNewObject(std::string_view entityName);
    // Nothing, with an error, for an unknown entity, a predicate or sort key
    // naming another attribute, or a store that cannot be read.
    std::optional<std::vector<std::shared_ptr<ManagedObject>>> executeFetch(const FetchRequest& request,
                                                                            ErrorRef* error = nullptr);
    std::optional<std::size_t> count(const FetchRequest& request, ErrorRef* error = nullptr);
    void deleteObject(const std::shared_ptr<ManagedObject>& object);
    // The object of that id in this context, loaded from the store when it is
    // not here yet; null when it is neither here nor in the store.
    std::shared_ptr<ManagedObject> objectWithID(const ManagedObjectID& id);

    bool hasChanges() const { return pendingChangesCount() > 0; }
    // Inserted, updated and deleted objects not yet saved.
    std::size_t pendingChangesCount() const;
    // True when there was nothing to save or everything was saved; on failure
    // the changes stay pending.
    bool save(ErrorRef* error = nullptr);
    // Takes over another context's saved changes from its did-save
    // notification: saved values replace those this context has not changed
    // itself, and deleted objects leave it.
    void mergeChanges(const Notification& didSave);
    // Forgets every object and every unsaved change.
    void reset();

private:
    std::shared_ptr<PersistentStoreCoordinator> coordinator_;
    std::map<ManagedObjectID, std::shared_ptr<ManagedObject>> objects_;
    std::vector<std::shared_ptr<ManagedObject>> inserted_;
    std::set<ManagedObjectID> deleted_;

    const EntityDescription* entityFor(const FetchRequest& request, ErrorRef* error) const;
    std::shared_ptr<ManagedObject> registered(const EntityDescription& entity, PersistentStoreCoordinator::Row row);
    bool isDeleted(const ManagedObject& object) const { return deleted_.count(object.objectID()) > 0; }
    bool isUpdated(const ManagedObject& object) const;
    void finishSave(const std::vector<std::int64_t>& rows);
};

}  // namespace velora::platform::stores
