/*
 * Applies server replies to the cached folder tree held by store_. dealResponseDic picks a handler
 * by request style; the handler turns reply dictionaries into folder and file nodes and passes
 * them to the store, which finds their place by id path. Listings and tree replies supply their
 * own data, while renames, deletions and moves are replayed from the posted request, because the
 * reply is not consulted for them. Parents must enter the tree before their children, and a path
 * has to be looked up again after the tree has changed.
 */
#include "Classes/cloudtree/CloudReplyFolding.h"

#include <algorithm>
#include <set>
#include <vector>

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "platform/foundation/Array.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Reply key → the node's field, set when the reply has the key; the node's
// other fields stay empty.
using FileSetter = void (CloudFileModel::*)(std::string);
// Two reply keys appear twice on purpose: "presentURL" and "bigthumbnailURL" each fill two
// separate fields of the node. Names and tags are missing here because they need the extra
// redecoding step that fileOf applies.
constexpr std::pair<const char*, FileSetter> kFileFields[] = {
    {"contentSuffix", &CloudFileModel::setFileSuffix},
    {"thumbnailURL", &CloudFileModel::setFileThumbnailURL},
    {"bigthumbnailURL", &CloudFileModel::setFilebigthumbnailURL},
    {"updateTime", &CloudFileModel::setFileUpdateTime},
    {"contentOrigin", &CloudFileModel::setFileOrigin},
    {"isShared", &CloudFileModel::setFileIsShared},
    {"openType", &CloudFileModel::setFileOpenType},
    {"ETagOprType", &CloudFileModel::setFileETagOprType},
    {"presentURL", &CloudFileModel::setFilePresentURL},
    {"contentSize", &CloudFileModel::setFileSizeString},
    {"uploadTime", &CloudFileModel::setFileTimeString},
    {"contentID", &CloudFileModel::setFileIDString},
    {"contentType", &CloudFileModel::setFileStyleString},
    {"contentDesc", &CloudFileModel::setFileDesString},
    {"presentURL", &CloudFileModel::setOutUrlPathString},
    {"bigthumbnailURL", &CloudFileModel::setDownLoadUrlPathString},
};

std::string fieldText(const Dict& dict, const char* key) { return CloudFileModel::textOf(dict.get(key)); }
std::string redecodedText(const Dict& dict, const char* key) { return CloudFileModel::redecoded(fieldText(dict, key)); }

// Accepts a list or a lone dictionary, which counts as a list of one. Items that are not
// dictionaries are dropped and any other value gives an empty result, so callers can loop without
// checking the reply's shape.
std::vector<DictRef> dictsOf(const Value& list) {
    std::vector<DictRef> dicts;
    if (const ArrayRef items = list.array()) {
        for (const Value& item : *items) {
            if (DictRef dict = item.dict()) dicts.push_back(dict);
        }
    } else if (DictRef single = list.dict()) {
        dicts.push_back(single);
    }
    return dicts;
}

// Unlike dictsOf, a lone value outside an array gives nothing, and no array item is skipped: each
// one is turned into text.
std::vector<std::string> textsOf(const Value& list) {
    std::vector<std::string> texts;
    if (const ArrayRef items = list.array()) {
        for (const Value& item : *items) texts.push_back(CloudFileModel::textOf(item));
    }
    return texts;
}

// As many as dictsOf gives, without holding them.
std::size_t entryCount(const Value& list) {
    if (const ArrayRef items = list.array()) {
        return static_cast<std::size_t>(
            std::count_if(items->begin(), items->end(), [](const Value& item) { return item.isDict(); }));
    }
    return list.isDict() ? 1 : 0;
}

CloudFoldModelRef folderOf(const Dict& keys) {
    auto folder = std::make_shared<CloudFoldModel>();
    folder->initWithDic(&keys);
    return folder;
}

}  // namespace

// Only ever raises the flag to "1" and never lowers it. Call it once the folder's keys are filled
// in and before the folder goes to the store, since the test looks at the folder itself.
void CloudReplyFolding::markSystem(CloudFoldModel& folder) const {
    if (store_.isSystemFoldModel(folder)) folder.setFoldIsSystemFold("1");
}

