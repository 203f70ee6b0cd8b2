/*
 * Holds the rows of both music lists and the paging state of the cloud one. nextPage or
 * restartPages sets where paging stands, and a reply enters through takePage, with hasMore_
 * deciding whether the page is appended or replaces the list. Local rows come from readLocal,
 * which rebuilds its list from the folder.
 */
#include "Classes/media/MusicListRows.h"

#include <algorithm>
#include <cstdint>

#include "Classes/media/DetailListSupport.h"
#include "platform/foundation/FileManager.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::shared_ptr<ContentModel> MusicListRows::cloudItem(int row) const {
    if (row < 0 || row >= cloudCount()) return nullptr;
    return cloud_->get(static_cast<std::size_t>(row)).objectAs<ContentModel>();
}

std::shared_ptr<PlayListMusicModel> MusicListRows::localItem(int row) const {
    if (row < 0) return nullptr;
    return PlayListMusicModel::entryAt(*local_, static_cast<std::size_t>(row));
}

int MusicListRows::cloudRowWithID(const std::string& contentID) const {
    return DetailListSupport::rowWithContentID(*cloud_, contentID);
}

int MusicListRows::localRowNamed(const std::string& name) const {
    for (std::size_t i = 0; i < local_->size(); ++i) {
        const auto entry = PlayListMusicModel::entryAt(*local_, i);
        if (entry && entry->localMusicName() == name) return static_cast<int>(i);
    }
    return -1;
}

int MusicListRows::rowCount(bool localShown) const {
    if (localShown) return static_cast<int>(local_->size());
    return cloudCount() + (hasMore_ ? 1 : 0);
}

// Page numbers count from 1: with startPage_ "1" the list must hold 1 + 20 - 1 = 20 rows, with
// "21" it must hold 40.
bool MusicListRows::offersMore() const { return cloudCount() >= std::stoi(startPage_) + kPageSize - 1; }

std::pair<std::string, std::string> MusicListRows::nextPage() {
    return DetailListSupport::nextPage(startPage_, kPageSize);
}

void MusicListRows::takePage(const ArrayRef& page) {
    // Once more was offered, the "more" row stays after a short page.
    if (DetailListSupport::takePage(*cloud_, page, hasMore_, kPageSize)) hasMore_ = true;
}

void MusicListRows::restartPages() {
    startPage_ = "1";
    hasMore_ = false;
}

void MusicListRows::removeCloud(const std::string& contentID) {
    const int row = cloudRowWithID(contentID);
    if (row >= 0) cloud_->removeAt(static_cast<std::size_t>(row));
}

const ArrayRef& MusicListRows::readLocal() {
    // Emptied in place, so holders of the returned array see the new rows too, and an unreadable
    // folder leaves it empty.
    local_->clear();
    auto names = FileManager::defaultManager().contentsOfDirectory(folder_);
    if (!names) return local_;
    // Sorting by name keeps the row numbers the same from one read to the next while the files
    // stay the same.
    std::sort(names->begin(), names->end());
    for (const auto& name : *names) {
        if (DetailListSupport::isTemporaryName(name)) continue;
        const std::string path = folder_ + "/" + name;
        bool isDirectory = false;
        if (!FileManager::defaultManager().fileExists(path, isDirectory) || isDirectory) continue;
        auto entry = std::make_shared<PlayListMusicModel>();
        entry->setLocalMusicName(name);
        entry->setLocalMusicUrl(path);
        // A size that cannot be read counts as 0; the file still gets its row.
        entry->setMusicSize(Value(static_cast<std::int64_t>(FileManager::defaultManager().fileSize(path).value_or(0))));
        local_->push(Value(entry));
    }
    return local_;
}

}  // namespace velora::app
