/*
 * Keeps one user's cloud disk in memory: a tree of folders, the files in them, unfinished uploads,
 * share links and offline download tasks. The calls that read or change this state hold mutex_ and
 * answer with copies, while the helpers they share take no lock and count on the caller holding
 * it. Changes are checked first and applied after, so a refused request leaves the folders and
 * files as they were. Inserting, renaming, moving and detaching stamp folders and files from one
 * rising revision counter, which changesSince() compares with a client's token. Finished uploads
 * and directly added files both enter the tree through completeFile() and insertContent().
 */
#include "testserver/CloudStore.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <ctime>
#include <set>

#include "platform/foundation/Clock.h"
#include "testserver/TextCodec.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kRootName = "root";
constexpr const char* kTopName = "我的网盘";
// The counter is raised before it is added, so the first ID issued ends in 1000001.
constexpr std::int64_t kFirstGeneratedID = 1000000;
// Generated numbers are padded to the same 20 characters as the suffixes in systemFolders().
constexpr std::size_t kIDDigits = 20;
constexpr std::size_t kLinkIDLength = 12;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which the
// bytes of UTF-8 text can be where char is signed.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Removes the elements equal to value and keeps the order of the rest. The value must not refer to
// an element of the same vector, since std::remove shifts elements while still comparing against
// it.
template <class T>
void eraseValue(std::vector<T>& values, const T& value) {
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

}  // namespace

// The order matters: insertCatalog() looks the parent up with at(), so the root must exist before
// the top folder, and the top folder before the system folders.
CloudStore::CloudStore(std::string userID) : userID_(std::move(userID)) {
    insertCatalog(rootCatalogID(), kRootName, "", true);
    insertCatalog(topCatalogID(), kTopName, rootCatalogID(), true);
    addSystemCatalogs();
}

// Pairs of ID suffix and folder name. The user ID put before a suffix gives the folder's full ID,
// so these folders have the same IDs in every store of one user. addOfflineTask() names one of
// them by its suffix, which has to stay in this table.
const std::vector<std::pair<std::string, std::string>>& CloudStore::systemFolders() {
    static const std::vector<std::pair<std::string, std::string>> folders = {
        {"00019700101000000041", "我的收藏"},   {"00019700101000000042", "我的分享"},
        {"00019700101000000043", "我的图片"},   {"00019700101000000044", "我的视频"},
        {"00019700101000000045", "我的音乐"},   {"00019700101000000046", "我的文档"},
        {"00019700101000000047", "我的软件"},   {"00019700101000000048", "我的邮件附件"},
        {"00019700101000000049", "我的短信"},   {"00019700101000000050", "我的彩信"},
        {"00019700101000000061", "手机相册"},   {"00019700101000000062", "手机视频"},
        {"00019700101000000063", "手机音乐"},   {"00019700101000000064", "我的电子书"},
        {"00019700101000000065", "离线下载"},   {"00019700101000000066", "共享给我的"},
        {"00019700101000000001", "同步目录"},   {"00019700101000000040", "保险箱"},
    };
    return folders;
}

