/*
 * Keeps a property list, one per user, of files made only for uploading, and deletes those files
 * once they are done with. Each public call first asks for the signed-in user's list path, then
 * works on the dictionary that read() holds in memory, and writes the whole dictionary back after
 * a change. willMake() comes before the file is written; release() or a later sweep() takes file
 * and entry away.
 */
#include "Classes/session/transfers/UploadCopies.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/LocalFileName.h"
#include "Classes/Namespace.h"

namespace velora::app {

UploadCopies& UploadCopies::shared() {
    static UploadCopies copies;
    return copies;
}

// Nothing when no user is signed in or the id is empty; the callers then return early and touch
// neither files nor list.
std::optional<std::string> UploadCopies::listPath() {
    const auto user = AppContextManagement::shareAppContextManagement().userID();
    if (!user || user->empty()) return std::nullopt;
    return LocalFileName::pathIn(Paths::documentsDirectory(), user, kSuffix);
}

// Copy path -> thumbnail path ("" for none).
DictRef UploadCopies::read(const std::string& list) {
    // The disk is read again only when the path differs from the last one, as after a change of
    // user; a list that yields no dictionary counts as empty.
    if (list != listedIn_ || !listed_) {
        listed_ = PropertyList::readFromFile(list).dict();
        if (!listed_) listed_ = Dict::make();
        listedIn_ = list;
    }
    return listed_;
}

bool UploadCopies::willMake(const std::string& path, const std::optional<std::string>& thumbnail) {
    const auto list = listPath();
    if (!list) return false;
    const DictRef copies = read(*list);
    copies->set(path, thumbnail.value_or(""));
    if (!PropertyList::writeToFile(Value(copies), *list)) return false;
    enteredThisRun_.insert(path);
    return true;
}

bool UploadCopies::isCopy(const std::string& path) {
    const auto list = listPath();
    return list && read(*list)->contains(path);
}

void UploadCopies::release(const std::string& path, Ending ending) {
    const auto list = listPath();
    if (!list) return;
    const DictRef copies = read(*list);
    if (!copies->contains(path)) return;
    // The thumbnail's path is known only from the entry, so the files go before the entry is
    // removed.
    removeCopy(path, copies->get(path).string(), ending);
    copies->remove(path);
    PropertyList::writeToFile(Value(copies), *list);
    enteredThisRun_.erase(path);
}

void UploadCopies::sweep(const std::function<bool(const std::string& path)>& referred) {
    const auto list = listPath();
    if (!list) return;
    // As the earlier runs left it.
    listedIn_.clear();
    const DictRef copies = read(*list);
    const DictRef kept = Dict::make();
    // Survivors go into a new dictionary, since removing from `copies` here would change it while
    // it is being walked.
    for (const auto& [path, thumbnail] : *copies) {
        if (referred(path) || enteredThisRun_.contains(path)) kept->set(path, thumbnail);
        else removeCopy(path, thumbnail.string(), Ending::Removed);
    }
    // Entries are only dropped above, so equal sizes mean that nothing changed and no write is
    // needed.
    if (kept->size() == copies->size()) return;
    listed_ = kept;
    PropertyList::writeToFile(Value(kept), *list);
}

void UploadCopies::removeCopy(const std::string& path, const std::string& thumbnail, Ending ending) {
    const FileManager& files = FileManager::defaultManager();
    files.removeItem(path);
    if (ending == Ending::Removed && !thumbnail.empty()) files.removeItem(thumbnail);
}

}  // namespace velora::app
