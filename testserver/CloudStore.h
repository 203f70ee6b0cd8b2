#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/CloudContentKind.h"
#include "platform/foundation/Value.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback service's cloud disk of one user: a folder tree under a root
// with the fixed system folders, the files (contents) with their bytes,
// upload tasks that collect chunks and turn into contents when the last byte
// arrives, share links and offline-download tasks. Every change bumps a
// revision counter, which is the sync token. Answers are copies; every member
// may be called from any thread.
class CloudStore {
public:
    // Result codes of the loopback service, in the server's own numbering.
    enum Code : int {
        kOK = 0,
        kBadRequest = 9001,
        kNoSuchCatalog = 9203,
        kSystemCatalog = 9204,
        kCatalogLoop = 9205,
        kNoSuchContent = 9211,
        kNoSuchTask = 9301,
        kBadChunk = 9302,
        kNoSuchOffline = 9401,
        kTooDeep = 9403,
        kCatalogNameTaken = 9405,
        kNoSuchListedCatalog = 9406,
        kBadNewCatalogName = 9156,
        kBadCatalogRename = 9151,
        kBadContentName = 9134,
        kContentNameTaken = 9513,
    };
    // Folders may be made down to this level below the root.
    static constexpr int kDeepestLevel = 10;
    // The listing code that asks for documents of every document type.
    static constexpr int kAllDocuments = 10;
    static constexpr const char* kDefaultUserID = "1000000001";
    static constexpr const char* kRootSuffix = "00019700101000000000";
    static constexpr const char* kTopSuffix = "00019700101000000002";
    // The operation of mgtVirDirInfo that deletes.
    static constexpr int kDeleteOperation = 2;
    // The virtual folder through which the management request deletes.
    static constexpr const char* kDeleteVirCatalogID = "66285634895795151661";

    struct Catalog {
        std::string catalogID;
        std::string catalogName;
        std::string parentCatalogID;
        bool isSystem = false;
        std::string createTime;
        std::string updateTime;
        std::int64_t revision = 0;
        std::vector<std::string> childCatalogIDs;
        std::vector<std::string> childContentIDs;
    };
    struct Content {
        std::string contentID;
        std::string contentName;
        std::string parentCatalogID;
        std::string contentSuffix;
        int contentType = CloudContentKind::kOther;
        std::int64_t contentSize = 0;
        // Upper-case hex MD5 of the bytes.
        std::string digest;
        std::string contentDesc;
        std::vector<std::string> tags;
        std::string uploadTime;
        std::string updateTime;
        std::int64_t revision = 0;
        std::shared_ptr<const Bytes> bytes;
    };
    // A whole folder with its sub-folders, for the folder tree.
    struct CatalogNode {
        std::string catalogID;
        std::string catalogName;
        std::vector<CatalogNode> children;
    };
    struct Page {
        std::vector<Catalog> catalogs;
        std::vector<Content> contents;
        std::int64_t total = 0;
    };
    // One file of an upload request.
    struct UploadRequest {
        std::string contentName;
        std::int64_t contentSize = 0;
        std::string digest;
        std::string contentDesc;
        std::vector<std::string> tags;
    };
    struct UploadFile {
        std::string contentID;
        std::string contentName;
        std::int64_t contentSize = 0;
        bool needUpload = false;
        // The bytes held from the start of the file on: where a resumed
        // upload goes on.
        std::int64_t receivedBytes = 0;
    };
    struct UploadTask {
        std::string taskID;
        std::string catalogID;
        std::vector<UploadFile> files;
        int rejectedChunks = 0;
    };
    struct ShareLink {
        std::string objectID;
        std::string linkID;
    };
    struct OfflineTask {
        std::map<std::string, std::string> fields;
    };
    template <class T>
    struct Answer {
        int code = kOK;
        T value{};
    };

    explicit CloudStore(std::string userID = kDefaultUserID);

    std::string userID() const { return userID_; }
    std::string rootCatalogID() const;
    // The folder that holds the system folders, the first below the root.
    std::string topCatalogID() const;
    // The id of the system folder with that 20-digit suffix.
    std::string systemCatalogID(const std::string& suffix) const;
    static const std::vector<std::pair<std::string, std::string>>& systemFolders();
    static std::string suffixOfName(const std::string& name);

    std::int64_t revision() const;
    CatalogNode wholeCatalog() const;
    std::optional<Catalog> catalog(const std::string& catalogID) const;
    std::optional<Content> content(const std::string& contentID) const;
    // Every file of that name, wherever it is, with its bytes and folder.
    std::vector<Content> contentsNamed(const std::string& name) const;
    // Folders first, then files, in the order they were added; entries
    // numbered from 1, both ends included.
    Answer<Page> list(const std::string& catalogID, std::int64_t first, std::int64_t last) const;
    // Entries numbered from 1, both ends included; a first below 1 means the
    // first entry, a last below 1 the last.
    static Page page(std::vector<Catalog> catalogs, std::vector<Content> contents, std::int64_t first,
                     std::int64_t last);
    // Whether a name can name a folder or a file: not empty, none of \ / : * ? " < > |.
    static bool isAllowedName(const std::string& name);

