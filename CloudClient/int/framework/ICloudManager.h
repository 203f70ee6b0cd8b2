#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CloudClient/int/framework/ChunkReadAhead.h"
#include "CloudClient/int/framework/FileParam.h"
#include "CloudClient/int/framework/HandleParam.h"
#include "CloudClient/int/framework/HttpProtocol.h"
#include "CloudClient/int/framework/HttpTransferProtocol.h"
#include "CloudClient/int/framework/InternalManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Value.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The dispatcher: it keeps the reply-handler and file-transfer registrations,
// routes each post through the chain of service handlers to the HTTP request
// manager, and fans every reply, completion and progress out to the handlers
// registered for it. Created on first use and kept for the process; it then
// makes itself the HTTP request manager's receiver of replies and transfers.
//
// Registrations may change from any thread and from inside a callback. A
// fan-out works on the registrations present when it starts and passes over
// any withdrawn before its turn; registrations added meanwhile wait for the
// next event. No lock is held while a handler runs. Replies and completions
// come on the main thread, progress on the transport's network thread.
//
// A reply whose type may be parsed off the main thread (a folder page) is
// written to a file as it arrives, and read from there on the reply reader
// while the main loop runs on; the others are
// parsed on arrival, as before. Replies reach their handlers in the order
// they arrived, so one that arrives while a page is read waits for it. A
// reply is fanned out to the registrations present when its turn comes: a
// handler that unregistered meanwhile does not receive it.
class ICloudManager : public HttpProtocol,
                      public HttpTransferProtocol,
                      public std::enable_shared_from_this<ICloudManager> {
public:
    static constexpr const char* kResponseLog = "ICloudMangager: status = %d, type = %d, response:\n%@\n\n";
    static constexpr const char* kNoDataLog = "ICloudMangager: there is no data from server.";
    static constexpr const char* kUploadInfoTrace = "#UploadTrack# UploadFileInfo: %@";

    static ICloudManager& getInstance();

    void start();
    // Every service handler, chained in the order that decides which one
    // wins a type: the chain start() uses. The caller owns it.
    static std::unique_ptr<InternalManager> createAllHandlers();
    void stop() {}

    // 0 when the request went out; -1 when no service handler built one; the
    // accepting handler's code when its parameter check refused it.
    int postRequest(const DictRef& dict, int type);
    int postRequestWithHandler(const DictRef& dict, int type, const std::shared_ptr<ICloudProtocolUI>& handler);
    // At most one registration per handler and type.
    void registerResponseHandler(const std::shared_ptr<ICloudProtocolUI>& handler, int type);
    void unregisterResponseHander(const std::shared_ptr<ICloudProtocolUI>& handler, int type);

    void httpMangagerResponse(OptionalText response, int type, int status) override;
    // The reply is read on the reply reader, and its file removed there.
    void httpMangagerSpooledResponse(std::shared_ptr<SpooledReply> response, int type, int status) override;

    // File transfers, by transfer id (the file id of a download, the
    // upload-task id of an upload).
    void registerFileDownHandler(const std::shared_ptr<ITransferProtocol>& handler, const std::string& fileID);
    void registerFileUpLoadHandler(const std::shared_ptr<ITransferProtocol>& handler, const std::string& upTaskID);
    void unregisterFileHander(const std::string& transferID, const std::shared_ptr<ITransferProtocol>& handler);
    // Sent only for a registered file id; otherwise dropped.
    void postFileDownRequest(const DictRef& dict);
    void postFileDownRequestWithHandler(const DictRef& dict, const std::shared_ptr<ITransferProtocol>& handler);
    // Sent only for a registered upload-task id; otherwise dropped. The
    // chunk is read on a thread of its own, straight into the body that is
    // sent, and the chunk that follows it is read ahead there, to be sent
    // from the posting thread when it is asked for. A chunk whose file cannot
    // be read fails at once (-1 on the main thread).
    void postFileUpLoadRequest(const DictRef& dict);
    void postFileUpLoadRequestWithHandler(const DictRef& dict, const std::shared_ptr<ITransferProtocol>& handler);
    void pauseDownLoad(const std::string& fileID);
    // Waits for the chunks posted before it to be read, so that it finds them.
    void pauseUpLoad(const std::string& upTaskID);

    void httpFileReponse(const std::string& transferID, int status) override;
    void httpFileProgress(const std::string& transferID, float progress) override;

    // Chunks: positions count from 1 (0 also means the first byte); the chunk
    // runs through endPos.
    static std::int64_t getFileSize(const std::string& path);
    // Nothing when the file cannot be read; fewer bytes at the end of the file.
    static std::optional<Bytes> createUpData(const std::string& path, std::int64_t beginPos, std::int64_t endPos);
    static DictRef createUpLoadHeader(const std::string& contentName, const std::string& path,
                                      const std::string& taskID, std::int64_t beginPos, std::int64_t endPos);

private:
    // A reply that has arrived, parsed or still being read.
    struct ArrivedReply {
        int type;
        DictRef dict = std::make_shared<Dict>();
        int status = -1;
        bool parsed = false;
    };

    ICloudManager() = default;

    std::vector<std::shared_ptr<HandleParam>> arrayResponseHandler_;
    std::vector<std::shared_ptr<FileParam>> arrayFileHandler_;
    std::unique_ptr<InternalManager> internalManager_;
    std::mutex lock_;
    std::mutex lockFile_;
    // Serial: chunks go out in the order they were posted.
    DispatchQueueRef chunkReader_ = DispatchQueue::makeSerial("velora.upload-chunk-reader");
    ChunkReadAhead readAhead_;
    // Chunks handed to the reader and not yet sent.
    std::atomic<int> chunksWaiting_{0};
    // Serial: pages are read in the order they arrived.
    DispatchQueueRef replyReader_ = DispatchQueue::makeSerial("velora.reply-reader");
    // Main thread only.
    std::deque<std::shared_ptr<ArrivedReply>> arrivedReplies_;
    bool deliveringReplies_ = false;

    std::vector<std::shared_ptr<HandleParam>> responseHandlersSnapshot();
    int parseReply(const OptionalText& response, int type, const DictRef& dict);
    void readOffMainThread(const std::shared_ptr<ArrivedReply>& reply, OptionalText response);
    void readOffMainThread(const std::shared_ptr<ArrivedReply>& reply, std::shared_ptr<SpooledReply> response);
    // Hands the reply on with `status` when it is already known.
    void deliverAtOnce(const std::shared_ptr<ArrivedReply>& reply, int status);
    void deliverParsedReplies();
    void fanOut(const ArrivedReply& reply);
    std::vector<std::shared_ptr<FileParam>> fileHandlersSnapshot();
    std::shared_ptr<FileParam> firstFileParam(const std::function<bool(const FileParam&)>& match);
    void registerFileParam(std::shared_ptr<FileParam> param,
                           const std::function<bool(const FileParam&)>& isSameRegistration);
    void sendChunk(const std::string& upTaskID, const std::string& upUrl, std::optional<Bytes> bytes,
                   const DictRef& header);
    void readNextChunkAhead(const std::string& filePath, std::uint64_t offset, std::size_t length);
    void failChunkLater(const std::string& upTaskID);
};

}  // namespace velora::cloud
