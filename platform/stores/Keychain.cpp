#include "platform/stores/Keychain.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/crypto/AesGcm.h"
#include "platform/foundation/Array.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/KeychainKey.h"

namespace velora::platform::stores {

namespace {

constexpr const char* kKeychainSchema =
    "CREATE TABLE IF NOT EXISTS generic_password ("
    " service TEXT NOT NULL, account TEXT NOT NULL, label TEXT, data BLOB,"
    " PRIMARY KEY (service, account))";

// The attribute columns a query may name, by their query keys.
struct Column {
    const char* key;
    const char* name;
};
constexpr Column kColumns[] = {
    {Keychain::kAttrService, "service"}, {Keychain::kAttrAccount, "account"}, {Keychain::kAttrLabel, "label"}};

// The file's user version once its data are sealed; 0 before.
constexpr int kSealedVersion = 1;

constexpr const char* kDamagedKeychain = "The keychain %@ is damaged: it is kept as %@ and a new, empty keychain takes "
                                      "its place; remembered passwords must be entered again.";

using crypto::AesGcm;

bool isGenericPassword(const Dict& query) { return query.get(Keychain::kClass) == Value(Keychain::kClassGenericPassword); }

// Copies the log into the file and cuts it to nothing, so that the pages it
// held, with what was removed from them, are gone.
void emptyLog(SqliteDatabase& database) { database.execute("PRAGMA wal_checkpoint(TRUNCATE)"); }

// Seals the data of a store from before sealing, in one transaction that
// also marks the file, so that two connections never seal twice; answers
// how many items it sealed, nothing on failure.
std::optional<int> sealClearData(SqliteDatabase& database, const Bytes& key) {
    int count = 0;
    const bool sealed = database.transaction([&] {
        auto version = database.prepare("PRAGMA user_version");
        if (!version->step()) return false;
        if (version->integer(0) >= kSealedVersion) return true;
        std::vector<std::pair<std::int64_t, Bytes>> clear;
        auto rows = database.prepare("SELECT rowid, data FROM generic_password WHERE data IS NOT NULL");
        while (rows->step()) clear.emplace_back(rows->integer(0), rows->blob(1));
        if (rows->failed()) return false;
        auto seal = database.prepare("UPDATE generic_password SET data = ? WHERE rowid = ?");
        for (const auto& [row, data] : clear) {
            seal->reset();
            seal->bind(1, AesGcm::seal(key, data)).bind(2, row);
            if (!seal->run()) return false;
        }
        count = static_cast<int>(clear.size());
        return database.execute("PRAGMA user_version = " + std::to_string(kSealedVersion));
    });
    return sealed ? std::optional(count) : std::nullopt;
}

// Makes a newly opened connection ready: removed content overwritten from
// now on, the table there, the data sealed. Clear data that were sealed
// leave no copy in the file's free pages or in the log.
bool prepare(SqliteDatabase& database, const Bytes& key) {
    if (!database.execute("PRAGMA secure_delete = ON") || !database.execute(kKeychainSchema)) return false;
    const std::optional<int> sealed = sealClearData(database, key);
    if (!sealed) return false;
    if (*sealed > 0) database.execute("VACUUM");
    emptyLog(database);
    return true;
}

}  // namespace

// The WHERE clause of a query's attributes, with its values to bind in order.
struct Keychain::Match {
    std::string where = "1";
    std::vector<std::string> values;
    bool valid = true;

    explicit Match(const Dict& query) {
        for (const Column& column : kColumns) {
            Value value = query.get(column.key);
            if (value.isNil()) continue;
            if (!value.isString()) valid = false;
            where += std::string(" AND ") + column.name + " = ?";
            values.push_back(value.string());
        }
    }

