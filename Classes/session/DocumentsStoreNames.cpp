#include "Classes/session/DocumentsStoreNames.h"

#include <algorithm>
#include <string>

#include "Classes/session/content/SyncFolders.h"
#include "Classes/session/crash/NdUncaughtExceptionHandler.h"
#include "Classes/session/store/CdManagedObjectContextManager.h"
#include "Classes/session/store/SynchTask.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/Uploader.h"
#include "formats/log/ZLLogFileManagerDefault.h"
#include "platform/foundation/DamagedFile.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// The endings of the names made from an account (and of the ".out" archives).
constexpr std::string_view kSuffixes[] = {
    Uploader::kArchiveSuffix,   Downloader::kArchiveSuffix,    ".out",
    SyncFolders::kPhotoSuffix,  SyncFolders::kThumbnailSuffix, SyncFolders::kCellSuffix,
    "FileManagerThumbnailImage", DamagedFile::kSuffix,
};

// Folders and files of the screens' folders above this one, by their names.
constexpr std::string_view kNames[] = {
    NdUncaughtExceptionHandler::kCrashLogFileName,
    formats::log::ZLLogFileManagerDefault::kLogsFolderName,
    "musicDir",
    "docFile",
    "unKnowFile",
    "MbShareKit.delegate",
    "TecentMicroBlogSdk",
    "icons",
    "md5filename.bat",
};

constexpr char kTemporaryMark = '.';

// The object store's file, whose name also begins those of its log files.
std::string objectStoreName() { return CdManagedObjectContextManager(SynchTask::modelName()).databaseName(); }

}  // namespace

bool DocumentsStoreNames::isStoreName(std::string_view name) {
    const auto endsName = [name](std::string_view suffix) { return name.ends_with(suffix); };
    return name.starts_with(kTemporaryMark) || name.starts_with(objectStoreName()) ||
           std::ranges::any_of(kSuffixes, endsName) || std::ranges::find(kNames, name) != std::end(kNames);
}

}  // namespace velora::app
