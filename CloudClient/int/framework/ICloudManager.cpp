/*
 * Connects posts, replies and file transfers with the handlers registered for them. A request
 * passes the parameter check and the XML builder of the service chain, then goes to HttpManager;
 * its reply comes back through one of two entry points, takes a place in a queue, is parsed on the
 * main thread or on the reply reader, and is fanned out when it reaches the front. Upload chunks
 * pass through a serial reader that also fetches the next chunk in advance. Each of the two
 * registration lists has its own lock, held only while the list is searched, changed or copied.
 */
#include "CloudClient/int/framework/ICloudManager.h"

#include <algorithm>

#include "CloudClient/int/business/Catalog.h"
#include "CloudClient/int/business/Content.h"
#include "CloudClient/int/business/Disk.h"
#include "CloudClient/int/business/FeedBack.h"
#include "CloudClient/int/business/IMessage.h"
#include "CloudClient/int/business/IOprLog.h"
#include "CloudClient/int/business/Login.h"
#include "CloudClient/int/business/RMCManager.h"
#include "CloudClient/int/business/SafeBoxMgr.h"
#include "CloudClient/int/business/Share.h"
#include "CloudClient/int/business/Transfer.h"
#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/LogMask.h"
#include "CloudClient/int/framework/HttpManager.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "CloudClient/int/framework/TransferFields.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

// Only space reserved in advance; the lists grow past it when more handlers register.
constexpr std::size_t kInitialHandlerCapacity = 10;

// Turns a position that counts from 1 into a file offset: 0 and 1 both give 0, and 101 gives 100.
std::int64_t chunkOffset(std::int64_t beginPos) {
    return beginPos == 0 ? 0 : beginPos - 1;
}

// The end is included, so 101 to 200 is 200 - 101 + 1 = 100 bytes. With a begin of 0 nothing is
// added, so 0 to 100 and 1 to 100 are the same 100 bytes. An end before the begin can give a
// negative number, which the code that reads the file raises to 0.
std::int64_t chunkLength(std::int64_t beginPos, std::int64_t endPos) {
    return endPos - beginPos + (beginPos == 0 ? 0 : 1);
}

std::string text(const DictRef& dict, const char* key) {
    return dict->get(key).stringValue();
}

}  // namespace

// The shared pointer is made before start() runs because start() calls shared_from_this(), which
// needs an owner. It lives on the heap and is never deleted, so the manager outlasts static
// destruction. The static initializer lets one thread build it while others wait.
ICloudManager& ICloudManager::getInstance() {
    static std::shared_ptr<ICloudManager>* instance = [] {
        auto* manager = new std::shared_ptr<ICloudManager>(new ICloudManager);
        (*manager)->start();
        return manager;
    }();
    return **instance;
}

void ICloudManager::start() {
    // The chain doubles as the mark of a finished start, so a second call neither replaces the
    // chain nor sets the receivers again.
    if (internalManager_) return;
    internalManager_ = createAllHandlers();
    arrayResponseHandler_.reserve(kInitialHandlerCapacity);
    arrayFileHandler_.reserve(kInitialHandlerCapacity);
    auto self = shared_from_this();
    HttpManager::getInstance().setReceivers(self, self);
}

std::unique_ptr<InternalManager> ICloudManager::createAllHandlers() {
    auto chain = std::make_unique<InternalManager>();
    chain->registerRequestHandler(std::make_shared<Login>());
    chain->registerRequestHandler(std::make_shared<Transfer>());
    chain->registerRequestHandler(std::make_shared<Disk>());
    chain->registerRequestHandler(std::make_shared<Content>());
    chain->registerRequestHandler(std::make_shared<Catalog>());
    chain->registerRequestHandler(std::make_shared<Share>());
    chain->registerRequestHandler(std::make_shared<IMessage>());
    chain->registerRequestHandler(std::make_shared<IOprLog>());
    chain->registerRequestHandler(std::make_shared<SafeBoxMgr>());
    chain->registerRequestHandler(std::make_shared<FeedBack>());
    chain->registerRequestHandler(std::make_shared<RMCManager>());
    return chain;
}