// Builds a fresh folder node from the entry rather than editing the one in the tree. The child
// lists are taken from the entry, so a caller that wants to keep known children must put them
// there first, as mergeCatalogEntries does. An entry without "catalogID" gets an empty path.
void CloudReplyFolding::updateFoldModel(const Dict& entry, const std::string& parentPath) {
    const std::string id = fieldText(entry, "catalogID");
    DictRef keys = Dict::make({{"FoldIsSystemFold", "0"},
                               {"FoldID", id},
                               {"FoldStyle", fieldText(entry, "catalogLevel")},
                               {"FoldPath", entry.contains("catalogID") ? parentPath + "/" + id : std::string()},
                               {"FoldName", redecodedText(entry, "catalogName")},
                               {"FoldCreateTime", fieldText(entry, "createTime")},
                               {"FoldUpdateTime", fieldText(entry, "updateTime")},
                               {"SubFoldArray", entry.get("SubFoldArray")},
                               {"SubFileArray", entry.get("SubFileArray")}});
    auto folder = folderOf(*keys);
    markSystem(*folder);
    store_.updateFoldModel(folder);
}

// Leaves the path and the local name unset, since both depend on where the file lies; fileBelow
// adds them. The starred list uses this form directly.
CloudFileModelRef CloudReplyFolding::fileOf(const Dict& entry) {
    auto file = std::make_shared<CloudFileModel>();
    for (const auto& [replyKey, setter] : kFileFields) {
        if (const Value* value = entry.find(replyKey)) (*file.*setter)(CloudFileModel::textOf(*value));
    }
    if (entry.contains("contentTAGList")) file->setFileTAGString(redecodedText(entry, "contentTAGList"));
    if (entry.contains("contentName")) file->setFileWebNameString(redecodedText(entry, "contentName"));
    return file;
}

// With parent "/r/a", id "7" and name "x.txt", the path becomes "/r/a/7" and the local name
// "/r/a/7+x.txt". The local name needs both keys, so a reply without a name leaves it unset.
CloudFileModelRef CloudReplyFolding::fileBelow(const Dict& entry, const std::string& parentPath) {
    auto file = fileOf(entry);
    if (entry.contains("contentID")) file->setFilePathString(parentPath + "/" + file->fileIDString());
    if (entry.contains("contentID") && entry.contains("contentName")) {
        file->setFileLocalNameString(file->filePathString() + "+" + file->fileWebNameString());
    }
    return file;
}

void CloudReplyFolding::updateFileModel(const Dict& entry, const std::string& parentPath) {
    store_.updateFileModel(fileBelow(entry, parentPath));
}

// Appends to the starred folder, creating an empty one on first use. Nothing is cleared or checked
// for duplicates, so entries from several replies add up until the starred folder is replaced
// through the store.
void CloudReplyFolding::addFileModelDicForSignModel(const Dict& entry) {
    if (!store_.signFoldModel()) store_.setSignFoldModel(folderOf(Dict()));
    store_.signFoldModel()->subFileArray().push_back(fileOf(entry));
}

// Folders from a whole-tree reply get style "2" at whatever depth they lie; the root built in
// foldWholeTree gets "0" instead.
DictRef CloudReplyFolding::wholeTreeFoldKeys(const Dict& entry, const std::string& path) {
    return Dict::make({{"FoldID", fieldText(entry, "catalogID")},
                       {"FoldStyle", "2"},
                       {"FoldPath", path},
                       {"FoldCreateTime", ""},
                       {"FoldName", redecodedText(entry, "catalogName")}});
}

void CloudReplyFolding::createFoldModel(const Dict& entry, const std::string& parentPath, int level) {
    // Bounds the recursion: a folder at this depth is left out together with everything below it.
    if (level >= kDeepestLevel) return;
    const std::string path = parentPath + "/" + fieldText(entry, "catalogID");
    auto folder = folderOf(*wholeTreeFoldKeys(entry, path));
    markSystem(*folder);
    // The folder has to be in the tree before the loop below runs, because its children are
    // created under its path.
    store_.createFold(folder);
    for (const DictRef& child : dictsOf(entry.get("childNodeList"))) createFoldModel(*child, path, level + 1);
}

