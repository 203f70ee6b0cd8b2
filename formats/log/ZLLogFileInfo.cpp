/*
 * Describes one log file by its path: dates, size, age and an archived mark, read on demand
 * through FileManager. Values once read are cached, so an instance gives a snapshot and does not
 * follow a file that is being written. The archived mark is an extended attribute, with a marker
 * in the file name as the fallback where attributes are not supported. A rename switches the
 * instance to the new path and clears the cached attributes and creation date. The comparators put
 * the newest file first.
 */
#include "formats/log/ZLLogFileInfo.h"

#include <cerrno>
#include <filesystem>
#include <limits>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

namespace {

constexpr const char* kCreationDateFailure = "ZLLogFileInfo: creationDate(%@): getattrlist result = %i";
constexpr const char* kSetAttributeFailure = "ZLLogFileInfo: setxattr(%@, %@): error = %i";
constexpr const char* kRemoveAttributeFailure = "ZLLogFileInfo: removexattr(%@, %@): error = %i";
constexpr const char* kRenameFailure = "ZLLogFileInfo: Error renaming file (%@): %@";
constexpr int kCreationDateUnreadable = -1;

int errorCode(const ErrorRef& error) { return error ? static_cast<int>(error->code()) : 0; }

Value dateValue(const std::optional<Date>& date) { return date ? Value(*date) : Value(); }

// Files whose date cannot be read sort as the oldest.
double sortKey(const std::optional<Date>& date) {
    return date ? date->secondsSince1970 : -std::numeric_limits<double>::infinity();
}

}  // namespace

ZLLogFileInfoRef ZLLogFileInfo::logFileWithPath(std::string filePath) {
    return std::make_shared<ZLLogFileInfo>(std::move(filePath));
}

std::string ZLLogFileInfo::fileName() { return std::filesystem::path(filePath_).filename().string(); }

// An empty result is not kept, so a failed read is tried again at the next call. The returned
// reference is to the cache itself, which reset() empties.
const std::optional<FileAttributes>& ZLLogFileInfo::attributes() {
    if (!attributes_) attributes_ = FileManager::defaultManager().attributesOfItem(filePath_);
    return attributes_;
}

DictRef ZLLogFileInfo::fileAttributes() {
    const auto& read = attributes();
    return read ? read->dictionary() : Dict::make({});
}

// Failure is not cached: each later call, age() included, reads again and writes another console
// line.
std::optional<Date> ZLLogFileInfo::creationDate() {
    if (creationDate_) return creationDate_;
    auto read = FileManager::defaultManager().attributesOfItem(filePath_);
    if (read && read->creationDate) {
        creationDate_ = read->creationDate;
    } else {
        ConsoleLog::write(format(kCreationDateFailure, fileName(), kCreationDateUnreadable));
    }
    return creationDate_;
}

std::optional<Date> ZLLogFileInfo::modificationDate() {
    const auto& read = attributes();
    if (!read) return std::nullopt;
    return read->modificationDate;
}

std::uint64_t ZLLogFileInfo::fileSize() {
    // Zero doubles as "not read yet"; an empty file comes through here each time but takes its
    // size from the cached attributes.
    if (fileSize_ == 0 && attributes()) fileSize_ = attributes()->size;
    return fileSize_;
}

double ZLLogFileInfo::age() {
    auto created = creationDate();
    // An unreadable date counts as age 0, so such a file does not reach a positive age limit.
    if (!created) return 0;
    return Clock::current().wallNow().secondsSince1970 - created->secondsSince1970;
}

bool ZLLogFileInfo::isArchived() {
    // Either mark suffices; testing the name first spares the attribute lookup for a file marked
    // by name.
    return hasArchivedNameMarker() || hasExtendedAttributeWithName(kArchivedAttributeName);
}

