/*
 * Keeps photo records in one vector behind a mutex. Callers receive copies made while the lock is
 * held, so what they hold stays as it was when another thread later changes the list. Both lookups
 * scan from the front and give the first match, or an empty optional when there is none.
 */
#include "Classes/session/core/LocalPhotoList.h"

#include <algorithm>

#include "Classes/Namespace.h"

namespace velora::app {

void LocalPhotoList::replace(std::vector<LocalPhotoRecord> records) {
    std::lock_guard lock(mutex_);
    records_ = std::move(records);
}

void LocalPhotoList::append(LocalPhotoRecord record) {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(record));
}

std::vector<LocalPhotoRecord> LocalPhotoList::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::size_t LocalPhotoList::count() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

std::optional<LocalPhotoRecord> LocalPhotoList::firstWithPhotoURL(std::string_view photoURL) const {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(records_.begin(), records_.end(),
                              [&](const LocalPhotoRecord& record) { return record.photoURL == photoURL; });
    if (found == records_.end()) return std::nullopt;
    return *found;
}

std::optional<LocalPhotoRecord> LocalPhotoList::removeFirstWithContentID(std::string_view contentID) {
    std::lock_guard lock(mutex_);
    // A record without a contentID compares unequal to any text, even an empty one.
    auto found = std::find_if(records_.begin(), records_.end(),
                              [&](const LocalPhotoRecord& record) { return record.contentID == contentID; });
    if (found == records_.end()) return std::nullopt;
    // Moved out before the erase, which invalidates the iterator.
    LocalPhotoRecord removed = std::move(*found);
    records_.erase(found);
    return removed;
}

}  // namespace velora::app
