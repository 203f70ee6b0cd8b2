// Transfers, folders and files end to end: the client library's transfer,
// catalog and content handlers against the loopback cloud disk.
#include <gtest/gtest.h>

#include "CloudClient/int/framework/Config.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "support/cloud/ClientLoopbackFixture.h"

using namespace velora::cloud;
using namespace velora::platform;
using namespace velora::platform::crypto;
using namespace velora::testsupport;

namespace {

// The largest step in bytes, 512 KiB, between the end positions of two upload requests.
constexpr std::int64_t kChunk = 524288;

// Adds the steps the tests share to the loopback fixture: making a folder, announcing and sending
// a file, and listing a page. The steps go through the client library, so a test sees what its
// handlers make of the server's replies.
class CloudFilesLoopbackTest : public ClientLoopbackFixture {
protected:
    std::string number() { return cloud->account().mobileNumber(); }

    // Returns the ID the server gave the new folder. A failed request is recorded but doesn't stop
    // the test, so later failures may follow from it.
    std::string createFolder(const std::string& parentID, const std::string& name) {
        const Reply reply = post(Dict::make({{"parentCatalogID", parentID}, {"newcatalogName", name},
                                             {"ownerMSISDN", number()}}),
                                 2002);
        EXPECT_EQ(reply.status, 0);
        return reply.dict->get("catalogInfo")["catalogID"].stringValue();
    }

    // The reply of the upload task (5000) for one local file.
    Reply createUploadTask(const std::string& path, const std::string& name, const std::string& parentID) {
        // A file that can't be read is announced with size 0 and an empty digest; the helper
        // itself doesn't stop.
        const auto size = static_cast<std::int64_t>(FileManager::defaultManager().fileSize(path).value_or(0));
        auto file = Dict::make({{"contentName", name}, {"contentSize", size}, {"contentDesc", ""},
                                {"md5Digest", client.md5FileEncode(path).value_or("")}});
        // There is one file in the task, so totalSize equals its contentSize.
        return post(Dict::make({{"ownerMSISDN", number()}, {"fileCount", 1}, {"totalSize", size},
                                {"uploadContentList", Array::make({file})}, {"parentCatalogID", parentID}}),
                    5000);
    }

    // Sends the file in chunks as the upload queue does; the completions.
    std::vector<int> sendChunks(const std::string& path, const std::string& name, const std::string& taskID,
                                const std::string& upUrl) {
        const auto size = static_cast<std::int64_t>(FileManager::defaultManager().fileSize(path).value_or(0));
        auto uploader = std::make_shared<TransferCollector>();
        // Holds the end position of the last chunk posted, not of the last one confirmed.
        std::int64_t sent = 0;
        auto postNext = [&] {
            // For 1,200,000 bytes the positions are 0 to 524288, 524289 to 1048576 and 1048577 to
            // 1200000. The first chunk begins at 0 and the later ones one past the previous end,
            // and min cuts the last one to the file's size.
            const std::int64_t end = std::min(sent + kChunk, size);
            // Registered anew for each chunk, because the completion below unregisters it, and
            // before the request so that its completion finds the handler.
            client.registerFileUpLoadHandler(uploader, taskID);
            client.postFileUpLoadRequest(Dict::make({{"upTaskID", taskID}, {"filePath", path}, {"upUrl", upUrl},
                                                     {"contentName", name}, {"beginPos", sent == 0 ? 0 : sent + 1},
                                                     {"endPos", end}}));
            sent = end;
        };
        // A completion starts the next chunk, so one request is under way at a time. The status
        // isn't looked at here: a failed chunk doesn't stop the sending and shows up in the
        // returned list. The callbacks refer to this function's locals, so the completions have to
        // arrive before it returns.
        uploader->onCompletion = [&](int) {
            client.unregisterFileHander(uploader, taskID);
            if (sent < size) postNext();
        };
        postNext();
        // The first condition already holds when the last chunk is posted; the count of
        // completions is what waits for its answer. The count is the size divided by the chunk,
        // rounded up: (1200000 + 524287) / 524288 gives 3.
        EXPECT_TRUE(pumpUntil([&] { return sent == size && uploader->completions.size() == static_cast<std::size_t>((size + kChunk - 1) / kChunk); }));
        return uploader->completions;
    }