// The text after the last dot, without the dot and in its original case: "a.tar.gz" gives "gz",
// while "README" and "name." give an empty string.
std::string CloudStore::suffixOfName(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// These three IDs are built from userID_ alone, so they need no lock and can be used by code that
// already holds it.
std::string CloudStore::rootCatalogID() const { return userID_ + kRootSuffix; }
std::string CloudStore::topCatalogID() const { return userID_ + kTopSuffix; }
std::string CloudStore::systemCatalogID(const std::string& suffix) const { return userID_ + suffix; }

std::int64_t CloudStore::revision() const {
    std::lock_guard lock(mutex_);
    return revision_;
}

// Copies the folder tree from the root down, IDs and names without files, so the caller can walk
// it after the lock is released.
CloudStore::CatalogNode CloudStore::wholeCatalog() const {
    std::lock_guard lock(mutex_);
    return node(catalogs_.at(rootCatalogID()));
}

std::optional<CloudStore::Catalog> CloudStore::catalog(const std::string& catalogID) const {
    std::lock_guard lock(mutex_);
    auto found = catalogs_.find(catalogID);
    return found == catalogs_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<CloudStore::Content> CloudStore::content(const std::string& contentID) const {
    std::lock_guard lock(mutex_);
    auto found = contents_.find(contentID);
    return found == contents_.end() ? std::nullopt : std::optional(found->second);
}

// Pages through the direct children of a folder, folders before files, each in the order of the
// child lists. The at() calls rely on a child list never naming an object that is gone, which is
// why removals go through detach() or take the parent away as well.
CloudStore::Answer<CloudStore::Page> CloudStore::list(const std::string& catalogID, std::int64_t first,
                                                      std::int64_t last) const {
    std::lock_guard lock(mutex_);
    auto found = catalogs_.find(catalogID);
    if (found == catalogs_.end()) return {kNoSuchCatalog, {}};
    std::vector<Catalog> catalogs;
    for (const auto& id : found->second.childCatalogIDs) catalogs.push_back(catalogs_.at(id));
    std::vector<Content> contents;
    for (const auto& id : found->second.childContentIDs) contents.push_back(contents_.at(id));
    return {kOK, page(std::move(catalogs), std::move(contents), first, last)};
}

// The name is checked before the parent, so a bad name in an unknown folder answers
// kBadNewCatalogName. The new folder lies one level below its parent, hence the + 1 in the depth
// check.
CloudStore::Answer<CloudStore::Catalog> CloudStore::createCatalog(const std::string& parentID,
                                                                  const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!isAllowedName(name)) return {kBadNewCatalogName, {}};
    if (!catalogs_.contains(parentID)) return {kNoSuchCatalog, {}};
    if (levelOf(parentID) + 1 > kDeepestLevel) return {kTooDeep, {}};
    if (hasChildCatalogNamed(catalogs_.at(parentID), name)) return {kCatalogNameTaken, {}};
    return {kOK, insertCatalog(newID(), name, parentID, false)};
}

// System folders are refused before the parent is looked up. The root is one of them and the only
// folder without a parent, so at() finds the parent of whatever gets past that check.
CloudStore::Answer<CloudStore::Catalog> CloudStore::renameCatalog(const std::string& catalogID,
                                                                  const std::string& name) {
    std::lock_guard lock(mutex_);
    auto found = catalogs_.find(catalogID);
    if (found == catalogs_.end()) return {kNoSuchCatalog, {}};
    if (found->second.isSystem) return {kSystemCatalog, {}};
    if (!isAllowedName(name)) return {kBadCatalogRename, {}};
    const Catalog& parent = catalogs_.at(found->second.parentCatalogID);
    // A folder given the name it already has must not clash with itself; such a rename succeeds
    // and still raises the revision.
    if (name != found->second.catalogName && hasChildCatalogNamed(parent, name)) return {kCatalogNameTaken, {}};
    found->second.catalogName = name;
    touch(found->second);
    return {kOK, found->second};
}

// Copies files first and then folders, and returns the new IDs in that order. System folders may
// be copied, and their copies are ordinary folders. Unlike move(), it accepts a folder whose name
// is already used in the target.
CloudStore::Answer<std::vector<std::string>> CloudStore::copy(const std::vector<std::string>& contentIDs,
                                                              const std::vector<std::string>& catalogIDs,
                                                              const std::string& targetID) {
    std::lock_guard lock(mutex_);
    if (!catalogs_.contains(targetID)) return {kNoSuchCatalog, {}};
    if (int code = checkObjects(contentIDs, catalogIDs, true)) return {code, {}};
    for (const auto& id : catalogIDs) {
        // Without this check, copying A into its own child B would not end: A' goes into B, the
        // walk then copies B with A' inside it into A', which puts B' there, and so on.
        if (isInside(targetID, id)) return {kCatalogLoop, {}};
    }
    std::vector<std::string> newIDs;
    for (const auto& id : contentIDs) newIDs.push_back(copyContent(id, targetID));
    for (const auto& id : catalogIDs) newIDs.push_back(copyCatalog(id, targetID));
    return {kOK, newIDs};
}

// Checks the whole request before changing the tree, so a refusal moves nothing. A folder that
// already lies in the target does not count as a name clash with itself.
int CloudStore::move(const std::vector<std::string>& contentIDs, const std::vector<std::string>& catalogIDs,
                     const std::string& targetID) {
    std::lock_guard lock(mutex_);
    if (!catalogs_.contains(targetID)) return kNoSuchCatalog;
    if (int code = checkObjects(contentIDs, catalogIDs, false)) return code;
    for (const auto& id : catalogIDs) {
        // Moving A under its own child B would make them each other's parent; the branch would be
        // cut off from the root, and walks up the parents, as in isInside(), would not end.
        if (isInside(targetID, id)) return kCatalogLoop;
        const Catalog& moving = catalogs_.at(id);
        if (moving.parentCatalogID != targetID && hasChildCatalogNamed(catalogs_.at(targetID), moving.catalogName))
            return kCatalogNameTaken;
    }
    Catalog& target = catalogs_.at(targetID);
    for (const auto& id : contentIDs) {
        Content& moved = contents_.at(id);
        // Detaching comes before the new parent is set, because the old parentCatalogID tells
        // which child list to take the ID from. An ID listed twice is taken out of the target
        // again and appended once more, so it still ends up there once.
        detach(id, moved.parentCatalogID, false);
        moved.parentCatalogID = targetID;
        moved.revision = bump();
        target.childContentIDs.push_back(id);
    }
    for (const auto& id : catalogIDs) {
        Catalog& moved = catalogs_.at(id);
        detach(id, moved.parentCatalogID, true);
        moved.parentCatalogID = targetID;
        touch(moved);
        target.childCatalogIDs.push_back(id);
    }
    touch(target);
    return kOK;
}

// Files go first, then folders with what they hold. Existence is checked once for the whole
// request, so an ID that disappears along the way is skipped and does not turn into an error.
int CloudStore::remove(const std::vector<std::string>& contentIDs, const std::vector<std::string>& catalogIDs) {
    std::lock_guard lock(mutex_);
    if (int code = checkObjects(contentIDs, catalogIDs, false)) return code;
    for (const auto& id : contentIDs) {
        auto found = contents_.find(id);
        // An id listed twice, or a file inside a folder removed before it.
        if (found == contents_.end()) continue;
        detach(id, found->second.parentCatalogID, false);
        contents_.erase(found);
    }
    for (const auto& id : catalogIDs) {
        auto found = catalogs_.find(id);
        if (found == catalogs_.end()) continue;
        detach(id, found->second.parentCatalogID, true);
        eraseCatalog(id);
    }
    // Removed objects leave no record with a revision of their own, so a removal shows in the
    // disk's revision and in the new revisions of the parents they were detached from.
    bump();
    return kOK;
}

// Answers the folders and files whose revision is greater than the token, so a client that passes
// the revision it last saw gets nothing twice. With catalogIDs given, an object counts when its
// parent is one of those folders or lies below one; a listed folder itself is left out unless its
// own parent qualifies. The result is not cut into pages.
CloudStore::Answer<CloudStore::Page> CloudStore::changesSince(std::int64_t token,
                                                              const std::vector<std::string>& catalogIDs) const {
    std::lock_guard lock(mutex_);
    for (const auto& id : catalogIDs) {
        if (!catalogs_.contains(id)) return {kNoSuchCatalog, {}};
    }
    auto wanted = [&](const std::string& parentID) {
        return catalogIDs.empty() || std::any_of(catalogIDs.begin(), catalogIDs.end(), [&](const std::string& id) {
                   return isInside(parentID, id);
               });
    };
    Page changes;
    for (const auto& [id, folder] : catalogs_) {
        // The root has no parent and is left out here explicitly, because wanted() accepts
        // everything when no folders are listed.
        if (folder.revision > token && !folder.parentCatalogID.empty() && wanted(folder.parentCatalogID)) {
            changes.catalogs.push_back(folder);
        }
    }
    for (const auto& [id, file] : contents_) {
        if (file.revision > token && wanted(file.parentCatalogID)) changes.contents.push_back(file);
    }
    changes.total = static_cast<std::int64_t>(changes.catalogs.size() + changes.contents.size());
    return {kOK, changes};
}

// Absent values leave a field alone, and so does an empty name, whereas an empty description or
// tag list clears the old one. The name is checked before the first assignment, so a refused name
// changes nothing. A call that passes no values still sets a new time and revision.
CloudStore::Answer<CloudStore::Content> CloudStore::updateContent(
    const std::string& contentID, const std::optional<std::string>& name, const std::optional<std::string>& desc,
    const std::optional<std::vector<std::string>>& tags) {
    std::lock_guard lock(mutex_);
    auto found = contents_.find(contentID);
    if (found == contents_.end()) return {kNoSuchContent, {}};
    Content& file = found->second;
    if (name && !name->empty() && *name != file.contentName) {
        if (!isAllowedName(*name)) return {kBadContentName, {}};
        const auto& siblings = catalogs_.at(file.parentCatalogID).childContentIDs;
        const bool taken = std::any_of(siblings.begin(), siblings.end(),
                                       [&](const std::string& id) { return contents_.at(id).contentName == *name; });
        if (taken) return {kContentNameTaken, {}};
    }
    if (name && !name->empty()) {
        file.contentName = *name;
        file.contentSuffix = suffixOfName(*name);
    }
    if (desc) file.contentDesc = *desc;
    if (tags) file.tags = *tags;
    file.updateTime = now();
    file.revision = bump();
    return {kOK, file};
}

// An empty tag matches files with or without tags.
CloudStore::Page CloudStore::contentsByType(int contentType, const std::string& tag, std::int64_t first,
                                            std::int64_t last) const {
    std::lock_guard lock(mutex_);
    auto typeMatches = [contentType](int type) {
        if (contentType == kAllDocuments) return type == CloudContentKind::kDocument || type == CloudContentKind::kEBook;
        // kOther as the requested type selects files of every type, not just those typed kOther.
        return contentType == CloudContentKind::kOther || type == contentType;
    };
    std::vector<Content> matching;
    for (const auto& [id, file] : contents_) {
        const bool tagged = tag.empty() || std::find(file.tags.begin(), file.tags.end(), tag) != file.tags.end();
        if (typeMatches(file.contentType) && tagged) matching.push_back(file);
    }
    return page({}, std::move(matching), first, last);
}

// Suffixes are compared in lower case, so "JPG" finds "photo.jpg", and an empty list accepts every
// file. An empty catalogID searches the whole disk; otherwise only files directly in that folder
// count, not those in its subfolders.
CloudStore::Answer<CloudStore::Page> CloudStore::contentsBySuffix(const std::vector<std::string>& suffixes,
                                                                  const std::string& catalogID, std::int64_t first,
                                                                  std::int64_t last) const {
    std::lock_guard lock(mutex_);
    if (!catalogID.empty() && !catalogs_.contains(catalogID)) return {kNoSuchCatalog, {}};
    std::set<std::string> wanted;
    for (const auto& suffix : suffixes) wanted.insert(lower(suffix));
    std::vector<Content> matching;
    for (const auto& [id, file] : contents_) {
        const bool inFolder = catalogID.empty() || file.parentCatalogID == catalogID;
        if (inFolder && (wanted.empty() || wanted.contains(lower(file.contentSuffix)))) matching.push_back(file);
    }
    return {kOK, page({}, std::move(matching), first, last)};
}

// Several files can match, since adding and uploading do not refuse a name that is in use.
std::vector<CloudStore::Content> CloudStore::contentsNamed(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::vector<Content> named;
    for (const auto& [id, content] : contents_) {
        if (content.contentName == name) named.push_back(content);
    }
    return named;
}

// Stores bytes as if they had just been uploaded: a task and file made up on the spot carry the
// folder, name and size into completeFile(). The size in the braces is read before the bytes are
// moved.
CloudStore::Answer<CloudStore::Content> CloudStore::addContent(const std::string& catalogID, const std::string& name,
                                                              Bytes bytes) {
    std::lock_guard lock(mutex_);
    if (!catalogs_.contains(catalogID)) return {kNoSuchCatalog, {}};
    if (name.empty()) return {kBadRequest, {}};
    PendingTask task{catalogID, {}, 0};
    PendingFile file{{newID(), name, static_cast<std::int64_t>(bytes.size()), true, 0}, "", "", {}, {}, {}};
    // The digest has to be computed before the next line moves the bytes away.
    const std::string digest = TextCodec::md5Hex(bytes);
    completeFile(task, file, std::make_shared<const Bytes>(std::move(bytes)), digest);
    return {kOK, contents_.at(file.file.contentID)};
}

CloudStore::Answer<std::vector<std::string>> CloudStore::copyToCatalog(const std::vector<std::string>& contentIDs,
                                                                       const std::string& catalogID) {
    std::lock_guard lock(mutex_);
    if (!catalogs_.contains(catalogID)) return {kNoSuchCatalog, {}};
    if (int code = checkObjects(contentIDs, {}, true)) return {code, {}};
    std::vector<std::string> newIDs;
    for (const auto& id : contentIDs) newIDs.push_back(copyContent(id, catalogID));
    return {kOK, newIDs};
}

// Makes a link for each file or folder, or returns the one it already has, so asking again gives
// the same link. One unknown ID refuses the whole request before a link is made.
CloudStore::Answer<std::vector<CloudStore::ShareLink>> CloudStore::shareLinks(
    const std::vector<std::string>& objectIDs) {
    std::lock_guard lock(mutex_);
    if (objectIDs.empty()) return {kBadRequest, {}};
    for (const auto& id : objectIDs) {
        if (!contents_.contains(id) && !catalogs_.contains(id)) return {kNoSuchContent, {}};
    }
    std::vector<ShareLink> links;
    for (const auto& id : objectIDs) {
        auto [entry, added] = linkByObject_.try_emplace(id, "");
        if (added) {
            // Hashing in a fresh ID gives a link that cannot be worked out from the object's ID
            // alone. The first 12 digits of the hash are kept, and the reverse map lets
            // sharedObject() find the object.
            entry->second = TextCodec::md5Hex(id + newID()).substr(0, kLinkIDLength);
            objectByLink_[entry->second] = id;
        }
        links.push_back({id, entry->second});
    }
    return {kOK, links};
}

// The object may have been removed since, as remove() leaves the links in place; the ID returned
// still has to be looked up.
std::optional<std::string> CloudStore::sharedObject(const std::string& linkID) const {
    std::lock_guard lock(mutex_);
    auto found = objectByLink_.find(linkID);
    return found == objectByLink_.end() ? std::nullopt : std::optional(found->second);
}

// Opens a task for files to be sent in chunks. The optional new folder is made after the request
// has passed its checks, so a refused request leaves no empty folder behind. A file whose bytes
// the disk already holds, or that has none, is stored at once and reported as needing no upload.
CloudStore::Answer<CloudStore::UploadTask> CloudStore::createUploadTask(
    const std::string& catalogID, const std::optional<std::string>& newCatalogName,
    const std::vector<UploadRequest>& files) {
    std::lock_guard lock(mutex_);
    if (!catalogs_.contains(catalogID)) return {kNoSuchCatalog, {}};
    if (files.empty()) return {kBadRequest, {}};
    for (const auto& file : files) {
        if (file.contentName.empty() || file.contentSize < 0) return {kBadRequest, {}};
    }
    const std::string targetID =
        newCatalogName && !newCatalogName->empty() ? insertCatalog(newID(), *newCatalogName, catalogID, false).catalogID
                                                   : catalogID;
    UploadTask answer{newID(), targetID, {}, 0};
    PendingTask task{targetID, {}, 0};
    for (const auto& request : files) {
        // The digest is put in upper case because contentWithDigest() compares text exactly.
        PendingFile pending{{newID(), request.contentName, request.contentSize, true, 0},
                            upper(request.digest), request.contentDesc, request.tags, {}, {}};
        const Content* same = contentWithDigest(pending.digest);
        if (same && same->contentSize == request.contentSize) {
            // The new file shares the bytes of the existing one through the shared pointer. The
            // size must agree as well as the digest before this happens.
            completeFile(task, pending, same->bytes, same->digest);
        } else if (request.contentSize == 0) {
            // storeChunk() refuses empty chunks, so a file of size 0 could not be finished by
            // uploading and is completed here.
            completeFile(task, pending, std::make_shared<const Bytes>(), TextCodec::md5Hex(Bytes{}));
        }
        // The file's state is copied into the answer after completeFile() may have changed it, and
        // before the pending file is moved into the task.
        answer.files.push_back(pending.file);
        task.files.push_back(std::move(pending));
    }
    uploads_[answer.taskID] = std::move(task);
    return {kOK, answer};
}

// Reports the progress of a task. Finished files stay listed with needUpload false, because a task
// is kept until deleteUploadTask() drops it.
std::optional<CloudStore::UploadTask> CloudStore::uploadTask(const std::string& taskID) const {
    std::lock_guard lock(mutex_);
    auto found = uploads_.find(taskID);
    if (found == uploads_.end()) return std::nullopt;
    UploadTask task{taskID, found->second.catalogID, {}, found->second.rejectedChunks};
    for (const auto& pending : found->second.files) task.files.push_back(pending.file);
    return task;
}

// Drops the task and the bytes of its unfinished files. Files already completed belong to the disk
// and stay.
int CloudStore::deleteUploadTask(const std::string& taskID) {
    std::lock_guard lock(mutex_);
    return uploads_.erase(taskID) ? kOK : kNoSuchTask;
}

// Writes one chunk at its offset, in whatever order chunks arrive, and completes the file once its
// bytes are received without a gap. The file is found by name among those still needing upload: of
// two with the same name the first is filled first, and a chunk for a finished file answers
// kBadChunk.
int CloudStore::storeChunk(const std::string& taskID, const std::string& contentName, std::int64_t offset,
                           const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    auto task = uploads_.find(taskID);
    if (task == uploads_.end()) return kNoSuchTask;
    auto& files = task->second.files;
    auto file = std::find_if(files.begin(), files.end(), [&](const PendingFile& pending) {
        return pending.file.needUpload && pending.file.contentName == contentName;
    });
    if (file == files.end()) return kBadChunk;
    const std::int64_t end = offset + static_cast<std::int64_t>(bytes.size());
    if (offset < 0 || end > file->file.contentSize || bytes.empty()) return kBadChunk;
    // The first chunk allocates the whole file, so later ones can be copied to their offsets
    // directly.
    if (file->data.empty()) file->data.resize(static_cast<std::size_t>(file->file.contentSize));
    std::copy(bytes.begin(), bytes.end(), file->data.begin() + offset);
    std::int64_t first = offset;
    std::int64_t last = end;
    // Merge with every received range that touches this one.
    auto next = file->ranges.upper_bound(first);
    if (next != file->ranges.begin() && std::prev(next)->second >= first) --next;
    while (next != file->ranges.end() && next->first <= last) {
        first = std::min(first, next->first);
        last = std::max(last, next->second);
        next = file->ranges.erase(next);
    }
    file->ranges[first] = last;
    const auto head = file->ranges.find(0);
    // Only the unbroken run from byte 0 counts as received: with just 200-300 stored this is 0,
    // even though 100 bytes have arrived.
    file->file.receivedBytes = head == file->ranges.end() ? 0 : head->second;
    if (file->file.receivedBytes == file->file.contentSize) {
        // The digest is computed from the received bytes, and before they are moved out in the
        // next line.
        const std::string digest = TextCodec::md5Hex(file->data);
        completeFile(task->second, *file, std::make_shared<const Bytes>(std::move(file->data)), digest);
    }
    return kOK;
}

// Counts a chunk refused before it reached storeChunk(); uploadTask() reports the number. An
// unknown task is ignored.
void CloudStore::rejectChunk(const std::string& taskID) {
    std::lock_guard lock(mutex_);
    auto task = uploads_.find(taskID);
    if (task != uploads_.end()) ++task->second.rejectedChunks;
}

// Records the task without fetching anything, so its state and sizes start at "0". The name is
// what follows the last slash: "a/b/film.mp4" gives "film.mp4", and text without a slash is used
// whole. The contentID field must be present, as updateOfflineTasks() reads it with at().
CloudStore::OfflineTask CloudStore::addOfflineTask(const std::string& url) {
    std::lock_guard lock(mutex_);
    const std::string id = newID();
    const std::string name = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
    OfflineTask task{{{"contentID", id},
                      {"ctnName", name},
                      {"dlUrl", url},
                      {"decodeUrl", url},
                      {"urlHash", TextCodec::md5Hex(url)},
                      {"state", "0"},
                      {"totalSize", "0"},
                      {"revSize", "0"},
                      {"priority", "0"},
                      {"createTime", now()},
                      {"startTime", ""},
                      {"endTime", ""},
                      {"catalogID", systemCatalogID("00019700101000000065")}}};
    offline_.push_back(task);
    return task;
}

std::vector<CloudStore::OfflineTask> CloudStore::offlineTasks() const {
    std::lock_guard lock(mutex_);
    return offline_;
}

// Works in two passes: the first finds a task for each change, the second applies them, so one
// unknown ID, or a change without a contentID, leaves the list untouched. The pointers stay valid
// because the list does not grow while the lock is held.
int CloudStore::updateOfflineTasks(const std::vector<OfflineTask>& tasks, const std::string& state) {
    std::lock_guard lock(mutex_);
    std::vector<OfflineTask*> found;
    for (const auto& change : tasks) {
        auto id = change.fields.find("contentID");
        auto task = std::find_if(offline_.begin(), offline_.end(), [&](const OfflineTask& known) {
            return id != change.fields.end() && known.fields.at("contentID") == id->second;
        });
        if (task == offline_.end()) return kNoSuchOffline;
        found.push_back(&*task);
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const auto& [key, value] : tasks[i].fields) found[i]->fields[key] = value;
        // Applied after the fields, so a given state wins over one among them; an empty state
        // keeps what is there.
        if (!state.empty()) found[i]->fields["state"] = state;
    }
    return kOK;
}

