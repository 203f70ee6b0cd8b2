#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <httplib.h>

#include "testserver/CloudAccount.h"
#include "testserver/DocumentTypes.h"
#include "testserver/ListReplySwitches.h"
#include "testserver/RootReplyHold.h"
#include "testserver/LoopbackCloud.h"
#include "testserver/MessageAnswers.h"
#include "testserver/MessageStore.h"
#include "testserver/TestServer.h"
#include "testserver/ThumbnailMaker.h"
#include "testserver/TransferFaults.h"
#include "testserver/XmlRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The cloud server's interfaces on a test server: the XML requests POSTed
// under "/salvoriaApp/devapp/" and "/salvoriaApp/extIntf/", routed by the
// request's root element and answered from the account and its cloud disk
// (folders, files, transfers and message records, which answer only requests
// signed with the account's credentials); the MMS bodies of message records
// served by address; the upload-chunk address, which checks each
// chunk's headers against its bytes and stores them in the disk's upload
// task; ranged downloads of the disk's files, which a test can hold after a
// number of bytes to interrupt one halfway; thumbnails and share links.
// The transfer requests, chunks and downloads obey transferFaults(); the
// content lists obey listReplies(), the replies of any one request
// replyHold(); documents download typed by suffix, or as
// bare bytes when documentTypes() says so.
class CloudService {
public:
    // The Content-Type of a download, by the file name's suffix.
    static std::string typeBySuffix(const std::string& name);
    static constexpr const char* kDevAppPrefix = "/salvoriaApp/devapp/";
    static constexpr const char* kExtIntfPrefix = "/salvoriaApp/extIntf/";
    static constexpr const char* kUploadPath = CloudAddresses::kUploadPath;
    static constexpr const char* kDownloadPrefix = CloudAddresses::kDownloadPrefix;
    // Answers 302 to the download of the same id.
    static constexpr const char* kRedirectPrefix = "/salvoriaApp/redirect/";
    // The result code of a request whose root element the service does not know.
    static constexpr int kUnknownRequestCode = 9000;
    static constexpr int kNotSignedIn = 1042;
    static constexpr int kNoSuchUser = 9100;
    static constexpr int kBadChunk = 9200;
    static constexpr int kServerBusy = 200000503;

    explicit CloudService(TestServer& server);
    ~CloudService();
    CloudService(const CloudService&) = delete;
    CloudService& operator=(const CloudService&) = delete;

    CloudAccount& account() { return account_; }
    CloudStore& store() { return cloud_.store(); }
    // The account's message records (seeded), and the switches of their replies.
    MessageStore& messages() { return messages_; }
    MessageAnswers& messageAnswers() { return messageAnswers_; }
    TransferFaults& transferFaults() { return faults_; }
    // The error status and hold of the content list replies.
    ListReplySwitches& listReplies() { return listReplies_; }
    // Replies to the requests of one root element held until released.
    RootReplyHold& replyHold() { return replyHold_; }
    // The types downloads of documents carry.
    DocumentTypes& documentTypes() { return documentTypes_; }
    std::string uploadUrl() const;
    std::string downloadUrl(const std::string& fileID) const;

    // Downloads stop sending once `bytes` of a file have gone out in all,
    // until release(); a client that gives up closes the connection.
    void holdDownloadsAfter(std::int64_t bytes);
    void releaseDownloads();
    // Requests with this root element ("getDiskInfo") are answered with the
    // busy code; an empty one switches it off.
    void setBusyRequest(std::optional<std::string> rootName);
    // The next `count` requests, whatever they ask, are answered with the busy code.
    void setBusyNext(int count);
    // Every picture's thumbnail, of any size, is the picture itself, as from
    // a service that makes none. Set before the service starts.
    void setUnreducedThumbnails(bool unreduced) { unreducedThumbnails_ = unreduced; }

private:
    using RequestHandler = std::function<std::string(const XmlRequest& request, httplib::Response& response)>;

    TestServer& server_;
    CloudAccount account_;
    LoopbackCloud cloud_;
    MessageStore messages_;
    MessageAnswers messageAnswers_;
    TransferFaults faults_;
    ListReplySwitches listReplies_;
    DocumentTypes documentTypes_;
    RootReplyHold replyHold_;
    std::map<std::string, RequestHandler> handlers_;
    ThumbnailMaker thumbnails_;
    bool unreducedThumbnails_ = false;
    std::mutex holdMutex_;
    std::condition_variable holdChanged_;
    std::optional<std::int64_t> holdAfter_;
    bool stopping_ = false;
    mutable std::mutex busyMutex_;
    std::optional<std::string> busyRequest_;
    int busyNext_ = 0;

    void answerXml(const httplib::Request& request, httplib::Response& response);
    void answerXml(const httplib::Request& request, const std::optional<XmlRequest>& parsed, const std::string& root,
                   httplib::Response& response);
    std::string diskInfo(const XmlRequest& request);
    void sendMmsBody(const httplib::Request& request, httplib::Response& response);
    void receiveChunk(const httplib::Request& request, httplib::Response& response);
    std::optional<std::string> chunkProblem(const httplib::Request& request,
                                            const std::optional<CloudStore::UploadFile>& file);
    void sendFile(const httplib::Request& request, httplib::Response& response);
    void sendThumbnail(const httplib::Request& request, httplib::Response& response);
    void sendShared(const httplib::Request& request, httplib::Response& response);
    void sendBytes(std::shared_ptr<const Bytes> data, httplib::Response& response,
                   const std::string& type, std::optional<TransferFaults::ArmedBreak> broken = std::nullopt,
                   int localPort = -1, int remotePort = -1);
    bool answerFault(const std::string& rootName, httplib::Response& response);
    // False when the connection is to close after the bytes kept.
    bool passChunkBreak(const std::string& taskID, const std::string& name, std::int64_t offset,
                        const std::string& body);
    // Shuts the request's connection down at once, so the client sees it
    // drop without a reply, or in the middle of one.
    static void dropConnection(int localPort, int remotePort);
    bool waitWhileHeld(std::int64_t sentEnd, const httplib::DataSink& sink);
    bool signedByAccount(const httplib::Request& request) const;
    bool isBusy(const std::string& rootName);
};

}  // namespace velora::testserver
