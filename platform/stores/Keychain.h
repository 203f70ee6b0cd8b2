#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/stores/SqliteDatabase.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// The device keychain's generic-password items, with the platform's item
// calls (copy matching, add, update, delete), query keys and status codes.
// An item is one (service, account) pair with a label and data. Items live
// in an SQLite file only the user may read; every change is one transaction.
// The data are sealed with AES-256-GCM under a key kept apart from the store
// (KeychainKey); a store written before sealing is sealed as it opens. Data
// removed or replaced are overwritten in the file and the write-ahead log is
// emptied, so no file keeps them. A damaged store (cut short, not a
// database) is set aside as "<file>.damaged" with its log files, saying so on
// the console, and a new, empty one takes its place under the same key. No
// item is ever logged. Thread-safe.
class Keychain {
public:
    using OSStatus = std::int32_t;
    static constexpr OSStatus kSuccess = 0;
    static constexpr OSStatus kItemNotFound = -25300;
    static constexpr OSStatus kDuplicateItem = -25299;
    static constexpr OSStatus kParam = -50;
    static constexpr OSStatus kIO = -36;
    static constexpr OSStatus kDecode = -26275;

    static constexpr const char* kClass = "class";
    static constexpr const char* kClassGenericPassword = "genp";
    static constexpr const char* kAttrService = "svce";
    static constexpr const char* kAttrAccount = "acct";
    static constexpr const char* kAttrLabel = "labl";
    static constexpr const char* kValueData = "v_Data";
    static constexpr const char* kReturnData = "r_Data";
    static constexpr const char* kReturnAttributes = "r_Attributes";
    static constexpr const char* kMatchLimit = "m_Limit";
    static constexpr const char* kMatchLimitOne = "m_LimitOne";
    static constexpr const char* kMatchLimitAll = "m_LimitAll";

    // Keeps its file where DeviceStorePaths says, looked up at each use.
    static Keychain& defaultKeychain();
    explicit Keychain(std::string path);

    // `result` receives the data, the attributes (a dictionary, with the data
    // under kValueData when both are asked for), or an array of those under
    // kMatchLimitAll; nil when neither is asked for. Data asked for that do
    // not open (sealed under a key that is gone) give kDecode.
    OSStatus copyMatching(const Dict& query, Value* result);
    OSStatus add(const Dict& attributes);
    OSStatus update(const Dict& query, const Dict& changes);
    // Deletes every matching item.
    OSStatus remove(const Dict& query);

private:
    struct Match;

    explicit Keychain(std::function<std::string()> path);

    std::function<std::string()> path_;
    std::mutex mutex_;
    std::string openPath_;
    std::unique_ptr<SqliteDatabase> database_;
    Bytes key_;

    // The open store, opened anew when its path has changed; null on failure.
    SqliteDatabase* database();
    // The data of a row's column, opened; nothing when they do not open.
    std::optional<Bytes> opened(const SqliteStatement& statement, int column) const;
};

}  // namespace velora::platform::stores