// Merges one reply node into the existing tree. A folder already at that path keeps its node, and
// with it the files and other fields, and only its name is refreshed; an unknown one is created.
// Subfolders the reply no longer lists are then removed.
void CloudReplyFolding::createOrUpdateFoldModelForDropBoxRequest(const Dict& entry, const std::string& parentPath,
                                                                 int level) {
    if (level >= kDeepestLevel) return;
    const std::string path = parentPath + "/" + fieldText(entry, "catalogID");
    CloudFoldModelRef folder = store_.getFoldModelByFoldPath(path);
    if (folder) {
        folder->setFoldNameString(redecodedText(entry, "catalogName"));
    } else {
        folder = folderOf(*wholeTreeFoldKeys(entry, path));
        markSystem(*folder);
        // When the store refuses the folder there is nowhere to hang its children, so the whole
        // branch is skipped.
        if (!store_.createFold(folder)) return;
    }
    const auto children = dictsOf(entry.get("childNodeList"));
    std::set<std::string> listed;
    for (const DictRef& child : children) listed.insert(fieldText(*child, "catalogID"));
    // An entry with no "childNodeList" gives an empty set, which removes all subfolders here.
    // Pruning by id leaves the surviving nodes in place, so the recursion below finds them and
    // updates them.
    std::erase_if(folder->subFoldArray(), [&](const auto& sub) { return !listed.contains(sub->foldIDString()); });
    for (const DictRef& child : children) createOrUpdateFoldModelForDropBoxRequest(*child, path, level + 1);
}

// The creation and update times come from this device's clock, not from the reply. The path stays
// empty unless the reply has both the parent's id and the new folder's id.
void CloudReplyFolding::createFoldModelForCreateFoldRequestBack(const Dict& info) {
    const std::string now = CloudFileModel::deviceTimeNow();
    DictRef keys = Dict::make({{"FoldID", fieldText(info, "catalogID")},
                               {"FoldStyle", info.contains("catalogLevel") ? fieldText(info, "catalogLevel") : "0"},
                               {"FoldIsSystemFold", "0"},
                               {"FoldPath", ""},
                               {"FoldName", redecodedText(info, "catalogName")},
                               {"FoldCreateTime", now},
                               {"FoldUpdateTime", now}});
    if (info.contains("parentCatalogID") && info.contains("catalogID")) {
        const auto parentPath = store_.getAbsolutePathByFoldID(fieldText(info, "parentCatalogID"));
        // Without the parent in the tree the folder has no place; createFold refuses it.
        keys->set("FoldPath", parentPath.value_or("") + "/" + fieldText(info, "catalogID"));
    }
    auto folder = folderOf(*keys);
    markSystem(*folder);
    store_.createFold(folder);
}

void CloudReplyFolding::foldWholeTree(const Dict& reply) {
    const auto root = store_.getDropBox();
    const std::string rootID = fieldText(reply, "catalogID");
    if (root && root->foldIDString() == rootID) {
        // The empty parent path makes the root's own path "/" plus its id, the same form as the
        // one given to a newly built root below.
        createOrUpdateFoldModelForDropBoxRequest(reply, "");
        return;
    }
    // No tree, or a tree of another root: the reply's tree replaces it.
    auto built = folderOf(*Dict::make({{"FoldID", rootID},
                                       {"FoldStyle", "0"},
                                       {"FoldPath", "/" + rootID},
                                       {"FoldName", redecodedText(reply, "catalogName")}}));
    // The new root must be installed before the loop, since createFoldModel adds each folder
    // through the store, under the root's path.
    store_.setDropBox(built);
    for (const DictRef& child : dictsOf(reply.get("childNodeList"))) createFoldModel(*child, built->foldPathString());
}

// Null when the posted id is not in the tree or its path leads to no folder.
CloudFoldModelRef CloudReplyFolding::listedFolder(const Dict& posted) {
    const auto path = listedPath(posted);
    return path ? store_.getFoldModelByFoldPath(*path) : nullptr;
}