    // Binds the values after the first `offset` parameters.
    void bind(SqliteStatement& statement, int offset = 0) const {
        for (std::size_t i = 0; i < values.size(); ++i) statement.bind(offset + static_cast<int>(i) + 1, values[i]);
    }
};

Keychain& Keychain::defaultKeychain() {
    static Keychain keychain{std::function<std::string()>(&DeviceStorePaths::keychainPath)};
    return keychain;
}

Keychain::Keychain(std::string path) : Keychain(std::function<std::string()>([path] { return path; })) {}

Keychain::Keychain(std::function<std::string()> path) : path_(std::move(path)) {}

SqliteDatabase* Keychain::database() {
    std::string path = path_();
    if (database_ && path == openPath_) return database_.get();
    // A damaged store would refuse every item for good; set aside, its items
    // stay sealed under the key, which the new store keeps.
    database_ = SqliteDatabase::openOrSetAside(path, kDamagedKeychain).database;
    const std::optional<Bytes> key = database_ ? KeychainKey::load(KeychainKey::pathFor(path)) : std::nullopt;
    if (!key || !prepare(*database_, *key)) database_.reset();
    key_ = key.value_or(Bytes());
    openPath_ = database_ ? path : "";
    return database_.get();
}

std::optional<Bytes> Keychain::opened(const SqliteStatement& statement, int column) const {
    if (statement.isNull(column)) return Bytes();
    return AesGcm::open(key_, statement.blob(column));
}

Keychain::OSStatus Keychain::copyMatching(const Dict& query, Value* result) {
    if (result) *result = Value();
    Match match(query);
    if (!isGenericPassword(query) || !match.valid) return kParam;
    std::lock_guard lock(mutex_);
    SqliteDatabase* database = this->database();
    if (!database) return kIO;
    bool all = query.get(kMatchLimit) == Value(kMatchLimitAll);
    std::string sql = "SELECT service, account, label, data FROM generic_password WHERE " + match.where;
    if (!all) sql += " LIMIT 1";
    auto statement = database->prepare(sql);
    match.bind(*statement);

    bool returnData = query.get(kReturnData).boolValue();
    bool returnAttributes = query.get(kReturnAttributes).boolValue();
    auto items = std::make_shared<Array>();
    while (statement->step()) {
        auto service = statement->text(0);
        auto account = statement->text(1);
        // A damaged file's table may lack its constraints: a row without a
        // service or an account is no item.
        if (!service || !account) continue;
        std::optional<Bytes> data;
        if (returnData && !(data = opened(*statement, 3))) return kDecode;
        if (!returnAttributes) {
            items->push(returnData ? Value(std::move(*data)) : Value());
            continue;
        }
        auto attributes = Dict::make({{kClass, kClassGenericPassword},
                                      {kAttrService, *service},
                                      {kAttrAccount, *account}});
        if (auto label = statement->text(2)) attributes->set(kAttrLabel, *label);
        if (returnData) attributes->set(kValueData, std::move(*data));
        items->push(Value(attributes));
    }
    if (statement->failed()) return kIO;
    if (items->empty()) return kItemNotFound;
    if (result && (returnData || returnAttributes)) *result = all ? Value(items) : items->at(0);
    return kSuccess;
}

Keychain::OSStatus Keychain::add(const Dict& attributes) {
    Match match(attributes);
    Value data = attributes.get(kValueData);
    if (!isGenericPassword(attributes) || !match.valid || !(data.isNil() || data.isData())) return kParam;
    std::lock_guard lock(mutex_);
    SqliteDatabase* database = this->database();
    if (!database) return kIO;
    auto exists = database->prepare("SELECT 1 FROM generic_password WHERE service = ? AND account = ?");
    exists->bind(1, attributes.get(kAttrService).string()).bind(2, attributes.get(kAttrAccount).string());
    if (exists->step()) return kDuplicateItem;
    auto insert = database->prepare("INSERT INTO generic_password (service, account, label, data) VALUES (?, ?, ?, ?)");
    insert->bind(1, attributes.get(kAttrService).string()).bind(2, attributes.get(kAttrAccount).string());
    Value label = attributes.get(kAttrLabel);
    label.isNil() ? insert->bindNull(3) : insert->bind(3, label.string());
    data.isNil() ? insert->bindNull(4) : insert->bind(4, AesGcm::seal(key_, data.data()));
    return insert->run() ? kSuccess : kIO;
}

Keychain::OSStatus Keychain::update(const Dict& query, const Dict& changes) {
    Match match(query);
    Match newAttributes(changes);
    Value data = changes.get(kValueData);
    if (!isGenericPassword(query) || !match.valid || !newAttributes.valid || changes.contains(kClass) ||
        !(data.isNil() || data.isData()))
        return kParam;
    std::lock_guard lock(mutex_);
    SqliteDatabase* database = this->database();
    if (!database) return kIO;
    std::string assignments;
    for (const Column& column : kColumns)
        if (changes.contains(column.key)) assignments += std::string(column.name) + " = ?, ";
    assignments += data.isNil() ? "data = data" : "data = ?";

    OSStatus status = kSuccess;
    database->transaction([&] {
        auto statement = database->prepare("UPDATE generic_password SET " + assignments + " WHERE " + match.where);
        newAttributes.bind(*statement);
        int next = static_cast<int>(newAttributes.values.size());
        if (!data.isNil()) statement->bind(++next, AesGcm::seal(key_, data.data()));
        match.bind(*statement, next);
        if (!statement->run()) {
            // The only constraint: the new (service, account) is taken.
            status = database->violatedConstraint() ? kDuplicateItem : kIO;
            return false;
        }
        if (database->changes() == 0) status = kItemNotFound;
        return true;
    });
    emptyLog(*database);
    return status;
}

Keychain::OSStatus Keychain::remove(const Dict& query) {
    Match match(query);
    if (!isGenericPassword(query) || !match.valid) return kParam;
    std::lock_guard lock(mutex_);
    SqliteDatabase* database = this->database();
    if (!database) return kIO;
    auto statement = database->prepare("DELETE FROM generic_password WHERE " + match.where);
    match.bind(*statement);
    if (!statement->run()) return kIO;
    const int removed = database->changes();
    emptyLog(*database);
    return removed > 0 ? kSuccess : kItemNotFound;
}

}  // namespace velora::platform::stores
