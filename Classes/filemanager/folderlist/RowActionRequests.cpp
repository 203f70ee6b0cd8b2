/*
 * Builds the parameter dictionaries for sharing, deleting, creating, renaming and starring, and
 * sends none of them. Folders travel under catalog or directory keys and files under content keys,
 * so a file's id must not go into a folder's request. Ids are wrapped in arrays where the key
 * names a list, even for a single row. The methods keep no state and depend just on their
 * arguments.
 */
#include "Classes/filemanager/folderlist/RowActionRequests.h"

#include "platform/foundation/Array.h"
#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// This must equal one of the tags StarredLists::request asks for, or files starred here would be
// missing from the lists it fetches.
constexpr const char* kStarTagOfRowRequests = "重要";

}  // namespace

DictRef RowActionRequests::shareFolder(const CloudFoldModel& folder) {
    return Dict::make({{"RequestPubType", "1"},
                       {"RequestDirectoryIdArray", Array::make({Value(folder.foldIDString())})},
                       {"RequestFileName", folder.foldNameString()},
                       {"RequestFileType", "folder"}});
}

DictRef RowActionRequests::shareFile(const CloudFileModel& file) {
    return Dict::make({{"RequestPubType", "1"},
                       {"RequestContentIdArray", Array::make({Value(file.fileIDString())})},
                       {"RequestFileName", file.fileWebNameString()},
                       {"RequestFileType", file.fileSuffix()}});
}

DictRef RowActionRequests::deleteFolder(const CloudFoldModel& folder) {
    return Dict::make({{"catalogIDList", Array::make({Value(folder.foldIDString())})}});
}

DictRef RowActionRequests::deleteFile(const CloudFileModel& file) {
    return Dict::make({{"contentIDList", Array::make({Value(file.fileIDString())})}});
}

DictRef RowActionRequests::deleteTicked(const FolderListSelection& selection) {
    auto files = Array::make();
    auto folders = Array::make();
    // The conditional picks the target array for each tick. Ticks on file a, folder b and file c
    // give contentIDList [a, c] and catalogIDList [b], in section order.
    for (const auto& [section, item] : selection.bySection()) (item.isFolder ? folders : files)->push(Value(item.id));
    // Both keys are present even when one array has stayed empty.
    return Dict::make({{"contentIDList", files}, {"catalogIDList", folders}});
}

DictRef RowActionRequests::createFolder(const CloudFoldModel& parent, const std::string& name) {
    return Dict::make({{"parentCatalogID", parent.foldIDString()}, {"newcatalogName", name}});
}

DictRef RowActionRequests::renameFolder(const CloudFoldModel& folder, const std::string& name) {
    return Dict::make({{"catalogID", folder.foldIDString()}, {"catalogName", name}});
}

DictRef RowActionRequests::renameFile(const CloudFileModel& file, const std::string& name, bool inStarredList) {
    auto tags = Array::make();
    // The tag list goes out with the new name, so the present tag has to be repeated here. A file
    // without a tag sends an empty list, unless it is renamed in the starred list, where the star
    // tag is filled in.
    if (!file.fileTAGString().empty()) {
        tags->push(Value(file.fileTAGString()));
    } else if (inStarredList) {
        tags->push(Value(kStarTagOfRowRequests));
    }
    return Dict::make({{"ContentID", file.fileIDString()},
                       {"RequestContentUpd_TagList", tags},
                       {"RequestContentUpd_Name", name}});
}

// Uses the same keys as renameFile, with the present name sent along so that just the tag differs.
DictRef RowActionRequests::star(const CloudFileModel& file, bool starred) {
    return Dict::make({{"ContentID", file.fileIDString()},
                       {"RequestContentUpd_TagList", Array::make({Value(starred ? kStarTagOfRowRequests : "")})},
                       {"RequestContentUpd_Name", file.fileWebNameString()}});
}

}  // namespace velora::app
