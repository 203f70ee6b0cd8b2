/*
 * Derives the account's folder paths under Documents, creates the folders and joins file names to
 * them. The public getters differ only in the suffix they pass to folder, which looks the account
 * up anew on each call, so the paths follow a change of account. An absent path makes create
 * report failure and fileIn return nothing.
 */
#include "Classes/session/content/SyncFolders.h"

#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/LocalFileName.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::optional<std::string> SyncFolders::folder(const char* suffix) {
    std::optional<std::string> account = Config::getInstance().strMobileNumber();
    // An empty mobile number counts as none, so it also falls back to the user id.
    if (!account || account->empty()) account = AppContextManagement::shareAppContextManagement().userID();
    if (!account || account->empty()) return std::nullopt;
    return LocalFileName::pathIn(Paths::documentsDirectory(), account, suffix);
}

std::optional<std::string> SyncFolders::photoFolder() { return folder(kPhotoSuffix); }

std::optional<std::string> SyncFolders::thumbnailFolder() { return folder(kThumbnailSuffix); }

std::optional<std::string> SyncFolders::cellFolder() { return folder(kCellSuffix); }

bool SyncFolders::create() {
    const FileManager& files = FileManager::defaultManager();
    bool created = true;
    for (const auto& path : {photoFolder(), thumbnailFolder(), cellFolder()}) {
        // The earlier result stands last in the chain, so one folder that fails does not stop the
        // remaining ones from being tried.
        created = path && (files.fileExists(*path) || files.createDirectory(*path, true)) && created;
    }
    return created;
}

std::optional<std::string> SyncFolders::fileIn(const std::optional<std::string>& folder, const std::string& name) {
    if (!folder || !LocalFileName::isComponent(name)) return std::nullopt;
    return *folder + "/" + name;
}

}  // namespace velora::app