int ICloudManager::postRequest(const DictRef& dict, int type) {
    // The check comes before anything is built, and any code other than 0 ends the post here, with
    // nothing sent.
    const int check = internalManager_->parameterCheck(dict, type);
    if (check != 0) return check;
    auto param = internalManager_->createXmlRequest(dict, type);
    if (!param) return -1;
    // Settled before sending, because it decides how the reply comes back: as a file through
    // httpMangagerSpooledResponse, or as text through httpMangagerResponse.
    param->setSpoolsReply(internalManager_->parsesOffMainThread(type));
    HttpManager::getInstance().postHttpRequest(param);
    return 0;
}

int ICloudManager::postRequestWithHandler(const DictRef& dict, int type,
                                          const std::shared_ptr<ICloudProtocolUI>& handler) {
    // Registering first means that even a very quick reply finds its handler. The registration
    // stays when the post is then refused.
    registerResponseHandler(handler, type);
    return postRequest(dict, type);
}

void ICloudManager::registerResponseHandler(const std::shared_ptr<ICloudProtocolUI>& handler, int type) {
    // The search and the insertion share one hold of the lock; otherwise two threads could both
    // find the pair absent and both add it.
    std::lock_guard guard(lock_);
    const bool present = std::any_of(arrayResponseHandler_.begin(), arrayResponseHandler_.end(),
                                     [&](const auto& param) { return param->isFor(handler, type); });
    if (!present) arrayResponseHandler_.push_back(std::make_shared<HandleParam>(handler, type));
}

void ICloudManager::unregisterResponseHander(const std::shared_ptr<ICloudProtocolUI>& handler, int type) {
    std::lock_guard guard(lock_);
    std::erase_if(arrayResponseHandler_, [&](const auto& param) {
        if (!param->isFor(handler, type)) return false;
        // A fan-out in progress works on a copy of the list, but the copy points to the same
        // HandleParam objects. The mark therefore reaches it, where erasing from the list alone
        // would not.
        param->markRemoved();
        return true;
    });
}

// Copies the pointers under the lock so that the caller can run handlers without it. A handler may
// then register or unregister from its callback, which would otherwise lock the same non-recursive
// mutex twice.
std::vector<std::shared_ptr<HandleParam>> ICloudManager::responseHandlersSnapshot() {
    std::lock_guard guard(lock_);
    return arrayResponseHandler_;
}

void ICloudManager::httpMangagerResponse(OptionalText response, int type, int status) {
    ZZLOG_INFO(kResponseLog, status, type, LogMask::body(response));
    auto reply = std::make_shared<ArrivedReply>(ArrivedReply{type});
    // The place in the queue is taken before any parsing, which is what keeps delivery in order of
    // arrival however long each reply takes to read.
    arrivedReplies_.push_back(reply);
    if (status == ICloudProtocolUI::kReplyTooLarge) {
        // Whatever text came with an oversized reply is not parsed; handlers get the empty
        // dictionary and this status.
        deliverAtOnce(reply, status);
    } else if (response && !response->empty() && internalManager_->parsesOffMainThread(type)) {
        readOffMainThread(reply, std::move(response));
    } else {
        // Parsing fills reply->dict and ends before deliverAtOnce marks the reply as parsed. An
        // empty reply also comes this way and gets -1 from parseReply. The transport status is not
        // passed on here: handlers receive the parser's result.
        deliverAtOnce(reply, parseReply(response, type, reply->dict));
    }
}

