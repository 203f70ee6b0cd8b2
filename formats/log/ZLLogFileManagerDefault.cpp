/*
 * Lists, names, creates and prunes the log files of one folder. The folder is read anew for each
 * query: names pass a check, become info objects, and the sorted variants order these before
 * reading paths or names off them. Creating a file writes it empty and then prunes, and the same
 * pruning runs on the logging queue when the maximum changes. Only the folder path and the maximum
 * are held between calls, so the folder's contents are the real state.
 */
#include "formats/log/ZLLogFileManagerDefault.h"

#include <algorithm>
#include <filesystem>

#include "formats/log/ZLLog.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "formats/log/Namespace.h"

namespace velora::formats::log {

namespace {

constexpr const char* kCreateFolderFailure = "ZLFileLogManagerDefault: Error creating logsDirectory: %@";
constexpr std::size_t kIdLength = 6;

bool isUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

template <class T>
std::vector<T> eachInfo(const std::vector<ZLLogFileInfoRef>& infos, T (*read)(ZLLogFileInfo&)) {
    std::vector<T> values;
    values.reserve(infos.size());
    for (const auto& info : infos) values.push_back(read(*info));
    return values;
}

std::string pathOf(ZLLogFileInfo& info) { return info.filePath(); }
std::string nameOf(ZLLogFileInfo& info) { return info.fileName(); }

}  // namespace

ZLLogFileManagerDefault::ZLLogFileManagerDefault(std::optional<std::string> logsDirectory)
    : logsDirectory_(logsDirectory ? std::move(*logsDirectory) : defaultLogsDirectory()) {}

std::string ZLLogFileManagerDefault::defaultLogsDirectory() {
    return (std::filesystem::path(Paths::documentsDirectory()) / kLogsFolderName).string();
}

// Creates the folder when it is missing, so even a listing can have this side effect. On failure
// the path is still returned, after a console message.
std::string ZLLogFileManagerDefault::logsDirectory() {
    const FileManager& files = FileManager::defaultManager();
    ErrorRef error;
    if (!files.fileExists(logsDirectory_) && !files.createDirectory(logsDirectory_, true, &error)) {
        ConsoleLog::write(format(kCreateFolderFailure, error ? error->description() : std::string()));
    }
    return logsDirectory_;
}

// Checks only the prefix and the 6 characters after it, so a marker added before the extension
// does not hide a file: "log-1A2B3C.archived.txt" still counts, while "log-1a2b3c.txt" does not.
bool ZLLogFileManagerDefault::isLogFile(const std::string& fileName) {
    const std::string_view prefix(kFileNamePrefix);
    // The length test has to come before the scan below, which would otherwise run past the end of
    // a short name such as "log-1A".
    if (!fileName.starts_with(prefix) || fileName.size() < prefix.size() + kIdLength) return false;
    return std::all_of(fileName.begin() + prefix.size(), fileName.begin() + prefix.size() + kIdLength,
                       isUpperHexDigit);
}

std::vector<std::string> ZLLogFileManagerDefault::unsortedLogFilePaths() {
    std::string folder = logsDirectory();
    std::vector<std::string> paths;
    // A folder that cannot be listed counts as an empty one.
    for (const std::string& name : FileManager::defaultManager().contentsOfDirectory(folder).value_or(std::vector<std::string>{})) {
        if (isLogFile(name)) paths.push_back((std::filesystem::path(folder) / name).string());
    }
    return paths;
}

std::vector<std::string> ZLLogFileManagerDefault::unsortedLogFileNames() {
    return eachInfo(unsortedLogFileInfos(), nameOf);
}

std::vector<ZLLogFileInfoRef> ZLLogFileManagerDefault::unsortedLogFileInfos() {
    std::vector<ZLLogFileInfoRef> infos;
    for (std::string& path : unsortedLogFilePaths()) infos.push_back(ZLLogFileInfo::logFileWithPath(std::move(path)));
    return infos;
}

std::vector<std::string> ZLLogFileManagerDefault::sortedLogFilePaths() { return eachInfo(sortedLogFileInfos(), pathOf); }

std::vector<std::string> ZLLogFileManagerDefault::sortedLogFileNames() { return eachInfo(sortedLogFileInfos(), nameOf); }

std::vector<ZLLogFileInfoRef> ZLLogFileManagerDefault::sortedLogFileInfos() {
    auto infos = unsortedLogFileInfos();
    // Creation times are coarse, so files made in quick succession can tie;
    // of those, the one not archived is the one being written, the newest.
    std::sort(infos.begin(), infos.end(), [](const ZLLogFileInfoRef& a, const ZLLogFileInfoRef& b) {
        // Asking in both directions tells a tie from "older". Equal elements must answer false
        // both ways, or std::sort has undefined behaviour.
        if (ZLLogFileInfo::reverseCompareByCreationDate(*a, *b)) return true;
        if (ZLLogFileInfo::reverseCompareByCreationDate(*b, *a)) return false;
        return !a->isArchived() && b->isArchived();
    });
    return infos;
}

std::string ZLLogFileManagerDefault::newLogFilePath() {
    std::string folder = logsDirectory();
    for (;;) {
        // The first 6 characters of a UUID come before its first dash. They must be upper-case
        // hexadecimal digits, or isLogFile() would not find the file again.
        std::string name = kFileNamePrefix + Device::current().makeUuid().substr(0, kIdLength) + kFileNameExtension;
        std::string path = (std::filesystem::path(folder) / name).string();
        // Six digits allow 16,777,216 names, so a clash is possible and another name is drawn.
        if (!FileManager::defaultManager().fileExists(path)) return path;
    }
}

std::string ZLLogFileManagerDefault::createNewLogFile() {
    std::string path = newLogFilePath();
    FileManager::defaultManager().writeAtomically(path, std::string_view());
    // Pruning follows the write so that the new file is already listed and, as the newest one not
    // archived, is skipped by the count.
    deleteOldLogFiles();
    return path;
}

void ZLLogFileManagerDefault::deleteOldLogFiles() {
    auto infos = sortedLogFileInfos();
    if (infos.empty()) return;
    // The newest file, when not archived, is the one being written.
    auto archived = infos.begin();
    if (!(*archived)->isArchived()) ++archived;
    std::uint32_t maximum = maximumNumberOfLogFiles();
    // Returning here also keeps `archived + maximum` from passing the end. With a maximum of 5,
    // one current file and 6 archived ones, 6 > 5 holds and the loop starts at index 1 + 5 = 6,
    // removing just the oldest.
    if (static_cast<std::size_t>(infos.end() - archived) <= maximum) return;
    for (auto old = archived + maximum; old != infos.end(); ++old) {
        FileManager::defaultManager().removeItem((*old)->filePath());
    }
}

void ZLLogFileManagerDefault::setMaximumNumberOfLogFiles(std::uint32_t maximum) {
    // The exchange stores the value and yields the previous one in a single step, so setting the
    // same maximum again queues no work.
    if (maximumNumberOfLogFiles_.exchange(maximum) == maximum) return;
    // The captured pointer keeps the manager alive until the task has run. The task reads the
    // maximum again, so after several quick changes it uses the latest.
    ZLLog::loggingQueue()->async([self = shared_from_this()] { self->deleteOldLogFiles(); });
}

}  // namespace velora::formats::log
