/*
 * Loads and saves lists in two file formats. Both readers test for the file first and pass what
 * they decode to listOrSetAside, so a missing file and an unreadable one take different paths.
 */
#include "Classes/session/SavedList.h"

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"
#include "Classes/Namespace.h"

namespace velora::app {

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
    // Content that decodes to something other than a list, such as a dictionary, is treated like
    // an unreadable file. An empty list is still a list and leaves the file in place.
    if (ArrayRef list = read.array()) return list;
    DamagedFile::setAside(path);
    return Array::make();
}

}  // namespace velora::app