// A service never hands out an ID twice: nor do the stores of one process,
// so that a late reply meant for an earlier store cannot name a later one's files.
std::string CloudStore::newID() {
    // Atomic because stores share the counter while each locks only its own mutex.
    static std::atomic<std::int64_t> issued{0};
    const std::string number = std::to_string(kFirstGeneratedID + ++issued);
    // The first ID is the user ID, thirteen zeros and 1000001. A 64-bit number has at most 19
    // digits, so the count of zeros cannot go below zero.
    return userID_ + std::string(kIDDigits - number.size(), '0') + number;
}

std::int64_t CloudStore::bump() { return ++revision_; }

// The service's times carry no zone: a client reads them as its own local
// time, as it writes the times it makes itself.
std::string CloudStore::now() {
    const auto seconds = static_cast<std::time_t>(Clock::current().wallNow().secondsSince1970);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    // Four digits of year and five pairs make 14 characters, which fit with the terminating zero.
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
    return text;
}

void CloudStore::addSystemCatalogs() {
    for (const auto& [suffix, name] : systemFolders()) {
        insertCatalog(systemCatalogID(suffix), name, topCatalogID(), true);
    }
}

// Adds a folder and hangs it under its parent, which must exist; an empty parentID makes a root.
// The folder takes its revision first and the parent a later one, so both appear as changes.
CloudStore::Catalog& CloudStore::insertCatalog(const std::string& id, const std::string& name,
                                               const std::string& parentID, bool isSystem) {
    const std::string time = now();
    Catalog& added = catalogs_[id] = Catalog{id, name, parentID, isSystem, time, time, bump(), {}, {}};
    if (!parentID.empty()) {
        Catalog& parent = catalogs_.at(parentID);
        parent.childCatalogIDs.push_back(id);
        touch(parent);
    }
    return added;
}