// The counterpart of httpMangagerResponse for replies kept in a file. Both put their entries in
// the same queue, so text and file replies keep one common order.
void ICloudManager::httpMangagerSpooledResponse(std::shared_ptr<SpooledReply> response, int type, int status) {
    ZZLOG_INFO(kResponseLog, status, type, response->description());
    auto reply = std::make_shared<ArrivedReply>(ArrivedReply{type});
    arrivedReplies_.push_back(reply);
    if (status == ICloudProtocolUI::kReplyTooLarge) {
        deliverAtOnce(reply, status);
    } else if (response->size() == 0) {
        ZZLOG_ERROR(kNoDataLog);
        deliverAtOnce(reply, -1);
    } else {
        readOffMainThread(reply, std::move(response));
    }
}

// Main thread only, since it touches the queue. Marking a reply as parsed does not mean it goes
// out now: it still waits for those ahead of it.
void ICloudManager::deliverAtOnce(const std::shared_ptr<ArrivedReply>& reply, int status) {
    reply->status = status;
    reply->parsed = true;
    deliverParsedReplies();
}

int ICloudManager::parseReply(const OptionalText& response, int type, const DictRef& dict) {
    if (response && !response->empty()) return internalManager_->parseXml(response, type, dict);
    ZZLOG_ERROR(kNoDataLog);
    return -1;
}

void ICloudManager::readOffMainThread(const std::shared_ptr<ArrivedReply>& reply, OptionalText response) {
    auto self = shared_from_this();
    // The reader thread writes only the dictionary. Status and the parsed flag are set in the
    // block posted to the main thread, and the main thread does not use the dictionary until that
    // flag is set, so the reply needs no lock.
    replyReader_->async([self, reply, response = std::move(response)] {
        const int status = self->parseReply(response, reply->type, reply->dict);
        RunLoop::main().post([self, reply, status] { self->deliverAtOnce(reply, status); });
    });
}

void ICloudManager::readOffMainThread(const std::shared_ptr<ArrivedReply>& reply,
                                      std::shared_ptr<SpooledReply> response) {
    auto self = shared_from_this();
    // The lambda is mutable so that it can reset its captured pointer.
    replyReader_->async([self, reply, response = std::move(response)]() mutable {
        const int status = self->internalManager_->parseSpooledXml(*response, reply->type, reply->dict);
        // Gives up the file here, on the reader, once it is parsed, instead of holding it until
        // the block itself is destroyed.
        response.reset();
        RunLoop::main().post([self, reply, status] { self->deliverAtOnce(reply, status); });
    });
}

// A handler that leads to another reply being handed in from its callback
// finds this loop running: the reply waits its turn here.
void ICloudManager::deliverParsedReplies() {
    if (deliveringReplies_) return;
    deliveringReplies_ = true;
    // Stops at the first reply still being read. With a page A in the reader and a later reply B
    // already parsed, the queue is A, B and nothing goes out; when A is done, this loop delivers A
    // and then B.
    while (!arrivedReplies_.empty() && arrivedReplies_.front()->parsed) {
        const auto reply = arrivedReplies_.front();
        // Removed before the handlers run; the local pointer keeps the reply alive through the
        // fan-out.
        arrivedReplies_.pop_front();
        fanOut(*reply);
    }
    deliveringReplies_ = false;
}

void ICloudManager::fanOut(const ArrivedReply& reply) {
    for (const auto& param : responseHandlersSnapshot()) {
        // The removed mark is tested just before each call, so a handler withdrawn by an earlier
        // one in this same loop is passed over.
        if (param->type() != reply.type || param->removed()) continue;
        // Locking the weak pointer keeps the handler alive for the length of the call. All
        // handlers of the type receive the same dictionary, not copies, so a change made by one is
        // seen by the next.
        if (auto handler = param->handler().lock()) handler->handleResponse(reply.dict, reply.type, reply.status);
    }
}

