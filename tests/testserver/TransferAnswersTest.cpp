/*
 * Sends XML requests about uploads, downloads and offline tasks to a loopback cloud and checks the
 * answers, partly against the cloud's store. IDs taken from one answer feed the next request, so
 * the steps within a test depend on their order: a task is created, given chunks, asked for its
 * progress and then deleted. Chunks are written directly to the store, which sets up a half-done
 * or finished upload without a transfer.
 */
#include "testserver/TransferAnswers.h"

#include <gtest/gtest.h>

#include "support/loopback/LoopbackCloudFixture.h"

using namespace velora::testserver;
using namespace velora::testsupport;

namespace {

using TransferAnswersTest = LoopbackCloudFixture;

// The file's upper-case MD5 is the digest.
std::string uploadInfo(const std::string& name, std::size_t size, const std::string& digest) {
    return "<uploadContentInfo><contentName>" + name + "</contentName><contentSize>" + std::to_string(size) +
           "</contentSize><contentDesc></contentDesc><contentTAGList></contentTAGList><comlexFlag></comlexFlag>"
           "<comlexCID></comlexCID><resCID length=\"0\"></resCID><digest>" + digest + "</digest></uploadContentInfo>";
}

TEST_F(TransferAnswersTest, UploadTaskAnswersAddressAndWhichFilesMustBeSent) {
    const std::string a = folder("a");
    // The same 11 bytes are offered below as again.jpg, so the match has to come from the content
    // and not from the name.
    const std::string known = file("known.jpg", "known bytes", a);
    auto reply = ask("<pcUploadFileRequest><ownerMSISDN>1</ownerMSISDN><fileCount>2</fileCount><totalSize>20"
                     "</totalSize><uploadContentList length=\"2\">" + uploadInfo("again.jpg", 11, "4958622F28750119E70868B23024D327") +
                     uploadInfo("new.txt", 3, "22AF645D1859CB5CA6DA0C484F1F37EA") + "</uploadContentList><newCatalogName></newCatalogName>"
                     "<parentCatalogID>" + a + "</parentCatalogID></pcUploadFileRequest>");
    auto result = reply.child("uploadResult");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text("redirectionUrl"), "http://cloud/salvoriaApp/uploadChunk");
    auto files = result->child("newContentIDList")->children("newContent");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].text("isNeedUpload"), "0");
    EXPECT_EQ(files[1].text("isNeedUpload"), "1");
    // For the known file the answer's ID leads to content with the same digest. The ID for the new
    // file names nothing in the store yet, because none of its bytes have arrived.
    EXPECT_EQ(store().content(files[0].text("contentID"))->digest, store().content(known)->digest);
    EXPECT_FALSE(store().content(files[1].text("contentID")));

    const std::string taskID = result->text("uploadTaskID");
    // Two of the three declared bytes, so the task stays unfinished and its progress must read 2.
    store().storeChunk(taskID, "new.txt", 0, Bytes{'n', 'e'});
    // The second task ID is unknown to the store. It is left out of the answer and does not make
    // the whole request fail, so two tasks asked for give one.
    auto state = ask("<syncUploadTaskInfo><account>1</account><taskList length=\"2\"><LiteTaskInfo><taskID>" + taskID +
                     "</taskID><contentID></contentID></LiteTaskInfo><LiteTaskInfo><taskID>gone</taskID></LiteTaskInfo>"
                     "</taskList></syncUploadTaskInfo>");
    auto tasks = state.child("array")->children("uploadTaskInfo");
    ASSERT_EQ(tasks.size(), 1u);
    auto infos = tasks[0].child("fileUploadInfos")->children("fileUploadInfo");
    // Both files are listed in the order of the request, including the one that needs no upload,
    // which puts new.txt at index 1.
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1].text("fName"), "new.txt");
    EXPECT_EQ(infos[1].text("pgs"), "2");

    const std::string deletion = "<delUploadTask><account>1</account><taskID>" + taskID + "</taskID></delUploadTask>";
    EXPECT_EQ(resultCode(ask(deletion)), "0");
    // The same request again finds no task, which shows that the first one really removed it.
    EXPECT_EQ(resultCode(ask(deletion)), "9301");
}

TEST_F(TransferAnswersTest, UploadIntoANewFolderCreatesIt) {
    // The empty parent ID stands for the top catalog. The folder is made by this request itself,
    // before any bytes are sent.
    auto reply = ask("<pcUploadFileRequest><uploadContentList length=\"1\">" + uploadInfo("x.txt", 1, "9DD4E461268C8034F5C8564E155C67A6") +
                     "</uploadContentList><newCatalogName>made</newCatalogName><parentCatalogID></parentCatalogID>"
                     "</pcUploadFileRequest>");
    const std::string taskID = reply.child("uploadResult")->text("uploadTaskID");
    // The new folder is found through the task, which also proves that the upload is aimed at it
    // and not at its parent.
    auto target = store().catalog(store().uploadTask(taskID)->catalogID);
    EXPECT_EQ(target->catalogName, "made");
    EXPECT_EQ(target->parentCatalogID, store().topCatalogID());
}

