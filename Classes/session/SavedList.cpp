#include "Classes/session/SavedList.h"

#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Enough numbered names for every damaged copy a person could care about.
constexpr int kMostSetAsideCopies = 100;

}  // namespace

ArrayRef SavedList::readArchive(const std::string& path, const std::string& rootKey) {
    if (!FileManager::defaultManager().fileExists(path)) return Array::make();
    return listOrSetAside(KeyedUnarchiver::unarchiveObjectWithFile(path, rootKey), path);
}

bool SavedList::writeArchive(const ArrayRef& list, const std::string& path, const std::string& rootKey) {
    return KeyedArchiver::archiveRootObject(Value(list), path, rootKey);
}

ArrayRef SavedList::readPropertyList(const std::string& path) {
    if (!FileManager::defaultManager().fileExists(path)) return Array::make();
    return listOrSetAside(PropertyList::readFromFile(path), path);
}

bool SavedList::writePropertyList(const ArrayRef& list, const std::string& path) {
    return PropertyList::writeToFile(Value(list), path);
}

ArrayRef SavedList::listOrSetAside(const Value& read, const std::string& path) {
    if (ArrayRef list = read.array()) return list;
    setAside(path);
    return Array::make();
}

void SavedList::setAside(const std::string& path) {
    const FileManager& files = FileManager::defaultManager();
    for (int copy = 0; copy < kMostSetAsideCopies; ++copy) {
        const std::string aside = path + kDamagedSuffix + (copy ? "." + std::to_string(copy) : "");
        if (files.fileExists(aside)) continue;
        if (files.moveItem(path, aside)) ConsoleLog::write("damaged list set aside: " + aside);
        return;
    }
}

}  // namespace velora::app