// The comparison comes from the caller, because downloads are told apart by file id and uploads by
// upload-task id. It runs while lockFile_ is held, so it must not call anything that takes that
// lock.
void ICloudManager::registerFileParam(std::shared_ptr<FileParam> param,
                                      const std::function<bool(const FileParam&)>& isSameRegistration) {
    std::lock_guard guard(lockFile_);
    // A handler that went without unregistering must not shadow a new one for the same transfer.
    std::erase_if(arrayFileHandler_, [](const auto& existing) { return existing->handler().expired(); });
    const bool present = std::any_of(arrayFileHandler_.begin(), arrayFileHandler_.end(),
                                     [&](const auto& existing) { return isSameRegistration(*existing); });
    if (!present) arrayFileHandler_.push_back(std::move(param));
}

void ICloudManager::registerFileDownHandler(const std::shared_ptr<ITransferProtocol>& handler,
                                            const std::string& fileID) {
    registerFileParam(FileParam::download(handler, fileID), [&](const FileParam& existing) {
        return existing.hasHandler(handler) && existing.strFileID() == fileID;
    });
}

void ICloudManager::registerFileUpLoadHandler(const std::shared_ptr<ITransferProtocol>& handler,
                                              const std::string& upTaskID) {
    registerFileParam(FileParam::upload(handler, upTaskID), [&](const FileParam& existing) {
        return existing.hasHandler(handler) && existing.upTaskID() == upTaskID;
    });
}

void ICloudManager::unregisterFileHander(const std::string& transferID,
                                         const std::shared_ptr<ITransferProtocol>& handler) {
    std::lock_guard guard(lockFile_);
    std::erase_if(arrayFileHandler_, [&](const auto& param) {
        if (!param->hasHandler(handler) || !param->matches(transferID)) return false;
        // As with reply handlers, the mark stops a completion fan-out that already holds a copy of
        // the list.
        param->markRemoved();
        return true;
    });
}

std::vector<std::shared_ptr<FileParam>> ICloudManager::fileHandlersSnapshot() {
    std::lock_guard guard(lockFile_);
    return arrayFileHandler_;
}

// Returns the earliest matching registration, or null. The shared pointer stays valid after the
// lock is released, even if the registration is removed meanwhile.
std::shared_ptr<FileParam> ICloudManager::firstFileParam(const std::function<bool(const FileParam&)>& match) {
    std::lock_guard guard(lockFile_);
    auto found = std::find_if(arrayFileHandler_.begin(), arrayFileHandler_.end(),
                              [&](const auto& param) { return match(*param); });
    return found == arrayFileHandler_.end() ? nullptr : *found;
}

void ICloudManager::postFileDownRequest(const DictRef& dict) {
    const std::string fileID = text(dict, TransferFields::kFileID);
    auto param = firstFileParam([&](const FileParam& candidate) { return candidate.strFileID() == fileID; });
    if (!param) return;
    // With several handlers on one file id, only the first registration records the path and
    // address; the download itself is requested once.
    param->recordDownload(text(dict, TransferFields::kSavePath), text(dict, TransferFields::kDownUrl));
    HttpManager::getInstance().addHttpDownFileRequest(dict);
}

void ICloudManager::postFileDownRequestWithHandler(const DictRef& dict,
                                                   const std::shared_ptr<ITransferProtocol>& handler) {
    // The registration must exist before the post, which drops a transfer whose id has none.
    registerFileDownHandler(handler, text(dict, TransferFields::kFileID));
    postFileDownRequest(dict);
}

