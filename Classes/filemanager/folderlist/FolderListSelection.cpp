/*
 * Answers questions about the ticked rows and finds them again after the rows have moved. The
 * readers walk an ordered map, so sections come out ascending. follow builds a second map beside
 * the old one and swaps it in at the end.
 */
#include "Classes/filemanager/folderlist/FolderListSelection.h"

#include <utility>

#include "Classes/Namespace.h"

namespace velora::app {

bool FolderListSelection::holdsFolder() const {
    for (const auto& [section, item] : bySection_) {
        if (item.isFolder) return true;
    }
    return false;
}

std::vector<int> FolderListSelection::sections() const {
    std::vector<int> sections;
    for (const auto& [section, item] : bySection_) sections.push_back(section);
    return sections;
}

void FolderListSelection::follow(int count, const std::function<Item(int section)>& itemAt) {
    if (bySection_.empty()) return;
    // Each item's first section, found in one pass: a long list is not read once per ticked row.
    std::map<std::pair<bool, std::string>, int> firstSections;
    for (int now = 0; now < count; ++now) {
        Item item = itemAt(now);
        // try_emplace leaves an existing key alone: an item at sections 2 and 5 keeps 2. The flag
        // in the key separates a folder and a file with equal ids.
        firstSections.try_emplace({item.isFolder, std::move(item.id)}, now);
    }
    std::map<int, Item> followed;
    for (const auto& [section, item] : bySection_) {
        const auto found = firstSections.find({item.isFolder, item.id});
        if (found != firstSections.end()) followed[found->second] = item;
    }
    bySection_ = std::move(followed);
}

}  // namespace velora::app