// Adds a file to an existing folder. Callers fill in contentID beforehand, while the parent and
// revision are set here, so those of a copied file are replaced.
CloudStore::Content& CloudStore::insertContent(Content content, const std::string& parentID) {
    content.parentCatalogID = parentID;
    content.revision = bump();
    Catalog& parent = catalogs_.at(parentID);
    parent.childContentIDs.push_back(content.contentID);
    touch(parent);
    // The key is copied out because the next statement moves the content it belongs to.
    const std::string id = content.contentID;
    return contents_[id] = std::move(content);
}

void CloudStore::touch(Catalog& catalog) {
    catalog.updateTime = now();
    catalog.revision = bump();
}

CloudStore::CatalogNode CloudStore::node(const Catalog& catalog) const {
    CatalogNode result{catalog.catalogID, catalog.catalogName, {}};
    for (const auto& id : catalog.childCatalogIDs) result.children.push_back(node(catalogs_.at(id)));
    return result;
}

// Walks up from catalogID to the root. A folder counts as inside itself, which is what makes
// copy() and move() refuse a folder as its own target.
bool CloudStore::isInside(const std::string& catalogID, const std::string& ancestorID) const {
    for (auto id = catalogID; !id.empty(); id = catalogs_.at(id).parentCatalogID) {
        if (id == ancestorID) return true;
    }
    return false;
}