// Sends one chunk and prepares the next. For positions 101 to 200 the offset is 100 and the length
// 100; the chunk goes out from memory if it was read ahead, or else through the reader, and bytes
// from offset 200 are then requested in advance. That is just where a following chunk that begins
// at position 201 starts.
void ICloudManager::postFileUpLoadRequest(const DictRef& dict) {
    ClientLog::trace(format(kUploadInfoTrace, LogMask::value(dict)));
    const std::string upTaskID = text(dict, TransferFields::kUpTaskID);
    auto param = firstFileParam([&](const FileParam& candidate) { return candidate.upTaskID() == upTaskID; });
    if (!param) return;
    const std::string filePath = text(dict, TransferFields::kFilePath);
    const std::string upUrl = text(dict, TransferFields::kUpUrl);
    const std::int64_t beginPos = dict->get(TransferFields::kBeginPos).longLongValue();
    const std::int64_t endPos = dict->get(TransferFields::kEndPos).longLongValue();
    param->recordUpload(filePath, upUrl);
    auto header = createUpLoadHeader(text(dict, TransferFields::kContentName), filePath, upTaskID, beginPos, endPos);
    const std::uint64_t offset = static_cast<std::uint64_t>(chunkOffset(beginPos));
    // Raised to at least 0 before the cast, since a negative length would turn into a huge
    // unsigned one.
    const std::size_t length = static_cast<std::size_t>(std::max<std::int64_t>(chunkLength(beginPos, endPos), 0));
    // A chunk read ahead goes out at once, unless earlier chunks still wait their turn.
    std::optional<Bytes> ready = chunksWaiting_ == 0 ? readAhead_.take(filePath, offset, length) : std::nullopt;
    if (ready) {
        sendChunk(upTaskID, upUrl, std::move(ready), header);
    } else {
        // Reading half a megabyte on the main thread held up the run loop between chunks.
        ++chunksWaiting_;
        auto self = shared_from_this();
        chunkReader_->async([self, upTaskID, upUrl, filePath, beginPos, endPos, offset, length, header] {
            // Asked again on the reader, because a read-ahead queued before this block has
            // finished by now even if it had not when the chunk was posted. Only when that gives
            // nothing is the file read here.
            std::optional<Bytes> bytes = self->readAhead_.take(filePath, offset, length);
            if (!bytes) bytes = createUpData(filePath, beginPos, endPos);
            self->sendChunk(upTaskID, upUrl, std::move(bytes), header);
            // Lowered only after the chunk is handed over. Doing it earlier would let the posting
            // thread see 0 and send a later chunk ahead of this one.
            --self->chunksWaiting_;
        });
    }
    // Queued after this chunk's own read, if there is one, so it never delays the chunk being
    // sent.
    readNextChunkAhead(filePath, offset + length, length);
}

// The upload queue's next chunk is the same length again, right after this one.
void ICloudManager::readNextChunkAhead(const std::string& filePath, std::uint64_t offset, std::size_t length) {
    // Nothing follows the last chunk. A file whose size cannot be read counts as 0 bytes, so it
    // ends here too.
    if (length == 0 || offset >= static_cast<std::uint64_t>(getFileSize(filePath))) return;
    auto self = shared_from_this();
    chunkReader_->async([self, filePath, offset, length] { self->readAhead_.readAhead(filePath, offset, length); });
}

// Runs on the posting thread for a chunk read ahead, and on the reader for the others. No bytes
// means that the file could not be read, and the transfer then ends as failed without reaching
// HttpManager.
void ICloudManager::sendChunk(const std::string& upTaskID, const std::string& upUrl, std::optional<Bytes> bytes,
                              const DictRef& header) {
    if (!bytes) {
        failChunkLater(upTaskID);
        return;
    }
    // The chunk is moved in: an initializer list could only copy it.
    auto transfer = Dict::make({{TransferFields::kUpTaskID, upTaskID}, {TransferFields::kUpUrl, upUrl}});
    transfer->set(TransferFields::kUpData, Value(std::move(*bytes)));
    HttpManager::getInstance().addHttpUpLoadFileRequest(transfer, header);
}

void ICloudManager::failChunkLater(const std::string& upTaskID) {
    auto self = shared_from_this();
    // Posted rather than called, because this may be running on the reader while completions
    // belong on the main thread. It takes the same path as a completion from the transport, so
    // handlers need no separate case.
    RunLoop::main().post([self, upTaskID] { self->httpFileReponse(upTaskID, -1); });
}

void ICloudManager::postFileUpLoadRequestWithHandler(const DictRef& dict,
                                                     const std::shared_ptr<ITransferProtocol>& handler) {
    registerFileUpLoadHandler(handler, text(dict, TransferFields::kUpTaskID));
    postFileUpLoadRequest(dict);
}

