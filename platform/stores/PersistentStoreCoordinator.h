#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/stores/ManagedObject.h"
#include "platform/stores/ManagedObjectModel.h"
#include "platform/stores/Predicate.h"
#include "platform/stores/SqliteDatabase.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// The store stack under the contexts of one model: one SQLite file with a
// table per entity ("Z_PK" and a text column per attribute). Every save is
// one transaction, so a crash leaves the store as it was before or after it.
// Shared by the contexts of all threads; thread-safe.
class PersistentStoreCoordinator {
public:
    static constexpr const char* kErrorDomain = "NSCocoaErrorDomain";
    // The platform's codes for a store that cannot be opened or does not fit.
    static constexpr int kStoreOpenError = 134080;
    static constexpr int kIncompatibleStoreError = 134100;
    static constexpr int kSaveError = 134030;

    struct Row {
        std::int64_t id;
        ManagedObject::Values values;
    };
    struct Insert {
        std::string entity;
        ManagedObject::Values values;
    };
    struct Update {
        std::string entity;
        std::int64_t row;
        ManagedObject::Values values;  // the changed attributes only
    };
    struct Delete {
        std::string entity;
        std::int64_t row;
    };

    explicit PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model);

    const ManagedObjectModel& model() const { return *model_; }

    // Opens or creates the store file; one that cannot be reached fails with
    // kStoreOpenError. One that is damaged (cut short, a page broken, not a
    // database) is set aside, saying so on the console, and a new, empty
    // store takes its place (SqliteDatabase::openOrSetAside). A table for a
    // new entity is added; a new attribute of an existing entity is added as
    // a column when `migrateAutomatically` holds, and makes the store
    // incompatible otherwise.
    bool addSQLiteStore(const std::string& path, bool migrateAutomatically, ErrorRef* error = nullptr);
    bool hasStore() const;
    std::string storePath() const;
    // Closes the store; contexts then fetch nothing and fail to save.
    void removeStore();

    // The rows of an entity matching the predicate, in row order.
    std::optional<std::vector<Row>> fetchRows(const EntityDescription& entity, const Predicate* predicate,
                                              ErrorRef* error = nullptr);
    std::optional<Row> fetchRow(const EntityDescription& entity, std::int64_t row);
    // Applies all changes in one transaction; answers the rows of the inserts.
    std::optional<std::vector<std::int64_t>> save(const std::vector<Insert>& inserts,
                                                  const std::vector<Update>& updates,
                                                  const std::vector<Delete>& deletes, ErrorRef* error = nullptr);

private:
    std::shared_ptr<const ManagedObjectModel> model_;
    mutable std::mutex mutex_;
    std::unique_ptr<SqliteDatabase> database_;
    std::string path_;

    bool prepareTable(const EntityDescription& entity, bool migrateAutomatically, ErrorRef* error);
    Row rowOf(const EntityDescription& entity, const SqliteStatement& statement) const;
    bool insert(const Insert& change, std::int64_t& row);
    bool update(const Update& change);
    bool remove(const Delete& change);
};

}  // namespace velora::platform::stores
