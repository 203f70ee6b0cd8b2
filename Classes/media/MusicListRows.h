#pragma once

#include <memory>
#include <string>
#include <utility>

#include "Classes/session/PlayListMusicModel.h"
#include "Classes/session/content/ContentModel.h"
#include "platform/foundation/Array.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The two lists of the music screen: the account's cloud music, taken a page
// at a time, and the files of the local music folder, read anew on demand.
// Rows outside a list give nothing. Main thread only.
class MusicListRows {
public:
    static constexpr int kPageSize = 20;

    MusicListRows() = default;
    explicit MusicListRows(std::string folder) : folder_(std::move(folder)) {}

    const std::string& folder() const { return folder_; }
    const ArrayRef& cloud() const { return cloud_; }
    const ArrayRef& local() const { return local_; }
    // The first number of the last page asked.
    const std::string& startPage() const { return startPage_; }
    // A full page came once, so the cloud list ends in a "more" row.
    bool hasMore() const { return hasMore_; }

    int cloudCount() const { return static_cast<int>(cloud_->size()); }
    std::shared_ptr<ContentModel> cloudItem(int row) const;
    std::shared_ptr<PlayListMusicModel> localItem(int row) const;
    int cloudRowWithID(const std::string& contentID) const;
    int localRowNamed(const std::string& name) const;
    // The rows the shown list has: the cloud one counts its "more" row.
    int rowCount(bool localShown) const;
    // The last page asked was full: the "more" row offers the next one.
    bool offersMore() const;

    // Moves on to the page after the last one asked; its first and last number.
    std::pair<std::string, std::string> nextPage();
    // Appends a reply's page to the cloud list; until a full page has come,
    // the page takes the list's place.
    void takePage(const ArrayRef& page);
    // The next page asked is the first again, and it takes the list's place.
    void restartPages();
    void clearCloud() { cloud_->clear(); }
    void removeCloud(const std::string& contentID);
    // The files of the folder by name, without unfinished transfers and
    // folders.
    const ArrayRef& readLocal();

private:
    std::string folder_;
    ArrayRef cloud_ = Array::make();
    ArrayRef local_ = Array::make();
    std::string startPage_ = "1";
    bool hasMore_ = false;
};

}  // namespace velora::app
