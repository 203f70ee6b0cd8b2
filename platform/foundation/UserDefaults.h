#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Dict.h"

namespace velora::platform {

// The platform's user defaults: property-list values (text, numbers, bools,
// dates, data, arrays and dictionaries of them) under text keys, kept in one
// property-list file. Every change is written through at once, atomically,
// so a crash never loses or damages what was set before it; synchronize()
// retries a write that failed. The file is for the user alone (0600); the
// temporary files of writes a crash interrupted go when the store opens. A
// missing file reads as empty; so does a damaged one, which is first set
// aside as "<file>.damaged" (replacing an earlier one), saying so on the
// console (ConsoleLog).
// Values go in and come out as deep copies, so no holder shares a container
// with the store. Thread-safe.
class UserDefaults {
public:
    // In the preferences folder of the data directory (Paths).
    static constexpr const char* kFileName = "velora.plist";

    static UserDefaults& standardUserDefaults();
    // Points the shared instance at the current data directory and reads its
    // file again, as after a restart of the application.
    static void resetStandardUserDefaults();

    explicit UserDefaults(std::string path);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Nil when absent.
    Value objectForKey(const std::string& key) const;
    // Nil removes the key. False, storing nothing, for values a property list
    // cannot hold (objects, the null marker, text XML cannot carry).
    bool setObject(const Value& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // The platform's typed readings: a text or nil (numbers give their text),
    // nullptr or nullopt for absent and mismatched values, 0 and NO otherwise.
    Value stringForKey(const std::string& key) const;
    ArrayRef arrayForKey(const std::string& key) const;
    DictRef dictionaryForKey(const std::string& key) const;
    std::optional<Bytes> dataForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;

    void setBool(bool value, const std::string& key) { setObject(value, key); }
    void setInteger(std::int64_t value, const std::string& key) { setObject(value, key); }
    void setFloat(float value, const std::string& key) { setObject(value, key); }
    void setDouble(double value, const std::string& key) { setObject(value, key); }

    // Writes what a failed write left unsaved; true when everything is saved.
    bool synchronize();

private:
    static std::string standardPath();
    void open(std::string path);
    // Called with the lock held.
    void load();
    bool save();

    mutable std::mutex mutex_;
    std::string path_;
    DictRef values_;
    bool unsaved_ = false;
};

}  // namespace velora::platform