TEST_F(TransferAnswersTest, DownloadAddressOrAFailureWithItsDescriptionAsAttribute) {
    const std::string f = file("f.txt", "f", folder("a"));
    auto reply = ask("<downloadRequest><appName>Apple Velora</appName><contentID>" + f +
                     "</contentID><ownerMSISDN>138</ownerMSISDN></downloadRequest>");
    // The content ID appears twice, in the path and in the query, and the owner's number is
    // carried over from the request.
    EXPECT_EQ(reply.text("String"), "http://cloud/salvoriaApp/download/" + f + "?contentID=" + f + "&ownerMSISDN=138");
    auto missing = ask("<downloadRequest><contentID>none</contentID></downloadRequest>");
    EXPECT_EQ(resultCode(missing), "9211");
    // Without this check, two missing descriptions would compare as equal on the next line.
    EXPECT_FALSE(missing.attribute("desc").empty());
    EXPECT_EQ(missing.attribute("desc"), missing.text("desc"));
}

TEST_F(TransferAnswersTest, OfflineTasksAreAddedListedAndUpdated) {
    EXPECT_EQ(resultCode(ask("<addOffLineTask><MSISDN>1</MSISDN><url>http://x/a.mp4</url></addOffLineTask>")), "0");
    EXPECT_EQ(resultCode(ask("<addOffLineTask><MSISDN>1</MSISDN><url>http://x/b.mp4</url></addOffLineTask>")), "0");
    // An empty address is refused, and the list below shows that no task was added for it.
    EXPECT_EQ(resultCode(ask("<addOffLineTask><url></url></addOffLineTask>")), "9001");
    // Positions count from 1 and the end may lie past the last task: 2 to 5 of two tasks gives
    // only the second. A status of -1 lists tasks without choosing by state.
    auto listed = ask("<getOffLine><status>-1</status><startNumber>2</startNumber><endNumber>5</endNumber></getOffLine>");
    auto tasks = listed.child("array")->children("offLine");
    ASSERT_EQ(tasks.size(), 1u);
    // The name is taken from the last part of the address, as the request gave none.
    EXPECT_EQ(tasks[0].text("ctnName"), "b.mp4");
    EXPECT_EQ(tasks[0].children("catalogID").size(), 1u);

    const std::string id = tasks[0].text("contentID");
    // The priority belongs to the single task in the array, while the state stands beside the
    // array and applies to what it lists.
    EXPECT_EQ(resultCode(ask("<updateOffLineTask><array length=\"1\"><offline><contentID>" + id +
                             "</contentID><priority>9</priority></offline></array><state>3</state>"
                             "</updateOffLineTask>")),
              "0");
    auto stateThree = ask("<getOffLine><status>3</status><startNumber>1</startNumber><endNumber>5</endNumber>"
                          "</getOffLine>").child("array")->children("offLine");
    // Only the updated task is found; a.mp4 was not in the array and keeps its earlier state.
    ASSERT_EQ(stateThree.size(), 1u);
    EXPECT_EQ(stateThree[0].text("priority"), "9");
}

}  // namespace

namespace {

TEST_F(TransferAnswersTest, ACompletedTaskAnswersItsWholeSizeAsHeld) {
    auto created = store().createUploadTask(store().topCatalogID(), std::nullopt, {{"done.txt", 4, "", "", {}}});
    const std::string taskID = created.value.taskID;
    // All four declared bytes arrive in one chunk, which completes the file. The task must still
    // be there to answer for it, with the full size as its progress.
    store().storeChunk(taskID, "done.txt", 0, Bytes{'d', 'o', 'n', 'e'});
    auto state = ask("<syncUploadTaskInfo><account>1</account><taskList length=\"1\"><LiteTaskInfo><taskID>" + taskID +
                     "</taskID></LiteTaskInfo></taskList></syncUploadTaskInfo>");
    auto infos = state.child("array")->children("uploadTaskInfo")[0].child("fileUploadInfos")->children("fileUploadInfo");
    EXPECT_EQ(infos[0].text("pgs"), "4");
    // The finished file must be in the store exactly once.
    EXPECT_EQ(store().contentsNamed("done.txt").size(), 1u);
}

}  // namespace
