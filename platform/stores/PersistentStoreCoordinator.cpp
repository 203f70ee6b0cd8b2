/*
 * Turns model entities into SQLite tables and runs fetches and saves against them. Attaching a
 * store opens the file, then brings each entity's table in line with the model before the path is
 * recorded. The public methods that touch the store take mutex_, and the private helpers rely on
 * that lock and on an open database_. Names go into the SQL text in quotes, while values are bound
 * as parameters.
 */
#include "platform/stores/PersistentStoreCoordinator.h"

#include <set>

#include "platform/foundation/Format.h"

namespace velora::platform::stores {

namespace {

constexpr const char* kDamagedStore = "The store %@ is damaged: it is kept as %@ and a new, empty store takes its place.";

// The name is not escaped, so it has to be one isIdentifier accepts, which cannot hold a quote.
// SQLite binds only values, so table and column names must stand in the text.
std::string quotedName(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Fixes the column order rowOf relies on: Z_PK first, then the attributes as the entity lists
// them. For attributes name and age it gives Z_PK, "name", "age".
std::string selectColumns(const EntityDescription& entity) {
    std::string columns = "Z_PK";
    for (const std::string& attribute : entity.attributes) columns += ", " + quotedName(attribute);
    return columns;
}

ErrorRef storeError(int code, const std::string& reason, ErrorRef underlying = nullptr) {
    return Error::make(PersistentStoreCoordinator::kErrorDomain, code, reason, std::move(underlying));
}

}  // namespace

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<const ManagedObjectModel> model)
    : model_(std::move(model)) {}

bool PersistentStoreCoordinator::addSQLiteStore(const std::string& path, bool migrateAutomatically, ErrorRef* error) {
    std::lock_guard lock(mutex_);
    ErrorRef reason;
    // A damaged store would fail every save for good, and one cut short would
    // answer its first rows and lose the rest unseen.
    auto database = SqliteDatabase::openOrSetAside(path, kDamagedStore, &reason).database;
    if (!database) {
        if (error) *error = storeError(kStoreOpenError, "The store could not be opened.", reason);
        return false;
    }
    // The file is opened into a local first, so a failed open leaves a store attached earlier in
    // place.
    database_ = std::move(database);
    for (const EntityDescription& entity : model_->entities()) {
        if (!prepareTable(entity, migrateAutomatically, error)) {
            // prepareTable works on database_, so the member is set before the tables are known to
            // fit and has to be cleared again here. Tables or columns added before the failure
            // stay in the file, as each was its own statement.
            database_.reset();
            return false;
        }
    }
    path_ = path;
    return true;
}

bool PersistentStoreCoordinator::prepareTable(const EntityDescription& entity, bool migrateAutomatically,
                                              ErrorRef* error) {
    std::set<std::string> columns;
    auto info = database_->prepare("SELECT name FROM pragma_table_info(?)");
    info->bind(1, entity.name);
    while (info->step()) columns.insert(info->text(0).value_or(""));
    if (columns.empty()) {
        // With AUTOINCREMENT SQLite does not give the id of a deleted row to a new one, so an old
        // id cannot come to name another object.
        std::string sql = "CREATE TABLE " + quotedName(entity.name) + " (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT";
        for (const std::string& attribute : entity.attributes) sql += ", " + quotedName(attribute) + " TEXT";
        return database_->execute(sql + ")", error);
    }
    // Only attributes of the model are looked for; further columns in the store are left alone and
    // not read. A column added here is NULL in the rows already present.
    for (const std::string& attribute : entity.attributes) {
        if (columns.count(attribute)) continue;
        if (!migrateAutomatically) {
            if (error) *error = storeError(kIncompatibleStoreError, "The model does not fit the store.");
            return false;
        }
        if (!database_->execute(
                "ALTER TABLE " + quotedName(entity.name) + " ADD COLUMN " + quotedName(attribute) + " TEXT", error))
            return false;
    }
    return true;
}

bool PersistentStoreCoordinator::hasStore() const {
    std::lock_guard lock(mutex_);
    return database_ != nullptr;
}

std::string PersistentStoreCoordinator::storePath() const {
    // The path is copied out under the lock, so a caller holds no reference that removeStore could
    // change beneath it.
    std::lock_guard lock(mutex_);
    return path_;
}

void PersistentStoreCoordinator::removeStore() {
    std::lock_guard lock(mutex_);
    database_.reset();
    path_.clear();
}

// The statement must come from selectColumns for the same entity, because values are taken by
// position: attribute i sits in column i + 1, behind Z_PK.
PersistentStoreCoordinator::Row PersistentStoreCoordinator::rowOf(const EntityDescription& entity,
                                                                  const SqliteStatement& statement) const {
    Row row{statement.integer(0), {}};
    for (std::size_t i = 0; i < entity.attributes.size(); ++i)
        row.values.emplace(entity.attributes[i], statement.text(static_cast<int>(i) + 1));
    return row;
}

std::optional<std::vector<PersistentStoreCoordinator::Row>> PersistentStoreCoordinator::fetchRows(
    const EntityDescription& entity, const Predicate* predicate, ErrorRef* error) {
    std::lock_guard lock(mutex_);
    if (!database_) {
        if (error) *error = storeError(kStoreOpenError, "There is no store.");
        return std::nullopt;
    }
    std::vector<std::optional<std::string>> values;
    std::string sql = "SELECT " + selectColumns(entity) + " FROM " + quotedName(entity.name);
    // sqlCondition fills values while it writes the condition; they are bound below in that same
    // order, and SQLite counts parameters from 1.
    if (predicate) sql += " WHERE " + predicate->sqlCondition(values);
    auto statement = database_->prepare(sql + " ORDER BY Z_PK");
    for (std::size_t i = 0; i < values.size(); ++i) statement->bindOptional(static_cast<int>(i) + 1, values[i]);
    std::vector<Row> rows;
    while (statement->step()) rows.push_back(rowOf(entity, *statement));
    // The loop ends both when the rows run out and when a step fails. Without this check a read
    // broken off halfway would pass for a complete result.
    if (statement->failed()) {
        if (error) *error = database_->lastError();
        return std::nullopt;
    }
    return rows;
}

std::optional<PersistentStoreCoordinator::Row> PersistentStoreCoordinator::fetchRow(const EntityDescription& entity,
                                                                                   std::int64_t row) {
    std::lock_guard lock(mutex_);
    // A missing store and an unknown row both come back as nothing; unlike fetchRows, this method
    // has no error to tell them apart.
    if (!database_) return std::nullopt;
    auto statement =
        database_->prepare("SELECT " + selectColumns(entity) + " FROM " + quotedName(entity.name) + " WHERE Z_PK = ?");
    statement->bind(1, row);
    if (!statement->step()) return std::nullopt;
    return rowOf(entity, *statement);
}

// Expects save to hold mutex_ and the transaction to be open; row is written only on success.
bool PersistentStoreCoordinator::insert(const Insert& change, std::int64_t& row) {
    std::string columns;
    std::string marks;
    for (const auto& [key, value] : change.values) {
        columns += ", " + quotedName(key);
        marks += ", ?";
    }
    // Each list starts with a comma and a blank, which substr(2) cuts off: two values give marks
    // of ", ?, ?" and so "?, ?". An insert without values needs DEFAULT VALUES, as SQLite accepts
    // no empty column list.
    auto statement = database_->prepare(columns.empty() ? "INSERT INTO " + quotedName(change.entity) + " DEFAULT VALUES"
                                                        : "INSERT INTO " + quotedName(change.entity) + " (" +
                                                              columns.substr(2) + ") VALUES (" + marks.substr(2) + ")");
    int index = 0;
    for (const auto& [key, value] : change.values) statement->bindOptional(++index, value);
    if (!statement->run()) return false;
    // Z_PK is an INTEGER PRIMARY KEY and so the rowid itself. It has to be read before the next
    // insert replaces it.
    row = database_->lastInsertRowId();
    return true;
}

bool PersistentStoreCoordinator::update(const Update& change) {
    // SET with no assignments is not valid SQL, so an update without values counts as done.
    if (change.values.empty()) return true;
    std::string assignments;
    for (const auto& [key, value] : change.values) assignments += ", " + quotedName(key) + " = ?";
    auto statement =
        database_->prepare("UPDATE " + quotedName(change.entity) + " SET " + assignments.substr(2) + " WHERE Z_PK = ?");
    int index = 0;
    for (const auto& [key, value] : change.values) statement->bindOptional(++index, value);
    // The row's mark stands after the assignments, so it is bound last: with two changed values it
    // is parameter 3.
    statement->bind(++index, change.row);
    return statement->run();
}

bool PersistentStoreCoordinator::remove(const Delete& change) {
    auto statement = database_->prepare("DELETE FROM " + quotedName(change.entity) + " WHERE Z_PK = ?");
    statement->bind(1, change.row);
    return statement->run();
}

std::optional<std::vector<std::int64_t>> PersistentStoreCoordinator::save(const std::vector<Insert>& inserts,
                                                                         const std::vector<Update>& updates,
                                                                         const std::vector<Delete>& deletes,
                                                                         ErrorRef* error) {
    std::lock_guard lock(mutex_);
    if (!database_) {
        if (error) *error = storeError(kSaveError, "There is no store.");
        return std::nullopt;
    }
    // Sized up front so that rows[i] belongs to inserts[i], whatever the entity.
    std::vector<std::int64_t> rows(inserts.size());
    ErrorRef reason;
    // The first change that fails ends the work with false, and the changes after it are not
    // tried. Inserts run before updates and deletes.
    bool saved = database_->transaction(
        [&] {
            for (std::size_t i = 0; i < inserts.size(); ++i)
                if (!insert(inserts[i], rows[i])) return false;
            for (const Update& change : updates)
                if (!update(change)) return false;
            for (const Delete& change : deletes)
                if (!remove(change)) return false;
            return true;
        },
        &reason);
    if (!saved) {
        if (error) *error = storeError(kSaveError, "The changes could not be saved.", reason);
        return std::nullopt;
    }
    // The ids reach the caller only after the transaction has succeeded; on failure they are
    // dropped with the vector.
    return rows;
}

}  // namespace velora::platform::stores