void ZLLogFileInfo::setIsArchived(bool archived) {
    // Both marks are cleared, because either one may have been set, depending on what the file
    // system supports.
    if (!archived) {
        removeExtendedAttributeWithName(kArchivedAttributeName);
        setArchivedNameMarker(false);
        return;
    }
    int failure = addExtendedAttribute(kArchivedAttributeName);
    // Only ENOTSUP leads to a rename; other failures are logged and the file keeps its name.
    if (failure == ENOTSUP) {
        setArchivedNameMarker(true);
    } else if (failure != 0) {
        ConsoleLog::write(format(kSetAttributeFailure, kArchivedAttributeName, fileName(), failure));
    }
}

bool ZLLogFileInfo::hasExtendedAttributeWithName(const std::string& name) const {
    return FileManager::defaultManager().extendedAttribute(filePath_, name).has_value();
}

int ZLLogFileInfo::addExtendedAttribute(const std::string& name) const {
    ErrorRef error;
    // The value is empty because only the attribute's presence is tested.
    if (FileManager::defaultManager().setExtendedAttribute(filePath_, name, Bytes{}, &error)) return 0;
    return errorCode(error);
}

void ZLLogFileInfo::addExtendedAttributeWithName(const std::string& name) {
    if (int failure = addExtendedAttribute(name)) {
        ConsoleLog::write(format(kSetAttributeFailure, name, fileName(), failure));
    }
}

void ZLLogFileInfo::removeExtendedAttributeWithName(const std::string& name) {
    ErrorRef error;
    if (FileManager::defaultManager().removeExtendedAttribute(filePath_, name, &error)) return;
    int failure = errorCode(error);
    // A missing attribute, or a file system without attributes, already means unmarked, so neither
    // is logged.
    if (failure != ENODATA && failure != ENOTSUP) {
        ConsoleLog::write(format(kRemoveAttributeFailure, name, fileName(), failure));
    }
}

// "log-3F2A9C.txt" <-> "log-3F2A9C.archived.txt"
bool ZLLogFileInfo::hasArchivedNameMarker() {
    // For log-3F2A9C.archived.txt, stem() drops .txt and the extension of what remains is
    // .archived; for log-3F2A9C.txt it is empty.
    return std::filesystem::path(fileName()).stem().extension() == kArchivedNameMarker;
}

void ZLLogFileInfo::setArchivedNameMarker(bool archived) {
    if (hasArchivedNameMarker() == archived) return;
    std::filesystem::path name(fileName());
    std::filesystem::path stem = name.stem();
    if (archived) {
        renameFile(stem.string() + kArchivedNameMarker + name.extension().string());
    } else {
        // The first stem() took off .txt; this second one takes off .archived.
        renameFile(stem.stem().string() + name.extension().string());
    }
}

void ZLLogFileInfo::renameFile(const std::string& newName) {
    if (newName == fileName()) return;
    std::string newPath = (std::filesystem::path(filePath_).parent_path() / newName).string();
    ErrorRef error;
    if (!FileManager::defaultManager().moveItem(filePath_, newPath, &error)) {
        ConsoleLog::write(format(kRenameFailure, fileName(), error ? error->description() : std::string()));
    }
    filePath_ = std::move(newPath);
    reset();
}

void ZLLogFileInfo::reset() {
    attributes_.reset();
    creationDate_.reset();
}

bool ZLLogFileInfo::reverseCompareByCreationDate(ZLLogFileInfo& a, ZLLogFileInfo& b) {
    // The strict comparison is false for equal keys, two unreadable dates included, as a standard
    // sort requires of its comparator.
    return sortKey(a.creationDate()) > sortKey(b.creationDate());
}

bool ZLLogFileInfo::reverseCompareByModificationDate(ZLLogFileInfo& a, ZLLogFileInfo& b) {
    return sortKey(a.modificationDate()) > sortKey(b.modificationDate());
}

std::string ZLLogFileInfo::description() {
    auto dict = Dict::make({{"filePath", filePath_},
                            {"fileName", fileName()},
                            {"fileAttributes", fileAttributes()},
                            {"creationDate", dateValue(creationDate())},
                            {"modificationDate", dateValue(modificationDate())},
                            {"fileSize", fileSize()},
                            {"age", age()},
                            {"isArchived", isArchived()}});
    return Value(dict).description();
}

}  // namespace velora::formats::log