void ICloudManager::pauseDownLoad(const std::string& fileID) {
    HttpManager::getInstance().stopFileDownOrUp(fileID);
}

void ICloudManager::pauseUpLoad(const std::string& upTaskID) {
    // The stop runs on the serial reader, behind every chunk and read-ahead queued so far.
    // Stopping directly could miss a chunk still being read, which would then be sent after the
    // pause.
    chunkReader_->sync([&] { HttpManager::getInstance().stopFileDownOrUp(upTaskID); });
    // Comes after the wait, so a read-ahead queued earlier cannot put its bytes back after the
    // clearing.
    readAhead_.clear();
}

// Tells every handler registered for the id, in order of registration, working on a copy of the
// list as fanOut does.
void ICloudManager::httpFileReponse(const std::string& transferID, int status) {
    for (const auto& param : fileHandlersSnapshot()) {
        if (!param->matches(transferID) || param->removed()) continue;
        if (auto handler = param->handler().lock()) handler->fileReponse(transferID, status);
    }
}

void ICloudManager::httpFileProgress(const std::string& transferID, float progress) {
    // Progress goes to the first matching registration only, unlike the completion, which goes to
    // all of them.
    auto param = firstFileParam([&](const FileParam& candidate) { return candidate.matches(transferID); });
    if (!param) return;
    if (auto handler = param->handler().lock()) {
        ZZLOG_INFO("fileID=%@ progress = %f", transferID, progress);
        handler->fileProgress(transferID, progress);
    }
}

std::int64_t ICloudManager::getFileSize(const std::string& path) {
    auto size = FileManager::defaultManager().fileSize(path);
    // A missing size is reported as 0, so callers cannot tell an unreadable file from an empty
    // one.
    return size ? static_cast<std::int64_t>(*size) : 0;
}

// Takes the positions as posted and converts them itself, with the same two helpers as the
// read-ahead, so both ways of reading a chunk cover the same bytes.
std::optional<Bytes> ICloudManager::createUpData(const std::string& path, std::int64_t beginPos,
                                                 std::int64_t endPos) {
    const std::int64_t length = std::max<std::int64_t>(chunkLength(beginPos, endPos), 0);
    return FileManager::defaultManager().contentsAtPath(path, static_cast<std::uint64_t>(chunkOffset(beginPos)),
                                                        static_cast<std::size_t>(length));
}

// Describes one chunk to the server. Channel, user agent and authorization are computed anew for
// each chunk, at the time it is posted, so a token changed in Config during a long upload applies
// from the next chunk posted.
DictRef ICloudManager::createUpLoadHeader(const std::string& contentName, const std::string& path,
                                          const std::string& taskID, std::int64_t beginPos, std::int64_t endPos) {
    auto header = std::make_shared<Dict>();
    header->set(HTTPHeaderNames::kContentType, "name=" + contentName);
    header->set(HttpParam::kChannelSrc, HttpParam::getChannelValue());
    header->set(HttpParam::kUserAgent, HttpParam::getUserAgentValue());
    header->set(HTTPHeaderNames::kAuthorization, HttpParam::authorizationValue());
    header->set(TransferFields::kRangeTypeHeader, "0");
    // HTTP ranges count from 0 and include their end, hence the 1 taken from endPos: positions 101
    // to 200 become "bytes=100-199".
    header->set(HTTPHeaderNames::kRange, format("bytes=%lld-%lld", chunkOffset(beginPos), endPos - 1));
    // The size of the whole file, while the content length below covers this chunk alone: for
    // positions 101 to 200 of a 250-byte file, 250 here and 100 there.
    header->set(TransferFields::kContentSizeHeader, std::to_string(getFileSize(path)));
    header->set(TransferFields::kUploadTaskIDHeader, taskID);
    header->set(HTTPHeaderNames::kContentLength, std::to_string(chunkLength(beginPos, endPos)));
    return header;
}

}  // namespace velora::cloud