    // The entries of a folder page (2001).
    Reply listFolder(const std::string& catalogID) {
        // The status is left to the caller, since some tests list a folder in order to get an
        // error.
        return post(Dict::make({{"MSISDN", number()}, {"catalogID", catalogID}, {"contentType", 0}, {"startNumber", 1},
                                {"endNumber", 100}}),
                    2001);
    }

    static std::vector<std::string> names(const Value& entries, const char* key) {
        std::vector<std::string> found;
        // An absent list gives no names instead of a failure, as the handler leaves out the key of
        // a list without entries.
        if (auto list = entries.array()) {
            for (const auto& entry : *list) found.push_back(entry[key].stringValue());
        }
        return found;
    }
};

TEST_F(CloudFilesLoopbackTest, AFileTravelsUpAndDownThroughItsFolders) {
    const std::string top = cloud->store().topCatalogID();
    const std::string albums = createFolder(top, "Albums");
    const std::string archive = createFolder(top, "Archive");
    // More than two chunks and less than three, so the upload needs a short last request.
    const Bytes contents = patterned(1'200'000);
    const std::string path = folder / "clip.mp4";
    ASSERT_TRUE(FileManager::defaultManager().writeAtomically(path, contents));

    // Upload: the task, then three chunks.
    const Reply task = createUploadTask(path, "clip.mp4", albums);
    ASSERT_EQ(task.status, 0);
    const std::string taskID = task.dict->get("uploadTaskID").stringValue();
    const Value entry = task.dict->get("TransferResultArray")[0];
    const std::string contentID = entry["contentID"].stringValue();
    // The server doesn't have these bytes yet and asks for them; the second task further down gets
    // 0 for the same contents.
    EXPECT_EQ(entry["IsNeedUpload"].intValue(), 1);
    EXPECT_EQ(sendChunks(path, "clip.mp4", taskID, task.dict->get("redirectionUrl").stringValue()),
              std::vector<int>(3, 0));
    const Reply state = post(Dict::make({{"account", number()},
                                         {"taskList", Array::make({Dict::make({{"taskID", taskID}})})}}),
                             5001);
    // The progress equals the file's full size once the three chunks are in.
    EXPECT_EQ(state.dict->get("TransferResultArray")[0]["UploadInfos"][0]["pgs"].stringValue(), "1200000");

    // Found in its folder and among the videos.
    const Reply listing = listFolder(albums);
    ASSERT_EQ(listing.status, 0);
    EXPECT_EQ(names(listing.dict->get("contentList"), "contentID"), std::vector<std::string>{contentID});
    EXPECT_EQ(listing.dict->get("contentList")[0]["contentSize"].stringValue(), "1200000");
    const Reply videos = post(Dict::make({{"userMSISDN", number()}, {"isSumnum", "1"}, {"contentType", 3},
                                          {"startNumber", 1}, {"endNumber", 20}}),
                              3003);
    EXPECT_EQ(names(videos.dict->get("contentList"), "contentName"), std::vector<std::string>{"clip.mp4"});

    // Renamed and moved.
    EXPECT_EQ(post(Dict::make({{"MSISDN", number()}, {"ContentID", contentID}, {"RequestContentUpd_Name", "holiday.mp4"}}),
                   3001)
                  .status,
              0);
    EXPECT_EQ(post(Dict::make({{"MSISDN", number()}, {"contentInfoList", Array::make({contentID})},
                               {"newCatalogID", archive}}),
                   2004)
                  .status,
              0);
    // The source folder is empty after the move, so its page has no contentList key at all.
    EXPECT_FALSE(listFolder(albums).dict->contains("contentList"));
    EXPECT_EQ(names(listFolder(archive).dict->get("contentList"), "contentName"),
              std::vector<std::string>{"holiday.mp4"});
    // The content is asked for by the ID from the upload, which has to survive both the rename and
    // the move. The key of its folder is spelled parentCatalogId in this reply, unlike the one in
    // a folder page.
    const Reply info = post(Dict::make({{"ContentID", contentID}}), 3000);
    EXPECT_EQ(info.dict->get("parentCatalogId").stringValue(), archive);

    // The same bytes again: nothing to send.
    const Reply again = createUploadTask(path, "copy.mp4", albums);
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(again.dict->get("TransferResultArray")[0]["IsNeedUpload"].intValue(), 0);
    EXPECT_EQ(names(listFolder(albums).dict->get("contentList"), "contentName"), std::vector<std::string>{"copy.mp4"});

    // Download, interrupted once and resumed.
    const Reply address = post(Dict::make({{"appName", "Apple Velora"}, {"MSISDN", number()}, {"contentID", contentID},
                                           {"operation", "0"}}),
                               5003);
    ASSERT_EQ(address.status, 0);
    const std::string savePath = folder / "saved.mp4";
    auto download = Dict::make({{"fileID", contentID}, {"savePath", savePath}, {"downUrl", address.dict->get("url")}});
    auto downloader = std::make_shared<TransferCollector>();
    FileManager& files = FileManager::defaultManager();
    // Set before the request so that the server stops partway. The wait below asks for 300,000
    // bytes, well under the 600,000 let through, so it can be met while the download is certainly
    // unfinished.
    cloud->holdDownloadsAfter(600'000);
    client.postFileDownRequestWithHandler(download, downloader);
    ASSERT_TRUE(pumpUntil([&] { return files.fileSize(savePath + "_temp").value_or(0) >= 300'000; }));
    // The pause ends the first request with -1. That completion is awaited before the server is
    // released, since the rest of the file could otherwise arrive before the pause takes effect.
    client.pauseDownLoad(contentID);
    ASSERT_TRUE(pumpUntil([&] { return downloader->completions.size() == 1; }));
    cloud->releaseDownloads();
    // Posted without a handler: the downloader is still registered from the first request and
    // receives this completion too, which is why it is unregistered only afterwards.
    client.postFileDownRequest(download);
    ASSERT_TRUE(pumpUntil([&] { return downloader->completions.size() == 2; }));
    client.unregisterFileHander(downloader, contentID);
    EXPECT_EQ(downloader->completions, (std::vector<int>{-1, 0}));
    const auto saved = files.contentsAtPath(savePath);
    ASSERT_TRUE(saved);
    // Compares the whole contents, so a resumed part that was repeated, left out or put in the
    // wrong place would show.
    EXPECT_EQ(Digest::sha256(*saved), Digest::sha256(contents));
    // One request for the start and one for the rest; the resume needed no further attempt.
    EXPECT_EQ(requestsTo(CloudService::kDownloadPrefix).size(), 2u);

    // Deleted as the application deletes.
    EXPECT_EQ(post(Dict::make({{"account", number()}, {"virCatalogID", "66285634895795151661"},
                               {"contentIDList", Array::make({contentID})}, {"opr", 2}}),
                   2009)
                  .status,
              0);
    // After the delete the folder's page has no list again, and asking for the content by its ID
    // gives an error instead of old data.
    EXPECT_FALSE(listFolder(archive).dict->contains("contentList"));
    EXPECT_EQ(post(Dict::make({{"ContentID", contentID}}), 3000).status, CloudStore::kNoSuchContent);
}

TEST_F(CloudFilesLoopbackTest, FoldersAreListedRenamedCopiedAndDeleted) {
    const std::string top = cloud->store().topCatalogID();
    // The "&" in the name has to pass through the XML of the request and of the reply, and is
    // compared in the tree below.
    const std::string parent = createFolder(top, "Work & Play");
    const std::string child = createFolder(parent, "Notes");
    EXPECT_EQ(post(Dict::make({{"MSISDN", number()}, {"catalogID", child}, {"catalogName", "Drafts"}}), 2006).status, 0);

    const Reply tree = post(Dict::make({{"ownerMSISDN", number()}}), 2000);
    ASSERT_EQ(tree.status, 0);
    EXPECT_EQ(tree.dict->get("catalogID").stringValue(), cloud->store().rootCatalogID());
    const Value topNode = tree.dict->get("childNodeList")[0];
    EXPECT_EQ(topNode["catalogID"].stringValue(), top);
    // Takes the last child, since the top folder may already hold others and the new one is
    // expected at the end.
    const Value made = topNode["childNodeList"][topNode["childNodeList"].array()->size() - 1];
    EXPECT_EQ(made["catalogName"].stringValue(), "Work & Play");
    // The child was made as Notes, so finding Drafts here shows that the rename reached the tree.
    EXPECT_EQ(made["childNodeList"][0]["catalogName"].stringValue(), "Drafts");

    const Reply copied = post(Dict::make({{"MSISDN", number()}, {"catalogInfoList", Array::make({parent})},
                                          {"newCatalogID", child}}),
                              2003);
    // The folder would be copied into its own child, which the server refuses with a code of its
    // own.
    EXPECT_EQ(copied.status, CloudStore::kCatalogLoop);
    const Reply copy = post(Dict::make({{"MSISDN", number()}, {"catalogInfoList", Array::make({child})},
                                        {"newCatalogID", top}}),
                            2003);
    ASSERT_EQ(copy.status, 0);
    // The copy gets an ID of its own, needed to delete it together with the parent in one request.
    const std::string copyID = copy.dict->get("newCatalogIDOrContentIDList")[0].stringValue();

    EXPECT_EQ(post(Dict::make({{"catalogIDs", Array::make({parent, copyID})}}), 2005).status, 0);
    EXPECT_EQ(listFolder(parent).status, CloudStore::kNoSuchListedCatalog);
    const Reply system = post(Dict::make({{"catalogIDs", Array::make({cloud->store().systemCatalogID(
                                                             "00019700101000000061")})}}),
                              2005);
    // A system folder can't be deleted, and the refusal brings a text along with its code.
    EXPECT_EQ(system.status, CloudStore::kSystemCatalog);
    EXPECT_FALSE(system.dict->get("desc").stringValue().empty());
}

TEST_F(CloudFilesLoopbackTest, PicturesHaveThumbnailsAndShareLinksServeTheirBytes) {
    const std::string photos = cloud->store().systemCatalogID("00019700101000000061");
    // The contents needn't be a picture: the thumbnail is expected to return exactly these bytes,
    // so the test checks the address and not any scaling.
    const std::string text = "not really a jpeg";
    const std::string picture = cloud->store().addContent(photos, "a.jpg", Bytes(text.begin(), text.end())).value.contentID;
    // Gives the suffix search something to leave out; without it a search that ignored the suffix
    // would pass too.
    cloud->store().addContent(photos, "b.txt", Bytes{'b'});

    const Reply bySuffix = post(Dict::make({{"MSISDN", number()}, {"contentSuffix", "jpg"}, {"startNumber", 1},
                                            {"endNumber", 10}, {"catalogID", photos}}),
                                3004);
    EXPECT_EQ(names(bySuffix.dict->get("contentList"), "contentID"), std::vector<std::string>{picture});
    const Reply thumbnails = post(Dict::make({{"MSISDN", number()}, {"contentid", Array::make({picture})},
                                              {"picSize", Array::make({"120"})}}),
                                  3002);
    ASSERT_EQ(thumbnails.status, 0);
    const std::string thumbnailUrl = thumbnails.dict->get("array")[0]["url"][0].stringValue();
    httplib::Client web(server.baseUrl());
    // Fetched with a plain HTTP client, which takes a path, so the server's base address is cut
    // from the front of the link. The link has to begin with that address for this to work.
    auto fetched = web.Get(thumbnailUrl.substr(server.baseUrl().size()));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->body, text);

    const Reply links = post(Dict::make({{"MSISDN", number()}, {"RequestContentIdArray", Array::make({picture})},
                                         {"RequestPubType", "1"}}),
                             3005);
    ASSERT_EQ(links.status, 0);
    const Value link = links.dict->get("RequestContentIdArray")[0];
    // The reply repeats the content's ID, which ties the link to the file it was asked for.
    EXPECT_EQ(link["ResponseContentObjId"].stringValue(), picture);
    auto shared = web.Get(link["ResponseContentLinkUrl"].stringValue().substr(server.baseUrl().size()));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->body, text);
    // Without the content list and the link type the call itself returns -1, so no reply has to be
    // awaited.
    EXPECT_EQ(client.postRequest(Dict::make({{"MSISDN", number()}}), 3005), -1);
}

TEST_F(CloudFilesLoopbackTest, RequestsNotSignedByTheAccountAreRefused) {
    // The token lies in the shared Config and is read for the next request. The folder asked for
    // exists, so the refusal comes from the token and not from the folder.
    Config::getInstance().setStrAasToken("stale");
    const Reply reply = listFolder(cloud->store().topCatalogID());
    EXPECT_EQ(reply.status, CloudService::kNotSignedIn);
}

}  // namespace