    Answer<Catalog> createCatalog(const std::string& parentID, const std::string& name);
    Answer<Catalog> renameCatalog(const std::string& catalogID, const std::string& name);
    // Copies carry new ids, folders with everything below them; the new ids
    // in the order given, files first.
    Answer<std::vector<std::string>> copy(const std::vector<std::string>& contentIDs,
                                          const std::vector<std::string>& catalogIDs, const std::string& targetID);
    int move(const std::vector<std::string>& contentIDs, const std::vector<std::string>& catalogIDs,
             const std::string& targetID);
    // Folders go with everything below them; nothing changes when any id is
    // unknown or a system folder.
    int remove(const std::vector<std::string>& contentIDs, const std::vector<std::string>& catalogIDs);
    // Folders and files changed after the token, inside the given folders
    // (anywhere when none are given).
    Answer<Page> changesSince(std::int64_t token, const std::vector<std::string>& catalogIDs) const;

    Answer<Content> updateContent(const std::string& contentID, const std::optional<std::string>& name,
                                  const std::optional<std::string>& desc,
                                  const std::optional<std::vector<std::string>>& tags);
    // Type 0 lists every file, kAllDocuments every document type; a tag,
    // when given, must be among the file's tags.
    Page contentsByType(int contentType, const std::string& tag, std::int64_t first, std::int64_t last) const;
    // Files of a folder (anywhere when empty) whose suffix is in the list,
    // compared without case; an empty list takes every suffix.
    Answer<Page> contentsBySuffix(const std::vector<std::string>& suffixes, const std::string& catalogID,
                                  std::int64_t first, std::int64_t last) const;
    // A whole file placed in the folder at once.
    Answer<Content> addContent(const std::string& catalogID, const std::string& name, Bytes bytes);
    Answer<std::vector<std::string>> copyToCatalog(const std::vector<std::string>& contentIDs,
                                                   const std::string& catalogID);

    // One link per object; asking again for an object gives its link again.
    Answer<std::vector<ShareLink>> shareLinks(const std::vector<std::string>& objectIDs);
    std::optional<std::string> sharedObject(const std::string& linkID) const;

    // A task for the files into the folder, or into a new folder of that name
    // below it. A file whose digest the disk already holds (or an empty one)
    // becomes a content at once and needs no upload.
    Answer<UploadTask> createUploadTask(const std::string& catalogID, const std::optional<std::string>& newCatalogName,
                                        const std::vector<UploadRequest>& files);
    std::optional<UploadTask> uploadTask(const std::string& taskID) const;
    int deleteUploadTask(const std::string& taskID);
    // Stores the bytes of the named file of the task at the offset; the file
    // becomes a content when its last missing byte arrives.
    int storeChunk(const std::string& taskID, const std::string& contentName, std::int64_t offset, const Bytes& bytes);
    // Counts a chunk the service turned away.
    void rejectChunk(const std::string& taskID);

    OfflineTask addOfflineTask(const std::string& url);
    std::vector<OfflineTask> offlineTasks() const;
    // Replaces the fields given per task (by "contentID"), then sets every
    // listed task's state.
    int updateOfflineTasks(const std::vector<OfflineTask>& tasks, const std::string& state);

private:
    struct PendingFile {
        UploadFile file;
        std::string digest;
        std::string contentDesc;
        std::vector<std::string> tags;
        Bytes data;
        // Received byte ranges, first offset to end offset, merged.
        std::map<std::int64_t, std::int64_t> ranges;
    };
    struct PendingTask {
        std::string catalogID;
        std::vector<PendingFile> files;
        int rejectedChunks = 0;
    };

    mutable std::mutex mutex_;
    const std::string userID_;
    std::int64_t revision_ = 0;
    std::map<std::string, Catalog> catalogs_;
    std::map<std::string, Content> contents_;
    std::map<std::string, PendingTask> uploads_;
    std::map<std::string, std::string> linkByObject_;
    std::map<std::string, std::string> objectByLink_;
    std::vector<OfflineTask> offline_;

    std::string newID();
    std::int64_t bump();
    static std::string now();
    void addSystemCatalogs();
    Catalog& insertCatalog(const std::string& id, const std::string& name, const std::string& parentID,
                           bool isSystem);
    Content& insertContent(Content content, const std::string& parentID);
    void touch(Catalog& catalog);
    CatalogNode node(const Catalog& catalog) const;
    bool isInside(const std::string& catalogID, const std::string& ancestorID) const;
    int levelOf(const std::string& catalogID) const;
    bool hasChildCatalogNamed(const Catalog& parent, const std::string& name) const;
    int checkObjects(const std::vector<std::string>& contentIDs, const std::vector<std::string>& catalogIDs,
                     bool allowSystem) const;
    void detach(const std::string& id, const std::string& parentID, bool isCatalog);
    std::string copyCatalog(const std::string& catalogID, const std::string& targetID);
    std::string copyContent(const std::string& contentID, const std::string& targetID);
    void eraseCatalog(const std::string& catalogID);
    const Content* contentWithDigest(const std::string& digest) const;
    void completeFile(PendingTask& task, PendingFile& file, std::shared_ptr<const Bytes> bytes,
                      const std::string& digest);
};

}  // namespace velora::testserver
