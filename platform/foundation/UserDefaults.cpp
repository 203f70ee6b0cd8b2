/*
 * Holds the settings as one dictionary in memory and writes the whole of it to its file after a
 * change. Opening loads the file or starts empty; setting and removing change the dictionary and
 * save under one lock, and the typed getters convert a deep copy from objectForKey(). A failed
 * write keeps the change in memory and marks it unsaved, so the next change or synchronize()
 * writes it. The mutex is not recursive: load() and save() expect it held and must not take it.
 */
#include "platform/foundation/UserDefaults.h"

#include <filesystem>

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace velora::platform {

namespace {

constexpr const char* kDamagedSettings =
    "The settings file %@ is damaged: it is kept as %@ and the settings start empty.";

// A file that is there but holds no dictionary; a missing or unreadable one is not damaged.
bool isDamaged(const Value& stored, const ErrorRef& readError) {
    if (readError) return readError->domain() == PropertyList::kErrorDomain;
    return !stored.dict();
}

}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    static UserDefaults defaults(standardPath());
    return defaults;
}

// Reopened in place, so references already handed out stay good.
void UserDefaults::resetStandardUserDefaults() { standardUserDefaults().open(standardPath()); }

std::string UserDefaults::standardPath() {
    return (std::filesystem::path(Paths::preferencesDirectory()) / kFileName).string();
}

UserDefaults::UserDefaults(std::string path) { open(std::move(path)); }

void UserDefaults::open(std::string path) {
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
    load();
}

void UserDefaults::load() {
    FileManager::defaultManager().removeTemporaryFiles(path_);
    ErrorRef readError;
    const Value stored = PropertyList::readFromFile(path_, &readError);
    // Not null from here on, as the other methods rely on.
    values_ = stored.dict() ? stored.dict() : Dict::make();
    unsaved_ = false;
    // Kept beside the store, so that the next write does not destroy what the user had set.
    if (isDamaged(stored, readError)) DamagedFile::setAside(path_, kDamagedSettings);
}

bool UserDefaults::save() {
    const auto data = PropertyList::dataFromValue(Value(values_));
    // Both a dictionary that cannot be turned into data and a failed write leave the flag set.
    unsaved_ = !data || !FileManager::defaultManager().writePrivately(path_, *data);
    return !unsaved_;
}

Value UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_->get(key).deepCopy();
}

bool UserDefaults::setObject(const Value& value, const std::string& key) {
    if (value.isNil()) {
        // Called before the lock is taken, since it locks for itself.
        removeObjectForKey(key);
        return true;
    }
    // Refused here, a value the file cannot hold would fail every later write.
    if (!PropertyList::dataFromValue(value)) return false;
    Value copy = value.deepCopy();
    std::lock_guard lock(mutex_);
    values_->set(key, std::move(copy));
    // The result is not passed on: true means the value was accepted, even if the write failed and
    // waits for synchronize().
    save();
    return true;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    // An absent key changes nothing, so no file is written.
    if (!values_->contains(key)) return;
    values_->remove(key);
    save();
}

bool UserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return !unsaved_ || save();
}

Value UserDefaults::stringForKey(const std::string& key) const {
    Value value = objectForKey(key);
    if (value.isString()) return value;
    // Bools count as numbers, so a stored true reads as "1".
    return value.isNumber() ? Value(value.stringValue()) : Value();
}

ArrayRef UserDefaults::arrayForKey(const std::string& key) const { return objectForKey(key).array(); }
DictRef UserDefaults::dictionaryForKey(const std::string& key) const { return objectForKey(key).dict(); }

std::optional<Bytes> UserDefaults::dataForKey(const std::string& key) const {
    Value value = objectForKey(key);
    if (!value.isData()) return std::nullopt;
    return value.data();
}

bool UserDefaults::boolForKey(const std::string& key) const { return objectForKey(key).boolValue(); }
std::int64_t UserDefaults::integerForKey(const std::string& key) const { return objectForKey(key).integerValue(); }
float UserDefaults::floatForKey(const std::string& key) const { return objectForKey(key).floatValue(); }
double UserDefaults::doubleForKey(const std::string& key) const { return objectForKey(key).doubleValue(); }

}  // namespace velora::platform