// updateFoldModel hands the store a newly built node, so the children already known for each
// folder are copied into the entry first; otherwise a listing of the parent would empty them.
// Folders not yet known start with empty lists. The work is done on a deep copy, which leaves the
// reply unchanged.
void CloudReplyFolding::mergeCatalogEntries(const CloudFoldModel& folder, const Dict& reply) {
    for (const DictRef& entry : dictsOf(reply.get("catalogList"))) {
        DictRef copy = entry->deepCopy();
        const auto known =
            store_.getFoldModelByFoldPath(folder.foldPathString() + "/" + fieldText(*entry, "catalogID"));
        copy->set("SubFoldArray", known ? known->subFoldList() : Value(Array::make()));
        copy->set("SubFileArray", known ? known->subFileList() : Value(Array::make()));
        updateFoldModel(*copy, folder.foldPathString());
    }
}

// Counts files only, not folders, and a page of exactly kLargestPageBuiltAtOnce files is not yet
// large.
bool CloudReplyFolding::isLargePage(const Dict& reply) {
    return entryCount(reply.get("contentList")) > kLargestPageBuiltAtOnce;
}

// Builds the page's files in a detached folder without touching the store, so the tree stays as it
// was until attachFirstPage puts them in.
CloudFoldModelRef CloudReplyFolding::filesOfPage(const Dict& reply, const std::string& folderPath) {
    auto files = std::make_shared<CloudFoldModel>();
    for (const DictRef& entry : dictsOf(reply.get("contentList"))) {
        // Without an id the file has no path, and no place in the tree.
        if (entry->contains("contentID")) files->mergeFile(fileBelow(*entry, folderPath));
    }
    return files;
}

// Looks the folder up by path again instead of taking a node, so a page whose folder has left the
// tree in the meantime is dropped.
void CloudReplyFolding::attachFirstPage(const std::string& folderPath, const Dict& reply, CloudFoldModel& files) {
    const auto folder = store_.getFoldModelByFoldPath(folderPath);
    if (!folder) return;
    const auto catalogs = dictsOf(reply.get("catalogList"));
    // A full page is taken to mean that more may follow. The count covers the entries the reply
    // carried, including files that filesOfPage skipped for lack of an id.
    folder->setIsHaveMoreDataToLoad(catalogs.size() + entryCount(reply.get("contentList")) >= kPageSize);
    mergeCatalogEntries(*folder, reply);
    std::set<std::string> listed;
    for (const DictRef& entry : catalogs) listed.insert(fieldText(*entry, "catalogID"));
    std::erase_if(folder->subFoldArray(), [&](const auto& sub) { return !listed.contains(sub->foldIDString()); });
    // A first page replaces the file list as a whole, so files it does not list disappear, while
    // foldNextPage adds to what is there. The start correction goes back to 0 with it.
    folder->swapFiles(files);
    folder->setAddBeginStartNum(0);
}

std::optional<std::string> CloudReplyFolding::listedPath(const Dict& posted) {
    return store_.getAbsolutePathByFoldID(fieldText(posted, "catalogID"));
}

void CloudReplyFolding::foldFirstPage(const Dict& posted, const Dict& reply) {
    // The temporary that owns the built files lives until the call returns, so the reference
    // passed on stays valid.
    if (const auto path = listedPath(posted)) attachFirstPage(*path, reply, *filesOfPage(reply, *path));
}

void CloudReplyFolding::foldNextPage(const Dict& posted, const Dict& reply) {
    const auto folder = listedFolder(posted);
    if (!folder) return;
    const auto catalogs = dictsOf(reply.get("catalogList"));
    const auto contents = dictsOf(reply.get("contentList"));
    // Counted through the read-only lists, which keep the file index.
    const CloudFoldModel& counted = *folder;
    // Must be taken before the merges below, as the difference from the later count shows how many
    // entries were new.
    const auto before = counted.subFoldArray().size() + counted.subFileArray().size();
    folder->setIsHaveMoreDataToLoad(catalogs.size() + contents.size() >= kPageSize);
    mergeCatalogEntries(*folder, reply);
    for (const DictRef& entry : contents) updateFileModel(*entry, folder->foldPathString());
    const auto after = counted.subFoldArray().size() + counted.subFileArray().size();
    const auto returned = catalogs.size() + contents.size();
    // Adds the number of returned entries that did not make the folder grow, because they were
    // already in it. With 40 entries before, 20 returned and 57 after, 20 + 40 - 57 gives 3.
    // Adding before subtracting keeps the unsigned arithmetic from wrapping in that case.
    folder->setAddBeginStartNum(folder->addBeginStartNum() + static_cast<std::int32_t>(returned + before - after));
}