// Counts the steps up to the root: the root is at 0, the top folder at 1 and the system folders at
// 2.
int CloudStore::levelOf(const std::string& catalogID) const {
    int level = 0;
    for (auto id = catalogs_.at(catalogID).parentCatalogID; !id.empty(); id = catalogs_.at(id).parentCatalogID) ++level;
    return level;
}

bool CloudStore::hasChildCatalogNamed(const Catalog& parent, const std::string& name) const {
    return std::any_of(parent.childCatalogIDs.begin(), parent.childCatalogIDs.end(),
                       [&](const std::string& id) { return catalogs_.at(id).catalogName == name; });
}

// Refuses empty names and the characters a Windows file name cannot hold.
bool CloudStore::isAllowedName(const std::string& name) {
    return !name.empty() && name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

// The common check of copy, move and remove. An empty request is an error, and files are checked
// before folders. Callers test the code as a condition, so they rely on kOK being zero.
int CloudStore::checkObjects(const std::vector<std::string>& contentIDs, const std::vector<std::string>& catalogIDs,
                             bool allowSystem) const {
    if (contentIDs.empty() && catalogIDs.empty()) return kBadRequest;
    for (const auto& id : contentIDs) {
        if (!contents_.contains(id)) return kNoSuchContent;
    }
    for (const auto& id : catalogIDs) {
        auto found = catalogs_.find(id);
        if (found == catalogs_.end()) return kNoSuchCatalog;
        if (found->second.isSystem && !allowSystem) return kSystemCatalog;
        // The root is refused even where system folders are allowed; it is the one folder without
        // a parent.
        if (found->second.parentCatalogID.empty()) return kSystemCatalog;
    }
    return kOK;
}

// Takes an ID out of its parent's child list and stamps the parent as changed. The object itself
// stays in its map, so the caller must erase it or give it a new parent.
void CloudStore::detach(const std::string& id, const std::string& parentID, bool isCatalog) {
    Catalog& parent = catalogs_.at(parentID);
    eraseValue(isCatalog ? parent.childCatalogIDs : parent.childContentIDs, id);
    touch(parent);
}

// Copies a folder with its subfolders and files under new IDs. It works on a copy of the original,
// so inserting folders along the way cannot disturb the lists being walked. The caller must have
// ruled out a target inside the folder.
std::string CloudStore::copyCatalog(const std::string& catalogID, const std::string& targetID) {
    const Catalog original = catalogs_.at(catalogID);
    const std::string id = insertCatalog(newID(), original.catalogName, targetID, false).catalogID;
    for (const auto& child : original.childContentIDs) copyContent(child, id);
    for (const auto& child : original.childCatalogIDs) copyCatalog(child, id);
    return id;
}

// The copy keeps name, digest, description and tags, and gets its own ID and times.
std::string CloudStore::copyContent(const std::string& contentID, const std::string& targetID) {
    Content duplicate = contents_.at(contentID);
    duplicate.contentID = newID();
    duplicate.uploadTime = duplicate.updateTime = now();
    return insertContent(std::move(duplicate), targetID).contentID;
}

// Erases a folder and everything below it without detaching the parts from each other, since their
// parents go too. The caller detaches the topmost folder first. The copy taken here keeps the
// child lists and IDs usable while the maps shrink.
void CloudStore::eraseCatalog(const std::string& catalogID) {
    const Catalog removed = catalogs_.at(catalogID);
    for (const auto& id : removed.childContentIDs) contents_.erase(id);
    for (const auto& id : removed.childCatalogIDs) eraseCatalog(id);
    catalogs_.erase(catalogID);
}

// Finds a file with this digest, or null. An empty digest matches nothing, so a request that gives
// none is not taken for a duplicate. The pointer is good only while the lock is held and the file
// remains.
const CloudStore::Content* CloudStore::contentWithDigest(const std::string& digest) const {
    if (digest.empty()) return nullptr;
    auto found = std::find_if(contents_.begin(), contents_.end(),
                              [&](const auto& entry) { return entry.second.digest == digest; });
    return found == contents_.end() ? nullptr : &found->second;
}

// Turns a pending file into a file of the disk under the ID it was given when the task was made,
// then marks the pending one as fully received and frees its buffer. If the target folder is gone,
// the top folder takes the file; it is a system folder, which remove() refuses, so it is there.
void CloudStore::completeFile(PendingTask& task, PendingFile& file, std::shared_ptr<const Bytes> bytes,
                              const std::string& digest) {
    const std::string time = now();
    Content content;
    content.contentID = file.file.contentID;
    content.contentName = file.file.contentName;
    content.contentSuffix = suffixOfName(file.file.contentName);
    content.contentType = CloudContentKind::ofExtension(content.contentSuffix);
    content.contentSize = file.file.contentSize;
    content.digest = digest;
    content.contentDesc = file.contentDesc;
    content.tags = file.tags;
    content.uploadTime = content.updateTime = time;
    content.bytes = std::move(bytes);
    file.data = Bytes();
    file.ranges.clear();
    file.file.needUpload = false;
    file.file.receivedBytes = file.file.contentSize;
    // The folder may have gone while the bytes were on their way.
    const std::string parentID = catalogs_.contains(task.catalogID) ? task.catalogID : topCatalogID();
    insertContent(std::move(content), parentID);
}

// Cuts a page out of folders followed by files. The positions count from 1 and include both ends;
// a first below 1 means the start, a last below 1 the end. With 3 folders and 4 files, 3 to 5
// gives the third folder and the first two files. The total counts everything, so a page past the
// end is empty but still tells the size.
CloudStore::Page CloudStore::page(std::vector<Catalog> catalogs, std::vector<Content> contents, std::int64_t first,
                                  std::int64_t last) {
    Page result;
    result.total = static_cast<std::int64_t>(catalogs.size() + contents.size());
    const std::int64_t from = std::max<std::int64_t>(first, 1) - 1;
    const std::int64_t to = last < 1 ? result.total : std::min(last, result.total);
    for (std::int64_t index = from; index < to; ++index) {
        const auto position = static_cast<std::size_t>(index);
        if (position < catalogs.size()) {
            result.catalogs.push_back(std::move(catalogs[position]));
        } else {
            result.contents.push_back(std::move(contents[position - catalogs.size()]));
        }
    }
    return result;
}

}  // namespace velora::testserver