void CloudReplyFolding::foldFileInformation(const Dict& posted, const Dict& reply) {
    const std::string id = fieldText(posted, "ContentID");
    const auto path = store_.getAbsolutePathByFileID(id);
    // A reply about a file that is no longer in the tree is ignored rather than added.
    if (!path) return;
    std::string parentPath = *path;
    const std::string tail = "/" + id;
    for (auto at = parentPath.find(tail); at != std::string::npos; at = parentPath.find(tail, at)) {
        parentPath.erase(at, tail.size());
    }
    updateFileModel(reply, parentPath);
}

// Takes the new name from the posted request and changes the node found in the tree. The local
// name contains the web name, so both have to change together.
void CloudReplyFolding::foldRename(const Dict& posted, bool star) {
    const auto path = store_.getAbsolutePathByFileID(fieldText(posted, "ContentID"));
    const auto file = path ? store_.getFileModelByFildPath(*path) : nullptr;
    if (!file) return;
    const std::string name = fieldText(posted, "RequestContentUpd_Name");
    file->setFileWebNameString(name);
    file->setFileLocalNameString(file->filePathString() + "+" + name);
    if (star) {
        const auto tags = posted.get("RequestContentUpd_TagList").array();
        // Only the first posted tag is kept; a missing or empty list clears the file's tag.
        file->setFileTAGString(tags && !tags->empty() ? CloudFileModel::textOf(tags->get(0)) : std::string());
    }
    store_.updateFileModel(file);
}

void CloudReplyFolding::foldDelete(const Dict& posted) {
    for (const std::string& id : textsOf(posted.get("catalogIDList"))) {
        // The path is looked up just before each removal. An id inside a folder deleted earlier in
        // the loop then has no path and is skipped.
        if (auto path = store_.getAbsolutePathByFoldID(id)) store_.removeFoldByFoldPath(*path);
    }
    for (const std::string& id : textsOf(posted.get("contentIDList"))) {
        if (auto path = store_.getAbsolutePathByFileID(id)) store_.removeFileByFilePath(*path);
    }
}

// The store takes the file ids before the folder ids; swapping the two lists would still compile,
// since both are lists of text.
void CloudReplyFolding::foldMove(const Dict& posted) {
    store_.moveFileFoldToNewFold(fieldText(posted, "newCatalogID"), textsOf(posted.get("contentInfoList")),
                                 textsOf(posted.get("catalogInfoList")));
}

// A style that matches no branch leaves the tree untouched. Folder and file deletions share one
// handler because it reads both posted id lists.
void CloudReplyFolding::dealResponseDic(const std::string& style, const Dict& posted, const Dict& reply) {
    using S = CloudRequestStyles;
    if (style == S::kDropBoxStruct) foldWholeTree(reply);
    else if (style == S::kFoldStruct) foldFirstPage(posted, reply);
    else if (style == S::kGetMoreFoldStruct) foldNextPage(posted, reply);
    else if (style == S::kFileInformation) foldFileInformation(posted, reply);
    else if (style == S::kCreateFold) {
        if (DictRef info = reply.get("catalogInfo").dict()) createFoldModelForCreateFoldRequestBack(*info);
    } else if (style == S::kRenameFold) {
        const auto path = store_.getAbsolutePathByFoldID(fieldText(posted, "catalogID"));
        if (auto folder = path ? store_.getFoldModelByFoldPath(*path) : nullptr) {
            // The node from the tree is renamed and handed back itself, so its children stay with
            // it, unlike the rebuilt nodes of a listing.
            folder->setFoldNameString(fieldText(posted, "catalogName"));
            store_.updateFoldModel(folder);
        }
    } else if (style == S::kRenameFile) foldRename(posted, false);
    else if (style == S::kSignFile) foldRename(posted, true);
    else if (style == S::kDelFold || style == S::kDelFile) foldDelete(posted);
    else if (style == S::kGetSignFile) {
        for (const DictRef& entry : dictsOf(reply.get("contentList"))) addFileModelDicForSignModel(*entry);
    } else if (style == S::kMoveFileOrFold) foldMove(posted);
}

}  // namespace velora::app
